// Userdata that stand for native objects by a 32-bit index, and the object box that maps
// an index back to its (weakly held) userdata.
#include <cstring>

#include "platform/android/AndroidLog.h"
#include "script/classes/ClassRuntime.h"
#include "script/classes/ClassRuntimeInternal.h"

using namespace classrt;

namespace {

// The index stored in a userdata, only when the block is exactly one index wide.
bool readIndex(lua_State* L, int index, int32_t* out) {
    // The size test comes before the copy, so a shorter block is never read past its end and a
    // larger userdata is not mistaken for an index.
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(int32_t)) return false;
    std::memcpy(out, lua_touserdata(L, index), sizeof(int32_t));
    return true;
}

}  // namespace

namespace classrt {

bool isReleasedIndex(lua_State* L, int index) {
    int32_t value = 0;
    return readIndex(L, index, &value) && value == kToluaReleasedIndex;
}

}  // namespace classrt

// Weak values let the collector take a userdata that only the box refers to; its entry then reads
// as nil.
void tolua_openubox(lua_State* L) {
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "__mode");
    lua_pushliteral(L, "v");
    lua_rawset(L, -3);
    lua_setmetatable(L, -2);
    lua_rawseti(L, LUA_REGISTRYINDEX, tolua_slot::kObjectBox);
}

void tolua_newudata(lua_State* L, int32_t index) {
    void* block = lua_newuserdata(L, sizeof(int32_t));
    std::memcpy(block, &index, sizeof(int32_t));
    // The registry as environment means "no peer".
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, -2);
    notePeer(L, -1, 0);
}

// Accepts an index userdata or a base table holding one under the base key; anything else gives
// -1. The stack ends as it began.
int32_t tolua_rawnetobj(lua_State* L, int index) {
    // Made absolute first, because pushing the base key would shift a relative index such as -1
    // onto the key itself.
    index = absIndex(L, index);
    int32_t value = -1;
    if (lua_type(L, index) == LUA_TUSERDATA) {
        if (!readIndex(L, index, &value)) value = -1;
        return value;
    }
    if (lua_istable(L, index)) {
        pushBaseKey(L);
        lua_rawget(L, index);
        if (!readIndex(L, -1, &value)) value = -1;
        lua_pop(L, 1);
    }
    return value;
}

// On true exactly one value, the userdata, is left on the stack; on false nothing is.
bool tolua_pushudata(lua_State* L, int32_t index) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kObjectBox);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_rawgeti(L, -1, index);
    if (lua_type(L, -1) != LUA_TUSERDATA) {
        lua_pop(L, 2);
        return false;
    }
    lua_remove(L, -2);
    return true;
}

// Does not look in the box first: an entry already under this index is replaced, so call
// tolua_pushudata before this to reuse a live userdata.
void tolua_pushnewudata(lua_State* L, int metaRef, int32_t index) {
    tolua_newudata(L, index);
    lua_rawgeti(L, LUA_REGISTRYINDEX, metaRef);
    if (lua_istable(L, -1)) {
        lua_setmetatable(L, -2);
    } else {
        android::logPrint(android::LOG_ERROR, kLogTag, "tolua_pushnewudata: reference %d holds no metatable",
                          metaRef);
        lua_pop(L, 1);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kObjectBox);
    if (lua_istable(L, -1)) {
        // With the box on top, -2 is the userdata; once its copy is pushed, -2 is the box.
        lua_pushvalue(L, -2);
        lua_rawseti(L, -2, index);
    }
    lua_pop(L, 1);
}

// Any non-nil value under the base key counts, so tolua_rawnetobj may still return -1 for such a
// table.
bool tolua_isvptrtable(lua_State* L, int index) {
    if (!lua_istable(L, index)) return false;
    index = absIndex(L, index);
    pushBaseKey(L);
    lua_rawget(L, index);
    bool bound = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return bound;
}
