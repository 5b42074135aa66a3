// The main Lua state's set-up and the hooks that join it to the 2D script engine.
#include "script/state/LuaStackSetup.h"

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/script/ScriptStack.h"
#include "platform/runtime/core/Object.h"
#include "script/classes/ClassRuntime.h"
#include "script/registry/LuaTypeMaps.h"
#include "script/registry/ToluaFix.h"
#include "script/state/LuaRegistrationSteps.h"
#include "storage/http/HttpTask.h"

namespace {

LuaStackSetupObserver s_observer = nullptr;
// The state whose set-up made the type maps: only its close frees them.
lua_State* s_mapsOwner = nullptr;

void stepDone(int step, lua_State* L) {
    if (s_observer) s_observer(step, L);
}

// Puts the searcher at package.loaders[2], moving the entries from 2 on up by one, so the
// preload searcher stays first and this one runs before the Lua library's file searchers.
void addLuaLoader(lua_State* L, lua_CFunction loader) {
    const int top = lua_gettop(L);
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) lua_getfield(L, -1, "loaders");
    if (!lua_istable(L, -1)) {
        e2d::log("[LUA ERROR] no package.loaders table: scripts/ cannot be searched");
        lua_settop(L, top);
        return;
    }
    const int loaders = lua_gettop(L);
    for (int i = static_cast<int>(lua_objlen(L, loaders)); i >= 2; --i) {
        lua_rawgeti(L, loaders, i);
        lua_rawseti(L, loaders, i + 1);
    }
    lua_pushcfunction(L, loader);
    lua_rawseti(L, loaders, 2);
    lua_settop(L, top);
}

int pushUiObject(lua_State* L, e2d::Ref* object, const char* type) {
    return toluafix_pushusertype_uiobject(L, 0, object ? &object->m_luaID : nullptr, object, type);
}

// A form post's answer: (success, response text) to the handler on the main state.
void callHttpHandler(int handler, bool success, const char* text, std::size_t size) {
    lua_State* L = toluafix_get_main_state();
    if (!L) return;
    lua_pushboolean(L, success ? 1 : 0);
    lua_pushlstring(L, text ? text : "", text ? size : 0);
    toluafix_call_funtion_by_handle(handler, 2);
}

void releaseHttpHandler(int handler) { toluafix_remove_funtion_by_handle(handler); }

}  // namespace

void setLuaStackSetupObserver(LuaStackSetupObserver observer) { s_observer = observer; }

bool initLuaStack(e2d::ScriptStack* stack) {
    // 1. Both maps are made afresh (a left-over one would only leak).
    delete g_luaType;
    delete g_lua3dType;
    g_luaType = new LuaTypeMap();
    g_lua3dType = new Lua3dTypeMap();
    stepDone(1, nullptr);

    // 2.
    lua_State* L = luaL_newstate();
    if (!L) {
        e2d::log("[LUA ERROR] initLuaStack: no memory for a Lua state");
        return false;
    }
    luaL_openlibs(L);
    stack->setLuaState(L);
    s_mapsOwner = L;
    const int top = lua_gettop(L);
    stepDone(2, L);

    toluafix_open(L);
    stepDone(3, L);
    tolua_openlibs(L);
    stepDone(4, L);

    // 5. Leaves the globals table on the stack: the registrations expect it on top.
    static const luaL_Reg globalFunctions[] = {
        {"log", lua_log_print},
        {nullptr, nullptr},
    };
    luaL_register(L, "_G", globalFunctions);
    stepDone(5, L);

    g_luaType->clear();
    stepDone(6, L);

    for (int step = kFirstLuaRegistrationStep; step <= kLastLuaRegistrationStep; ++step) {
        runLuaRegistrationStep(L, step);
        stepDone(step, L);
    }

    addLuaLoader(L, uilayer_lua_loader);
    stepDone(20, L);

    if (e2d::Director::getInstance()->getLogLevel() > 0) lua_register(L, "print", lua_log_print);
    stepDone(21, L);

    // tolua++'s first open (by a registration above) replaced these two with its own, which
    // know nothing of the "base" field scripts rely on.
    tolua_installpeerfunctions(L);
    tolua_installcheckedfunctions(L);
    lua_settop(L, top);
    return true;
}

void closeLuaStack(e2d::ScriptStack* stack) {
    lua_State* L = stack ? stack->getLuaState() : nullptr;
    toluafix_close(L);
    if (!L || L != s_mapsOwner) return;
    s_mapsOwner = nullptr;
    delete g_luaType;
    delete g_lua3dType;
    g_luaType = nullptr;
    g_lua3dType = nullptr;
}

void installLuaStackHooks() {
    e2d::ScriptStackHooks hooks;
    hooks.initStack = initLuaStack;
    hooks.closeStack = closeLuaStack;
    hooks.pushFunctionByHandler = toluafix_get_function_by_refid;
    hooks.removeFunctionByHandler = toluafix_remove_function_by_refid;
    hooks.removeObjectByRefId = toluafix_remove_uiobject_by_refid;
    hooks.pushObject = pushUiObject;
    e2d::setScriptStackHooks(hooks);
    rt::SetLuaRefRemover(toluafix_remove_gameobject_by_refid);
    HttpTask::SetLuaHandlerFuncs(callHttpHandler, releaseHttpHandler);
}
