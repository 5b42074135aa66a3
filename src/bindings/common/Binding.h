#pragma once
// One way to write a binding
//
// A class's bindings are a table of rows, one per Lua member: the member's Lua name, the
// native call and, where the Parts name it otherwise than the class's prefix plus the Lua
// name, the binding's name (the name its error texts carry). The native call's signature
// gives the kinds of the arguments and the result; where a member does not take what the
// native call takes, a one-line adapter function with the right signature is the native
// call. The form a row uses (method, classFn, manualMethod, tbx::method ...) belongs to one
// module's convention, and only the convention checks the receiver, the class table and the
// argument count and raises or logs the error texts (BindingErrors.h holds each text once).
// A body is written by hand only where the member has an algorithm a row cannot say; it
// checks with its convention's helpers and takes its names from its row (currentBinding, or
// the `fn` tbx::body hands it), so it retypes no text and no name.
//
// Module "ui", generated functions (GeneratedBinding.h). The class's Lua type is written once,
// in its ZVB_LUA_TYPE line; arguments and results of bound classes find it there. For a
// control of the UI layer:
//
//     ZVB_LUA_TYPE(ControlButton, "ui.ControlButton");           // beside the others
//
//     void ControlButton_setGray(ControlButton* b, bool gray) { b->setEffect(gray ? 1 : 0); }
//
//     int lua_register_uiLayer_extension_ControlButton(lua_State* L) {
//         using namespace zvb;
//         registerClass(L, {"ControlButton", LuaType<ControlButton>::name, LuaType<Control>::name,
//                           "lua_uiLayer_extension_ControlButton_", typeid(ControlButton).name(), nullptr},
//                       {
//                           {"new", constructor<ControlButton, &newAutoreleased<ControlButton>>, "constructor"},
//                           {"create", classFnByArity<0, &create0, &create2>},
//                           {"setGray", method<&ControlButton_setGray>},
//                           {"getTitleLabel", method<&ControlButton::getTitleLabel>},  // pushed by its UI kind
//                       });
//         return 1;
//     }
//
//   A receiver that is not of the class, or a wrong count, raises "ferror in function
//   '<binding>'." (the count after the line "%s has wrong number of arguments: %d, was
//   expecting %d \n"; class functions log the variant ending in "\n "); a receiver without
//   its object raises "invalid 'cobj' in function '<binding>'"; an argument that does not
//   convert makes the call return nothing. method<F, N> names N in the count line where a
//   Part says so; *ByArity picks the form whose arity the call has. Kinds: numbers, booleans
//   (nil is false), strings, Bytes, the 2D value tables, objects of bound classes,
//   ScriptFunction (a handle; a value that is no function raises), std::vector results.
//
// Module "ui", hand-written functions added by the *_manual registrations (HandWrittenBinding.h):
// a wrong receiver raises tolua++'s "#ferror in function '<binding>'." argument error, a wrong
// count only logs its line, an argument that does not convert calls nothing:
//
//     void setTimeOut(MyParticleSystem* p, float seconds) { p->SetTimeOut(seconds); }
//     addMembers(L, "ui.MyParticleSystem", "lua_engine_MyParticleSystem_",
//                {{"SetTimeOut", manualMethod<&setTimeOut>}});
//
// Module ZVNEngine and the 3D global tables (bindings/tbx/TbxForms.h). These classes have no
// prefix: every row names its binding in full. A property row has a getter and a setter, each
// with its name (nulls for a write-only or read-only one). Each bound class states its Lua
// type and what a nil receiver raises once, in a TBX_TYPE line (TbxTypes.h):
//
//     TBX_TYPE(CSpringBone, "ZVNEngine.CSpringBone", kTbxInvalidCobj);
//
//     const zvb::Member kCSpringBoneMembers[] = {
//         zvb::property("stiffness", nullptr, nullptr, "CSpringBone_Set_USER_Propstiffness",
//                       tbx::method<&CSpringBone::SetStiffness>),
//     };
//     const zvb::Member kLuaBehaviourMembers[] = {
//         {"SetScript", tbx::body<&setScript>, "LuaBehaviour_SetScript"},  // int setScript(lua_State*, const char* fn)
//     };
//     // a class of its own: tbx_registerClass(L, name, type, base, class id, collector, rows);
//     // one the module registered without members (the system's components): add the rows
//     tbx_addMembers(L, "CSpringBone", TbxType<CSpringBone>::name, kCSpringBoneMembers);
//
//   A wrong receiver or argument raises "ferror in function '<binding>'.", a nil receiver its
//   class's form; surplus arguments are ignored (methodExact compares the count), and the
//   *ByArity forms take the widest form the arguments cover (optional trailing arguments).
//
// A kind the conventions lack is one more specialisation of that convention's Arg or Push
// (and of its Kind, for the name the script API's reference gives it).
//
// The reference (docs/lua-api.md, written by tools/lua_api_doc from the registered state) reads
// each generated row from its form, which describes itself (BindingDescription.h): a new row
// needs nothing more than running the tool again. A hand-written body declares what it takes
// and gives beside its row, as the row's fourth field (a property's: property()'s last
// argument, the kind of its value); the tool refuses a hand-written row without one:
//
//     {"registerScriptHandler", OneByOne_registerScriptHandler, nullptr,
//      "method (handler: function, kind: integer); ui"},   // "; <convention>": it follows that one
//     {"GetComponent", tbx::body<&getComponent>, "GameObject_USER_GetComponent",
//      "method (className: string) | (_, classID: integer) -> ZVNEngine.Component or nil"},
//
// What a member does that its entry cannot say goes into docs/lua-api-notes.md.
#include "bindings/common/BindingClass.h"
#include "bindings/common/BindingErrors.h"
#include "bindings/common/BindingForms.h"
#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/HandWrittenBinding.h"
