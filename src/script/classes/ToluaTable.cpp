// The Lua table `tolua`: utilities for scripts (time, type names, peers, accessor tables).
#include <sys/time.h>

#include "script/classes/ClassRuntime.h"
#include "script/classes/ClassRuntimeInternal.h"

using namespace classrt;

namespace {

// Reads the wall clock, as seconds since the Unix epoch with a fraction: 12 s and 500000 µs give
// 12.5. The clock can be set back, so the difference of two readings may be negative.
int tl_gettime(lua_State* L) {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    lua_pushnumber(L, static_cast<lua_Number>(tv.tv_sec) + static_cast<lua_Number>(tv.tv_usec) / 1e6);
    return 1;
}

// Looks at the last argument, not the first. The early returns leave working values on the stack,
// which is harmless because `return 1` hands Lua only the top one.
int tl_typename(lua_State* L) {
    int last = lua_gettop(L);
    if (last == 0) {
        lua_pushliteral(L, "[no object]");
        return 1;
    }
    switch (lua_type(L, last)) {
    case LUA_TUSERDATA:
        if (!lua_getmetatable(L, last)) {
            lua_pushliteral(L, "userdata");
            return 1;
        }
        // Raw access keeps a class's own __index from answering for a missing name. A userdata
        // gets the bare name ("Actor"), while a table with the same metatable gets "class Actor".
        lua_pushliteral(L, ".name");
        lua_rawget(L, -2);
        if (lua_type(L, -1) != LUA_TSTRING) lua_pushliteral(L, "[undefined]");
        return 1;
    case LUA_TTABLE:
        if (lua_getmetatable(L, last)) {
            lua_pushliteral(L, ".name");
            lua_rawget(L, -2);
            if (lua_type(L, -1) == LUA_TSTRING) {
                lua_pushliteral(L, "class ");
                // Moves the prefix below the name, since lua_concat joins from the lower slot
                // upwards.
                lua_insert(L, -2);
                lua_concat(L, 2);
                return 1;
            }
        }
        // A script table whose metatable is no class of ours is just a table.
        lua_pushliteral(L, "table");
        return 1;
    default:
        lua_pushstring(L, luaL_typename(L, last));
        return 1;
    }
}

// Attaches a peer table as the userdata's environment, or detaches it when argument 2 is nil or
// absent. The peer also receives a "base" entry: a fresh table holding the userdata under the base
// key, with the metatable from kBaseTableMeta when that slot has one. Any earlier "base" entry in
// the peer is overwritten.
int tl_setpeer(lua_State* L) {
    if (lua_type(L, 1) != LUA_TUSERDATA) {
        return luaL_error(L, "Invalid argument #1 to setpeer: userdata expected.");
    }
    if (lua_isnoneornil(L, 2)) {
        // An environment can be replaced but not removed, so the registry itself stands for "no
        // peer". tl_getpeer tests for exactly this table; the two must change together.
        lua_pushvalue(L, LUA_REGISTRYINDEX);
        lua_setfenv(L, 1);
        notePeer(L, 1, 0);
        return 0;
    }
    // An environment must be a table; anything else would corrupt the userdata.
    luaL_checktype(L, 2, LUA_TTABLE);
    lua_pushvalue(L, 2);
    lua_setfenv(L, 1);
    notePeer(L, 1, 2);
    // This key waits under the new table until the lua_rawset at the end, which takes both.
    // Everything pushed in between has to be popped again.
    lua_pushliteral(L, "base");
    lua_newtable(L);
    pushBaseKey(L);
    lua_pushvalue(L, 1);
    lua_rawset(L, -3);
    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kBaseTableMeta);
    if (lua_istable(L, -1)) {
        lua_setmetatable(L, -2);
    } else {
        // Without this pop the final rawset would take the slot's content as the value and the
        // base table as the key.
        lua_pop(L, 1);
    }
    lua_rawset(L, 2);
    return 0;
}

// Returns the environment of the last argument, or nil for a non-userdata and for the registry
// marker that tl_setpeer leaves. Without that test a script would be handed the registry.
int tl_getpeer(lua_State* L) {
    int last = lua_gettop(L);
    if (last == 0 || lua_type(L, last) != LUA_TUSERDATA) {
        lua_pushnil(L);
        return 1;
    }
    lua_getfenv(L, last);
    if (lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return 1;
}

// Looks up key 2 through the metatable levels of value 1. Within a level a plain function wins
// over a getter of the same name, and an earlier level wins over a later one. A value without a
// metatable gives nil.
int tl_getfunction(lua_State* L) {
    if (lua_getmetatable(L, 1)) {
        do {
            int level = lua_gettop(L);
            lua_pushvalue(L, 2);
            lua_rawget(L, level);
            if (lua_isfunction(L, -1)) return 1;
            // Drops the failed lookup so that the level's metatable is on top again for the steps
            // that follow.
            lua_pop(L, 1);
            if (pushAccessor(L, level, 2, tolua_gettag())) return 1;
        } while (nextLevel(L));
    }
    lua_pushnil(L);
    return 1;
}

// Stores a new, empty table in argument 1 under a light userdata key and returns that same table
// for the script to fill. A second call replaces the earlier table, and its accessors are no
// longer reached through argument 1.
int initAccessorTable(lua_State* L, void* tableKey) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_newtable(L);
    lua_pushlightuserdata(L, tableKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
    return 1;
}

int tl_initget(lua_State* L) { return initAccessorTable(L, tolua_gettag()); }
int tl_initset(lua_State* L) { return initAccessorTable(L, tolua_settag()); }

// `table` must be an absolute index: the two pushes would shift a relative one.
void setFunction(lua_State* L, int table, const char* name, lua_CFunction f) {
    lua_pushstring(L, name);
    lua_pushcfunction(L, f);
    lua_rawset(L, table);
}

// The global `tolua`, made when missing; its absolute stack index.
int pushToluaTable(lua_State* L) {
    // An existing table is kept with its entries, so both installers below can run in either
    // order. Any other value under this name is replaced.
    lua_getfield(L, LUA_GLOBALSINDEX, "tolua");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_GLOBALSINDEX, "tolua");
    }
    return lua_gettop(L);
}

// tolua.int64 / tolua.uint64 are the constructors ("new") of the metatables in the given
// slot, when that slot already holds one.
void copyConstructor(lua_State* L, int table, const char* name, int slot) {
    // Until the 64-bit type is opened the slot holds its own reserved integer (20 in slot 20),
    // which is why the table test is needed.
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, name);
        lua_pushliteral(L, "new");
        lua_rawget(L, -3);
        if (lua_isfunction(L, -1)) {
            lua_rawset(L, table);
        } else {
            // Removes the name and the non-function, leaving the metatable for the last pop.
            lua_pop(L, 2);
        }
    }
    lua_pop(L, 1);
}

}  // namespace

// Sets just the two peer functions again, leaving the other entries of `tolua` as they are.
void tolua_installpeerfunctions(lua_State* L) {
    int table = pushToluaTable(L);
    setFunction(L, table, "setpeer", tl_setpeer);
    setFunction(L, table, "getpeer", tl_getpeer);
    lua_pop(L, 1);
}

// The metatable slots must be filled before this runs: the constructors are copied once, and a
// type opened later would not appear here.
void tolua_opentoluatable(lua_State* L) {
    int table = pushToluaTable(L);
    lua_pushliteral(L, "version");
    lua_pushliteral(L, "1.0.5");
    lua_rawset(L, table);
    setFunction(L, table, "gettime", tl_gettime);
    setFunction(L, table, "typename", tl_typename);
    setFunction(L, table, "setpeer", tl_setpeer);
    setFunction(L, table, "getpeer", tl_getpeer);
    setFunction(L, table, "getfunction", tl_getfunction);
    setFunction(L, table, "initget", tl_initget);
    setFunction(L, table, "initset", tl_initset);
    copyConstructor(L, table, "int64", tolua_slot::kInt64Meta);
    copyConstructor(L, table, "uint64", tolua_slot::kUInt64Meta);
    lua_pushliteral(L, "gettag");
    pushGetTagKey(L);
    lua_rawset(L, table);
    lua_pushliteral(L, "settag");
    pushSetTagKey(L);
    lua_rawset(L, table);
    lua_pop(L, 1);
}
