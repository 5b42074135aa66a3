// toluaL_ref / toluaL_unref: one registry reference per value, shared by every holder.
// The fixed map (slot 5) maps a value to its reference; a second table counts the holders
// of each reference, so one holder letting go never frees a number another still uses.
#include <cmath>

#include "platform/android/AndroidLog.h"
#include "script/classes/ClassRuntime.h"
#include "script/classes/ClassRuntimeInternal.h"

using namespace classrt;

namespace {

char g_holderCountsKey;

// Pushes the holder-count table (reference -> number of holders), creating it on demand.
void pushHolderCounts(lua_State* L) {
    lua_pushlightuserdata(L, &g_holderCountsKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, &g_holderCountsKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// NaN cannot be a table key, so such a value gets a reference the map cannot remember.
bool mappable(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TNUMBER) return true;
    lua_Number n = lua_tonumber(L, index);
    return !std::isnan(n);
}

}  // namespace

void tolua_openfixedmap(lua_State* L) {
    lua_newtable(L);
    lua_rawseti(L, LUA_REGISTRYINDEX, tolua_slot::kFixedMap);
    pushHolderCounts(L);
    lua_pop(L, 1);
}

int toluaL_ref(lua_State* L) {
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return LUA_REFNIL;
    }
    int value = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kFixedMap);
    int map = lua_gettop(L);
    bool useMap = lua_istable(L, map) && mappable(L, value);
    pushHolderCounts(L);
    int counts = lua_gettop(L);
    int ref = LUA_NOREF;
    if (useMap) {
        lua_pushvalue(L, value);
        lua_rawget(L, map);
        if (lua_isnumber(L, -1)) {
            int known = static_cast<int>(lua_tointeger(L, -1));
            // Trust the entry only while the registry still holds this value there.
            lua_rawgeti(L, LUA_REGISTRYINDEX, known);
            if (lua_rawequal(L, -1, value)) ref = known;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    if (ref != LUA_NOREF) {
        lua_rawgeti(L, counts, ref);
        lua_Integer holders = lua_tointeger(L, -1);
        lua_pop(L, 1);
        lua_pushinteger(L, holders + 1);
        lua_rawseti(L, counts, ref);
    } else {
        lua_pushvalue(L, value);
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
        if (useMap) {
            lua_pushvalue(L, value);
            lua_pushinteger(L, ref);
            lua_rawset(L, map);
        }
        lua_pushinteger(L, 1);
        lua_rawseti(L, counts, ref);
    }
    lua_settop(L, value - 1);
    return ref;
}

void toluaL_unref(lua_State* L, int ref) {
    if (ref == LUA_REFNIL || ref == LUA_NOREF) return;
    if (ref <= tolua_slot::kLastReserved) {
        android::logPrint(android::LOG_ERROR, kLogTag, "toluaL_unref: %d is not a reference that can be released",
                          ref);
        return;
    }
    int top = lua_gettop(L);
    pushHolderCounts(L);
    int counts = lua_gettop(L);
    lua_rawgeti(L, counts, ref);
    lua_Integer holders = lua_tointeger(L, -1);
    lua_pop(L, 1);
    if (holders <= 0) {
        // Releasing a number twice would put it on the free list twice and hand it out to
        // two owners later; refuse instead.
        android::logPrint(android::LOG_ERROR, kLogTag, "toluaL_unref: reference %d is not held", ref);
        lua_settop(L, top);
        return;
    }
    if (holders > 1) {
        lua_pushinteger(L, holders - 1);
        lua_rawseti(L, counts, ref);
        lua_settop(L, top);
        return;
    }
    lua_pushnil(L);
    lua_rawseti(L, counts, ref);
    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kFixedMap);
    int map = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    int value = lua_gettop(L);
    if (lua_istable(L, map) && !lua_isnil(L, value) && mappable(L, value)) {
        lua_pushvalue(L, value);
        lua_rawget(L, map);
        bool mine = lua_isnumber(L, -1) && lua_tointeger(L, -1) == ref;
        lua_pop(L, 1);
        if (mine) {
            lua_pushvalue(L, value);
            lua_pushnil(L);
            lua_rawset(L, map);
        }
    }
    lua_settop(L, top);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}
