// tolua_openlibs: builds the class runtime into a Lua state, in a fixed order.
#include <lua.hpp>

#include "script/values/BoxedIntegers.h"
#include "script/classes/ClassRuntime.h"
#include "script/classes/ClassRuntimeInternal.h"

using namespace classrt;

void tolua_setluabaseridx(lua_State* L) {
    // Integers in slots 1..64 make the registry's reference mechanism start above them.
    for (int slot = 1; slot <= tolua_slot::kLastReserved; ++slot) {
        lua_pushinteger(L, slot);
        lua_rawseti(L, LUA_REGISTRYINDEX, slot);
    }
    lua_pushthread(L);
    lua_rawseti(L, LUA_REGISTRYINDEX, tolua_slot::kMainThread);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_rawseti(L, LUA_REGISTRYINDEX, tolua_slot::kGlobals);
    lua_getfield(L, LUA_GLOBALSINDEX, "require");
    lua_rawseti(L, LUA_REGISTRYINDEX, tolua_slot::kRequire);
}

void tolua_opentraceback(lua_State* L) {
    lua_getfield(L, LUA_GLOBALSINDEX, "debug");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "traceback");
    } else {
        lua_pushnil(L);
    }
    lua_pushvalue(L, -1);
    lua_rawseti(L, LUA_REGISTRYINDEX, tolua_slot::kTraceback);
    lua_setfield(L, LUA_GLOBALSINDEX, "traceback");
    lua_pop(L, 1);
}

void tolua_openpreload(lua_State* L) {
    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "preload");
        lua_rawseti(L, LUA_REGISTRYINDEX, tolua_slot::kPreload);
        lua_getfield(L, -1, "loaded");
        lua_rawseti(L, LUA_REGISTRYINDEX, tolua_slot::kLoaded);
    }
    lua_pop(L, 1);
}

void tolua_openvptr(lua_State* L) {
    lua_newtable(L);
    installEvent(L, -1, "__index", FastEvent::BaseIndex, tolua_vptr_index);
    lua_pushliteral(L, "__newindex");
    lua_pushcfunction(L, tolua_vptr_newindex);
    lua_rawset(L, -3);
    lua_rawseti(L, LUA_REGISTRYINDEX, tolua_slot::kBaseTableMeta);
}

void tolua_openlibs(lua_State* L) {
    int top = lua_gettop(L);
    initmodulebuffer();
    luaL_openlibs(L);
    tolua_setluabaseridx(L);
    tolua_opentraceback(L);
    tolua_openpreload(L);
    tolua_openubox(L);
    tolua_openfixedmap(L);
    // Before anything that installs events: classes, static classes and base tables take
    // the Lua forms from here on.
    openFastEvents(L);
    // The `tolua` table below picks up the 64-bit constructors from slots 20 and 27.
    tolua_openint64(L);
    tolua_openuint64(L);
    tolua_openvptr(L);
    tolua_openmathf(L);
    tolua_opentoluatable(L);
    lua_settop(L, top);
}
