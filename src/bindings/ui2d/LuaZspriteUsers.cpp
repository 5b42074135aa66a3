// The zsprite sheet's users for scripts: "ui.ResObj" (the sheet as an argument),
// "ui.ArtFontBatchNode", "ui.ResSpriteAnimate", "ui.SpriteUI" and "ui.LabelArtFont", and the
// hand-written members that replace some of their generated ones.
#include <cstring>

#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/HandWrittenBinding.h"
#include "bindings/common/ScriptHandle.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/ui2d/Ui2dClasses.h"
#include "platform/engine2d/base/Data.h"
#include "script/registry/ToluaFix.h"
#include "storage/res/ResObj.h"
#include "ui2d/artfont/ArtFontBatchNode.h"
#include "ui2d/artfont/LabelArtFont.h"
#include "ui2d/sprite/ResSpriteAnimate.h"
#include "ui2d/sprite/SpriteUI.h"
#include "ui2d/zsprite/UiResZsprite.h"

namespace zvb {

namespace {

// ---- ui.ArtFontBatchNode -------------------------------------------------------------------

ArtFontBatchNode* Batch_createWithSpriteFile(std::string name) {
    // The pointer from c_str() lives only as long as the by-value string, which is until this call
    // returns. The same holds for every wrapper below that passes c_str().
    return ArtFontBatchNode::createWithSpriteFile(name.c_str());
}
// Scripts supply just the sheet; the second argument of the C++ setResource is fixed to null. The
// animation and label wrappers do the same.
void Batch_setResource(ArtFontBatchNode* b, ResObj* r) { b->setResource(r, nullptr); }
void Batch_sortAllChildren(ArtFontBatchNode* b) { b->sortAllChildren(); }

// ---- ui.ResSpriteAnimate -------------------------------------------------------------------

ResSpriteAnimate* Animate_make() { return ResSpriteAnimate::create(); }
// This has a different name from Animate_make because the binding templates take a function's
// address, and two overloads under one name would leave that address ambiguous. Animate_make
// serves "new", this one serves "create".
ResSpriteAnimate* Animate_create(std::string res, std::string anim) {
    return ResSpriteAnimate::create(res.c_str(), anim.c_str());
}
bool Animate_init(ResSpriteAnimate* a, std::string res, std::string anim) { return a->init(res.c_str(), anim.c_str()); }
int Animate_changeAnimation(ResSpriteAnimate* a, std::string name) { return a->changeAnimation(name.c_str()); }
// Returning std::string gives the binding its own copy of the text, so what is pushed to Lua does
// not depend on the action's buffer.
std::string Animate_getResName(ResSpriteAnimate* a) { return a->getResName(); }
std::string Animate_getAnimName(ResSpriteAnimate* a) { return a->getAnimName(); }
bool Animate_isDone(ResSpriteAnimate* a) { return a->isDone(); }
void Animate_startWithTarget(ResSpriteAnimate* a, e2d::Node* n) { a->startWithTarget(n); }
void Animate_setResource(ResSpriteAnimate* a, ResObj* r) { a->setResource(r, nullptr); }
ResSpriteAnimate* Animate_clone(ResSpriteAnimate* a) { return a->clone(); }
ResSpriteAnimate* Animate_reverse(ResSpriteAnimate* a) { return a->reverse(); }
// The generated forms take a handler id as a number; the hand-written ones below replace them.
void Animate_setAnimEndFuncIdNumber(ResSpriteAnimate* a, int handler) { a->setAnimEndFuncId(handler); }
// The id goes through unchanged. Both forms are registered under the same script name, so the
// registration that runs last decides whether scripts pass a number or a function.
void Animate_setLoadNotifyNumber(ResSpriteAnimate* a, int handler) { a->setLoadNotify(handler); }

// setAnimEndFuncId(function), hand-written: exactly one argument (else only the wrong-number
// line); a non-function stores 0. The handler it replaces is released here: the action keeps
// only the one it has.
void Animate_setAnimEndFuncId(ResSpriteAnimate* a, ScriptFunctionOrNone handler) {
    // Must be read before the set below, since afterwards the getter no longer gives the replaced
    // id.
    const int old = a->getAnimEndFuncId();
    a->setAnimEndFuncId(handler.handle);
    // With 7 stored, setting 9 or 0 releases 7. Setting 7 again releases nothing, as the action
    // still uses it, and an old value of 0 means there was no handler to release.
    if (old != 0 && old != handler.handle) releaseHandle(old);
}

// setLoadNotify(function), hand-written likewise. The action releases the handler it replaces.
void Animate_setLoadNotify(ResSpriteAnimate* a, ScriptFunctionOrNone handler) { a->setLoadNotify(handler.handle); }

// ---- ui.SpriteUI ---------------------------------------------------------------------------

SpriteUI* SpriteUI_create0() { return SpriteUI::create(); }
// The one-argument half of the script's "create"; SpriteUI_create0 is the other half, and the
// registration picks between them by argument count.
SpriteUI* SpriteUI_create1(std::string file) { return SpriteUI::createWithFile(file.c_str()); }
void SpriteUI_setResFile(SpriteUI* s, std::string file) { s->setResFile(file.c_str()); }
void SpriteUI_setResZsprite(SpriteUI* s, std::string res, std::string frame) {
    s->setResZsprite(res.c_str(), frame.c_str());
}
void SpriteUI_setImageName(SpriteUI* s, std::string name) { s->setImageName(name.c_str()); }

// createWithFile by the number of arguments: none, a file, a sheet and a frame, or those and
// a function the sprite calls once its frame is there.
int SpriteUI_createWithFile(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    detail::checkClass(L, info);
    // Stack index 1 holds the class table of a colon call, so it is not counted. For
    // ui.SpriteUI:createWithFile("s", "f") the top is 3 and argc is 2, with the arguments at
    // indexes 2 and 3.
    const int argc = lua_gettop(L) - 1;
    std::string a, b;
    switch (argc) {
        case 0:
            Push<SpriteUI*>::push(L, SpriteUI::create());
            return 1;
        case 1:
            // Returning 0 gives the script no value at all when the argument cannot be read as a
            // string, and no sprite is created.
            if (!luaval_to_std_string(L, 2, &a, info->binding)) return 0;
            Push<SpriteUI*>::push(L, SpriteUI::createWithFile(a.c_str()));
            return 1;
        case 2:
        case 3: {
            // Both strings are converted before the function is looked at, so a bad sheet or frame
            // ends the call before any handler reference exists.
            if (!luaval_to_std_string(L, 2, &a, info->binding) || !luaval_to_std_string(L, 3, &b, info->binding))
                return 0;
            // Stays 0 in the two-argument form, which tells the loader that there is no function
            // to call.
            int handler = 0;
            if (argc == 3) {
                // An explicit nil still counts as an argument: ("s", "f", nil) gives argc 3 and
                // ends here, unlike the hand-written setters, where a non-function becomes 0.
                if (!lua_isfunction(L, 4)) return bindingFerror(L, info->binding);
                // The reference keeps the Lua function alive after this call returns. It is taken
                // last, once every check has passed, so no early return can leave one behind.
                handler = toluafix_ref_function(L, 4, 0);
            }
            Push<SpriteUI*>::push(L, SpriteUI::createWithResZSpriteLoader(a.c_str(), b.c_str(), handler));
            return 1;
        }
        default:
            logWrongArgsClass(info->binding, argc, 2);  // this one names the binding itself
            return bindingFerror(L, info->binding);
    }
}

// createWithData(bytes or ui.Data, name), hand-written: a string passes all its bytes; a
// wrong count raises after its line.
int SpriteUI_createWithData(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    handWrittenClass(L, info);
    const int argc = lua_gettop(L) - 1;
    // The count is checked before any index is read, so the code below can rely on the data being
    // at index 2 and the name at index 3.
    if (argc != 2) {
        logWrongArgsClass(info->method, argc, 2);
        return bindingFerror(L, info->binding);
    }
    std::string name;
    // The name is converted first, so a bad name ends the call before the data is examined.
    if (!luaval_to_std_string(L, 3, &name, info->binding)) return 0;
    SpriteUI* sprite = nullptr;
    tolua_Error err;
    // lua_type is used rather than lua_isstring, which also accepts numbers. A number passed as
    // the data therefore falls through to the last branch instead of being turned into text.
    if (lua_type(L, 2) == LUA_TSTRING) {
        std::size_t n = 0;
        // The explicit length keeps embedded zero bytes: for "a\0b" n is 3, where strlen would
        // stop at 1. The pointer belongs to Lua and stays valid here because the string remains on
        // the stack throughout the call.
        const char* bytes = lua_tolstring(L, 2, &n);
        sprite = SpriteUI::createWithData(bytes, n, name.c_str());
    } else if (lua_type(L, 2) == LUA_TUSERDATA && tolua_isusertype(L, 2, LuaType<e2d::Data>::name, 0, &err)) {
        auto* data = static_cast<e2d::Data*>(tolua_tousertype(L, 2, nullptr));
        // The userdata can have the right type and still carry a null pointer, in which case there
        // is no data to build from and the script gets no value.
        if (!data) return 0;
        sprite = SpriteUI::createWithData(data, name.c_str());
    } else {
        // Tables, numbers, nil and userdata of another type end here: no result is returned, and
        // this branch logs nothing itself.
        return 0;
    }
    // The sprite may be null at this point if creation failed; it is pushed all the same, which is
    // the "or nil" in the registered signature.
    Push<SpriteUI*>::push(L, sprite);
    return 1;
}

// ---- ui.LabelArtFont -----------------------------------------------------------------------

LabelArtFont* Art_create() { return LabelArtFont::create(); }
LabelArtFont* Art_createWithSpriteFile(std::string name) { return LabelArtFont::createWithSpriteFile(name.c_str()); }
void Art_initWithSpriteFile(LabelArtFont* l, std::string name) { l->initWithSpriteFile(name.c_str()); }
void Art_setResource(LabelArtFont* l, ResObj* r) { l->setResource(r, nullptr); }
void Art_addContent1(LabelArtFont* l, std::string name) { l->addContent(name.c_str()); }
// The two-argument form of addContent. The registration chooses by count, so addContent("12") goes
// to Art_addContent1 and addContent("12", "p") comes here with "p" as the prefix.
void Art_addContent2(LabelArtFont* l, std::string text, std::string prefix) {
    l->addContent(text.c_str(), prefix.c_str());
}
void Art_setContentString(LabelArtFont* l, std::string text) { l->setContentString(text.c_str()); }
std::string Art_getContentString(LabelArtFont* l) { return l->getContentString(); }
void Art_setFontPrefix(LabelArtFont* l, std::string prefix) { l->setFontPrefix(prefix.c_str()); }
std::string Art_getFontPrefix(LabelArtFont* l) { return l->getFontPrefix(); }
void Art_setColor(LabelArtFont* l, e2d::Color3B c) { l->setColor(c); }
// The parameter is eight bits wide, so the label only ever receives values from 0 to 255.
void Art_setOpacity(LabelArtFont* l, uint8_t o) { l->setOpacity(o); }
int Art_getQuadCount(LabelArtFont* l) { return l->getQuadCount(); }
// The script name getResName maps to the C++ getResourceName, so a search for one will not find
// the other.
std::string Art_getResName(LabelArtFont* l) { return l->getResourceName(); }

}  // namespace

// The art-font label's registration among the 2D engine's classes: its members are replaced
// by the later one, all but initWithSpriteFile.
void registerUiLayerLabelArtFont(lua_State* L) {
    // initWithSpriteFile is listed only here. Removing this registration, or running it after
    // lua_register_ui2d_LabelArtFont, would change which members scripts end up with.
    registerClass(L, classSpec<LabelArtFont, e2d::Sprite>("LabelArtFont", "lua_uiLayer_LabelArtFont_"),
                  {
                      {"create", classFn<&Art_create>},
                      {"initWithSpriteFile", method<&Art_initWithSpriteFile>},
                  });
}

// Has to run after lua_register_ui2d_SpriteUI and lua_register_ui2d_ResSpriteAnimate. It adds to
// classes found by name, and in the reverse order the number-taking setters would overwrite the
// function-taking ones.
void registerUi2dManualZspriteUsers(lua_State* L) {
    // createWithData reads the Lua stack itself, so it is added as a raw function. No template can
    // derive its signature, which is why the text is written out by hand.
    addMembers(L, "ui.SpriteUI", "lua_engine_SpriteUI_", {{"createWithData", SpriteUI_createWithData, nullptr,
                 "class (bytes: string or ui.Data, name: string) -> ui.SpriteUI or nil"}});
    addMembers(L, "ui.ResSpriteAnimate", "lua_engine_ResSpriteAnimate_",
               {
                   {"setAnimEndFuncId", manualMethod<&Animate_setAnimEndFuncId>},
                   {"setLoadNotify", manualMethod<&Animate_setLoadNotify>},
               });
}

// Forwards the class-wide count of live sheets to C++ callers; it takes no Lua state and is not
// registered as a script member.
int liveZspriteCount() { return UiResZsprite::GetLiveCount(); }

}  // namespace zvb

// With an empty member list there is no "new" or "create", so this registration lets a script pass
// on a sheet it was given but not make one.
int lua_register_ui2d_ResObj(lua_State* L) {
    using namespace zvb;
    // No members: the type lets the setResource members check their argument.
    registerClass(L, classSpec<ResObj>("ResObj", "lua_ui2d_ResObj_", nullptr, false), {});
    return 1;
}

int lua_register_ui2d_ArtFontBatchNode(lua_State* L) {
    using namespace zvb;
    // There is no "new" entry: through this table a script gets a batch node by calling
    // createWithSpriteFile with a sprite file name.
    registerClass(L, classSpec<ArtFontBatchNode, e2d::Node>("ArtFontBatchNode", "lua_ui2d_ArtFontBatchNode_"),
                  {
                      {"createWithSpriteFile", classFn<&Batch_createWithSpriteFile>},
                      {"setResource", method<&Batch_setResource>},
                      {"sortAllChildren", method<&Batch_sortAllChildren>},
                  });
    return 1;
}

int lua_register_ui2d_ResSpriteAnimate(lua_State* L) {
    using namespace zvb;
    // "new" takes no arguments, so an action made that way gets its resource and animation names
    // through init, while "create" takes both at once. The last entries, setAnimEndFuncId and
    // setLoadNotify, are the ones replaced by the hand-written forms; getAnimEndFuncId stays and
    // still returns the numeric id.
    registerClass(L, classSpec<ResSpriteAnimate, e2d::ActionInterval>("ResSpriteAnimate", "lua_ui2d_ResSpriteAnimate_"),
                  {
                      {"new", constructor<ResSpriteAnimate, &Animate_make>, "constructor"},
                      {"create", classFn<&Animate_create>},
                      {"init", method<&Animate_init>},
                      {"changeAnimation", method<&Animate_changeAnimation>},
                      {"useExternIndex", method<&ResSpriteAnimate::useExternIndex>},
                      {"setSpeedUpRatio", method<&ResSpriteAnimate::setSpeedUpRatio>},
                      {"getSpeedUpRatio", method<&ResSpriteAnimate::getSpeedUpRatio>},
                      {"setCustomCycleTime", method<&ResSpriteAnimate::setCustomCycleTime>},
                      {"getCustomCycleTime", method<&ResSpriteAnimate::getCustomCycleTime>},
                      {"setGhostingEffect", method<&ResSpriteAnimate::setGhostingEffect>},
                      {"setGhostParam", method<&ResSpriteAnimate::setGhostParam>},
                      {"getResName", method<&Animate_getResName>},
                      {"getAnimName", method<&Animate_getAnimName>},
                      {"isDone", method<&Animate_isDone>},
                      {"startWithTarget", method<&Animate_startWithTarget>},
                      {"setResource", method<&Animate_setResource>},
                      {"clone", method<&Animate_clone>},
                      {"reverse", method<&Animate_reverse>},
                      {"setAnimEndFuncId", method<&Animate_setAnimEndFuncIdNumber>},
                      {"getAnimEndFuncId", method<&ResSpriteAnimate::getAnimEndFuncId>},
                      {"setLoadNotify", method<&Animate_setLoadNotifyNumber>},
                  });
    return 1;
}

int lua_register_ui2d_SpriteUI(lua_State* L) {
    using namespace zvb;
    // "create" takes zero or one argument and is dispatched by a template. createWithFile accepts
    // up to three, the last a function, so it is a raw function that sorts out its own arguments,
    // and its signature text must be kept in step with that switch.
    registerClass(L, classSpec<SpriteUI, e2d::Sprite>("SpriteUI", "lua_ui2d_SpriteUI_"),
                  {
                      {"new", constructor<SpriteUI, &SpriteUI_create0>, "constructor"},
                      {"create", classFnByArity<0, &SpriteUI_create0, &SpriteUI_create1>},
                      {"createWithFile", SpriteUI_createWithFile, nullptr,
                       "class () | (file: string) | (sheet: string, frame: string) | (sheet: string, frame: string, "
                       "loaded: function) -> ui.SpriteUI or nil; ui"},
                      {"setResFile", method<&SpriteUI_setResFile>},
                      {"setResZsprite", method<&SpriteUI_setResZsprite>},
                      {"setImageName", method<&SpriteUI_setImageName>},
                  });
    return 1;
}

int lua_register_ui2d_LabelArtFont(lua_State* L) {
    using namespace zvb;
    // "new" and "create" both end in Art_create. Members whose plain signatures suit the templates
    // are bound directly, while those taking text, a sheet, a colour or an opacity go through the
    // wrappers above.
    registerClass(L, classSpec<LabelArtFont, e2d::Sprite>("LabelArtFont", "lua_ui2d_LabelArtFont_"),
                  {
                      {"new", constructor<LabelArtFont, &Art_create>, "constructor"},
                      {"create", classFn<&Art_create>},
                      {"createWithSpriteFile", classFn<&Art_createWithSpriteFile>},
                      {"setResource", method<&Art_setResource>},
                      {"addContent", methodByArity<1, &Art_addContent1, &Art_addContent2>},
                      {"setContentString", method<&Art_setContentString>},
                      {"getContentString", method<&Art_getContentString>},
                      {"clearContent", method<&LabelArtFont::clearContent>},
                      {"setFontPrefix", method<&Art_setFontPrefix>},
                      {"getFontPrefix", method<&Art_getFontPrefix>},
                      {"setAlignType", method<&LabelArtFont::setAlignType>},
                      {"setHorzSpace", method<&LabelArtFont::setHorzSpace>},
                      {"getHorzSpace", method<&LabelArtFont::getHorzSpace>},
                      {"setColor", method<&Art_setColor>},
                      {"setOpacity", method<&Art_setOpacity>},
                      {"getQuadCount", method<&Art_getQuadCount>},
                      {"getResName", method<&Art_getResName>},
                  });
    return 1;
}

