#pragma once
// The conventions every native of the ZVNEngine module follows, in one place:
//
//   tbx_self<T>(L, fn)          the receiver: no argument at all, or an argument 1 that is
//                               not a T (nil passes), raises "ferror in function 'Name'.";
//                               a nil or dead receiver raises the class's null form
//                               ("invalid 'self' ..." or "invalid 'cobj' ..."), and
//                               otherwise it gives the object. Static members skip it;
//                               a member with a null form of its own passes that form.
//   tbx_ferror(L, fn)           raises "ferror in function 'Name'.": a failed argument.
//
// The error texts come from these helpers only. Each bound class names its Lua type and
// null form once, in a TbxType specialisation (TbxTypes.h). Classes are registered from
// tables of rows (zvb::Member, bindings/common/BindingClass.h), in the order their tables
// list them; each row names its binding in full, and the generated forms of TbxForms.h (or a
// hand-written body) learn that name from the row.
//
// Lua errors unwind through the C++ frames of the binding (LuaJIT's unwinder runs their
// destructors), so bindings may hold strings and vectors while they check. Main thread only.
#include <lua.hpp>
#include <tolua++.h>

#include <cstddef>
#include <type_traits>

#include "bindings/common/BindingClass.h"
#include "platform/engine2d/base/Ref.h"

namespace rt {
class Object;
}

// ---- error forms ---------------------------------------------------------------------
[[noreturn]] void tbx_ferror(lua_State* L, const char* fn);

enum TbxNullForm {
    kTbxInvalidSelf,  // "invalid 'self' in function '<name>'"
    kTbxInvalidCobj,  // "invalid 'cobj' in function '<name>'"
    kTbxNullFerror,   // the "ferror" text
};
[[noreturn]] void tbx_nullerror(lua_State* L, const char* fn, TbxNullForm form);

// ---- receivers -----------------------------------------------------------------------
// Specialised per bound class: `name` its Lua type, `nullForm` what a nil receiver raises.
template <typename T>
struct TbxType;

// The native pointer a proxy of T holds (null for nil or a dead proxy). Runtime objects go
// through rt::Object*, the 2D layer's objects through e2d::Ref*: the pointers they were
// pushed with.
template <typename T>
T* tbx_topointer(lua_State* L, int lo) {
    void* p = tolua_tousertype(L, lo, nullptr);
    if constexpr (std::is_base_of<rt::Object, T>::value) {
        return static_cast<T*>(static_cast<rt::Object*>(p));
    } else if constexpr (std::is_base_of<e2d::Ref, T>::value) {
        return static_cast<T*>(static_cast<e2d::Ref*>(p));
    } else {
        return static_cast<T*>(p);
    }
}

// True when the value at lo is nil or a userdata of the type or of a type derived from it.
bool tbx_isusertype(lua_State* L, int lo, const char* type);

// The receiver with the null form of another member of the class than its usual one.
template <typename T>
T* tbx_self(lua_State* L, const char* fn, TbxNullForm nullForm) {
    if (lua_gettop(L) <= 0 || !tbx_isusertype(L, 1, TbxType<T>::name)) tbx_ferror(L, fn);
    T* self = tbx_topointer<T>(L, 1);
    if (!self) tbx_nullerror(L, fn, nullForm);
    return self;
}

template <typename T>
T* tbx_self(lua_State* L, const char* fn) {
    return tbx_self<T>(L, fn, TbxType<T>::nullForm);
}

// A C function outside any table, named by its own name: TBX_BINDING(Name) { ... } defines
// Name, inside which `fn` is "Name". The module's members are rows instead (TbxForms.h),
// whose hand-written bodies get their names from the row (tbx::body).
#define TBX_BINDING(Name)                                                  \
    static int Name##_body(lua_State* L, const char* fn);                  \
    static int Name(lua_State* L) { return Name##_body(L, #Name); }        \
    static int Name##_body(lua_State* L, [[maybe_unused]] const char* fn)

// ---- registration --------------------------------------------------------------------
struct TbxClass {
    const char* name;         // the field of the enclosing module ("Transform")
    const char* type;         // the tolua++ type ("ZVNEngine.Transform")
    const char* base;         // the base type; "" for none
    int classID;              // the runtime class id entered into g_lua3dType; -1 for none
    lua_CFunction collector;  // only for objects Lua creates and owns
    const zvb::Member* members;
    size_t memberCount;
};

// Into the module table on top of the stack: tolua_usertype, tolua_cclass, the rows in order
// (properties into the accessor tables tolua_variable fills, methods and statics as fields),
// and the class-map entry when the class has an id.
void tbx_registerClass(lua_State* L, const TbxClass& cls);

template <size_t N>
void tbx_registerClass(lua_State* L, const char* name, const char* type, const char* base, int classID,
                       lua_CFunction collector, const zvb::Member (&members)[N]) {
    tbx_registerClass(L, TbxClass{name, type, base, classID, collector, members, N});
}
// More rows for a class already in the module table on top of the stack (the system's
// components add theirs after the module is registered); false, adding nothing, when the
// table has no such class.
bool tbx_addMembers(lua_State* L, const char* className, const char* type, const zvb::Member* members,
                    size_t memberCount);
template <size_t N>
bool tbx_addMembers(lua_State* L, const char* className, const char* type, const zvb::Member (&members)[N]) {
    return tbx_addMembers(L, className, type, members, N);
}

// A static class of the class runtime into the table on top of the stack (Time, Input): its
// properties are read without a receiver (getters get no arguments, setters the class and
// the value) and its functions are called as Class.Function(...).
void tbx_registerStaticClass(lua_State* L, const char* name, const zvb::Member* members, size_t memberCount);
template <size_t N>
void tbx_registerStaticClass(lua_State* L, const char* name, const zvb::Member (&members)[N]) {
    tbx_registerStaticClass(L, name, members, N);
}

// A class whose members are still to come.
inline void tbx_registerClass(lua_State* L, const char* name, const char* type, const char* base, int classID,
                              lua_CFunction collector = nullptr) {
    tbx_registerClass(L, TbxClass{name, type, base, classID, collector, nullptr, 0});
}
