// The reference registry: Lua functions kept by native code as integer handles.
#include <climits>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "script/registry/ToluaFix.h"
#include "script/registry/ToluaFixInternal.h"

using namespace toluafix;

int g_lua_function_ref_id = 0;

namespace {

// The next handle no function of this state holds (the function table is at table).
int nextFunctionId(lua_State* L, int table) {
    for (;;) {
        int id = (g_lua_function_ref_id < 0 || g_lua_function_ref_id == INT_MAX) ? 1 : g_lua_function_ref_id + 1;
        g_lua_function_ref_id = id;
        lua_rawgeti(L, table, id);
        bool used = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!used) return id;
    }
}

}  // namespace

int toluafix_ref_function(lua_State* L, int lo, int def) {
    (void)def;
    if (!L || !lua_isfunction(L, lo)) return 0;
    if (lo < 0 && lo > LUA_REGISTRYINDEX) lo = lua_gettop(L) + lo + 1;
    if (!pushRegistryTable(L, kFunctionMapping)) {
        lua_pop(L, 1);
        e2d::log("[LUA ERROR] toluafix_ref_function: the registry is not open in this state");
        return 0;
    }
    const int table = lua_gettop(L);
    const int id = nextFunctionId(L, table);
    lua_pushvalue(L, lo);
    lua_rawseti(L, table, id);
    lua_pop(L, 1);
    return id;
}

void toluafix_get_function_by_refid(lua_State* L, int refid) {
    if (!L) return;
    if (!pushRegistryTable(L, kFunctionMapping)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, -1, refid);
    lua_remove(L, -2);
}

void toluafix_remove_function_by_refid(lua_State* L, int refid) {
    if (!L) return;
    if (pushRegistryTable(L, kFunctionMapping)) {
        lua_pushnil(L);
        lua_rawseti(L, -2, refid);
    }
    lua_pop(L, 1);
}

int toluafix_remove_funtion_by_handle(int refid) {
    toluafix_remove_function_by_refid(toluafix_get_main_state(), refid);
    return 0;
}

int toluafix_call_funtion_by_handle(int refid, int nargs) {
    lua_State* L = toluafix_get_main_state();
    if (!L) return 0;
    e2d::ScriptEngine* engine = e2d::ScriptEngine::peekInstance();
    if (engine && engine->getLuaStack() && engine->getLuaStack()->getLuaState() == L)
        return engine->executeFunctionByHandler(refid, nargs);
    // A main state that is not the engine's (only in tools and tests): the same call on it.
    return e2d::ScriptStack::callFunctionByHandler(L, refid, nargs);
}
