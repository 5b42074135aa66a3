// The metamethods of classes, static classes, enumerations, modules and base tables.
// They walk metatable chains with raw reads only, so a lookup never re-enters an event.
#include <cstring>

#include "script/classes/ClassRuntime.h"
#include "script/classes/ClassRuntimeInternal.h"

namespace classrt {

const char* keyText(lua_State* L, int index) {
    index = absIndex(L, index);
    switch (lua_type(L, index)) {
    case LUA_TSTRING:
        return lua_tostring(L, index);
    case LUA_TNUMBER:
        // Converted on a copy: lua_tostring on the key itself would change its type.
        lua_pushvalue(L, index);
        return lua_tostring(L, -1);
    default:
        return luaL_typename(L, index);
    }
}

int raiseNoSuchMember(lua_State* L, int index) {
    return luaL_error(L, "field or property %s does not exist", keyText(L, index));
}

bool nextLevel(lua_State* L) {
    if (!lua_getmetatable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    // A table that is its own metatable (static classes, script classes) ends the chain.
    if (lua_rawequal(L, -1, -2)) {
        lua_pop(L, 2);
        return false;
    }
    lua_remove(L, -2);
    return true;
}

bool pushAccessor(lua_State* L, int level, int keyIndex, void* tableKey) {
    lua_pushlightuserdata(L, tableKey);
    lua_rawget(L, level);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushvalue(L, keyIndex);
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        return false;
    }
    lua_remove(L, -2);
    return true;
}

bool pushMemberName(lua_State* L, int owner, int keyIndex) {
    if (lua_type(L, keyIndex) != LUA_TSTRING) return false;
    lua_pushliteral(L, ".name");
    lua_rawget(L, owner);
    if (lua_type(L, -1) != LUA_TSTRING) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushliteral(L, ".");
    lua_pushvalue(L, keyIndex);
    lua_concat(L, 3);
    return true;
}

bool requireIfPreloaded(lua_State* L) {
    int name = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kPreload);
    bool preloaded = false;
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, name);
        lua_rawget(L, -2);
        preloaded = !lua_isnil(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (preloaded) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kRequire);
        preloaded = lua_isfunction(L, -1) != 0;
        if (!preloaded) lua_pop(L, 1);
    }
    if (!preloaded) {
        lua_pop(L, 1);
        return false;
    }
    lua_insert(L, name);
    lua_call(L, 1, 1);
    return true;
}

}  // namespace classrt

using namespace classrt;

namespace {

// self[key] (the key at 2) through the table at the top and its metatables: a raw member, or
// the getter called with the value at `self`. Result on top when found; the chain is popped
// when not.
bool chainIndex(lua_State* L, int self) {
    do {
        int level = lua_gettop(L);
        lua_pushvalue(L, 2);
        lua_rawget(L, level);
        if (!lua_isnil(L, -1)) return true;
        lua_pop(L, 1);
        if (pushAccessor(L, level, 2, tolua_gettag())) {
            lua_pushvalue(L, self);
            lua_call(L, 1, 1);
            return true;
        }
    } while (nextLevel(L));
    return false;
}

// self[key] = value (key at 2, value at 3) through the setter of the first level from the
// table at the top that has one; false (the chain popped) when none has.
bool chainSet(lua_State* L, int self) {
    do {
        if (pushAccessor(L, lua_gettop(L), 2, tolua_settag())) {
            lua_pushvalue(L, self);
            lua_pushvalue(L, 3);
            lua_call(L, 2, 0);
            return true;
        }
    } while (nextLevel(L));
    return false;
}

int missingMember(lua_State* L) {
    if (tolua_getflag(kToluaFlagStrict)) {
        return raiseNoSuchMember(L, 2);
    }
    lua_pushnil(L);
    return 1;
}

}  // namespace

int tolua_class_index(lua_State* L) {
    int type = lua_type(L, 1);
    if (type == LUA_TUSERDATA) {
        lua_getfenv(L, 1);
        if (lua_istable(L, -1) && !lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
            if (chainIndex(L, 1)) return 1;
        } else {
            lua_pop(L, 1);
        }
        if (lua_getmetatable(L, 1)) {
            if (lua_type(L, 2) != LUA_TNUMBER) {
                if (chainIndex(L, 1)) return 1;
            } else {
                // Numeric keys are read through the first indexer up the chain, never as
                // members.
                do {
                    lua_pushliteral(L, ".geti");
                    lua_rawget(L, -2);
                    if (lua_isfunction(L, -1)) {
                        lua_pushvalue(L, 1);
                        lua_pushvalue(L, 2);
                        lua_call(L, 2, 1);
                        return 1;
                    }
                    lua_pop(L, 1);
                } while (nextLevel(L));
            }
        }
        if (isReleasedIndex(L, 1)) {
            return luaL_error(L, "attemp to index %s on a nil value", keyText(L, 2));
        }
        return missingMember(L);
    }
    if (type == LUA_TTABLE) {
        if (lua_getmetatable(L, 1)) {
            do {
                int level = lua_gettop(L);
                lua_pushvalue(L, 2);
                lua_rawget(L, level);
                if (!lua_isnil(L, -1)) {
                    // Methods are cached in the class table: the next lookup is one raw read.
                    if (lua_isfunction(L, -1)) {
                        lua_pushvalue(L, 2);
                        lua_pushvalue(L, -2);
                        lua_rawset(L, 1);
                    }
                    return 1;
                }
                lua_pop(L, 1);
                if (pushAccessor(L, level, 2, tolua_gettag())) {
                    lua_pushvalue(L, 1);
                    lua_call(L, 1, 1);
                    return 1;
                }
            } while (nextLevel(L));
            lua_getmetatable(L, 1);
            if (pushMemberName(L, lua_gettop(L), 2) && requireIfPreloaded(L)) return 1;
        }
        return missingMember(L);
    }
    lua_pushnil(L);
    return 1;
}

int tolua_class_newindex(lua_State* L) {
    int type = lua_type(L, 1);
    int peer = 0;
    if (type == LUA_TUSERDATA) {
        lua_getfenv(L, 1);
        if (lua_istable(L, -1) && !lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
            peer = lua_gettop(L);
            lua_pushvalue(L, peer);
            do {
                int level = lua_gettop(L);
                lua_pushvalue(L, 2);
                lua_rawget(L, level);
                bool exists = !lua_isnil(L, -1);
                lua_pop(L, 1);
                if (exists) {
                    lua_pushvalue(L, 2);
                    lua_pushvalue(L, 3);
                    lua_rawset(L, level);
                    return 0;
                }
                if (pushAccessor(L, level, 2, tolua_settag())) {
                    lua_pushvalue(L, 1);
                    lua_pushvalue(L, 3);
                    lua_call(L, 2, 0);
                    return 0;
                }
            } while (nextLevel(L));
        } else {
            lua_pop(L, 1);
        }
    }
    if ((type == LUA_TUSERDATA || type == LUA_TTABLE) && lua_getmetatable(L, 1)) {
        if (lua_type(L, 2) == LUA_TNUMBER) {
            // Numeric keys look at the first metatable only; without an indexer the
            // value is dropped.
            lua_pushliteral(L, ".seti");
            lua_rawget(L, -2);
            if (lua_isfunction(L, -1)) {
                lua_pushvalue(L, 1);
                lua_pushvalue(L, 2);
                lua_pushvalue(L, 3);
                lua_call(L, 3, 0);
            }
            return 0;
        }
        if (chainSet(L, 1)) return 0;
    }
    if (type == LUA_TUSERDATA && isReleasedIndex(L, 1)) {
        return luaL_error(L, "attemp to index %s on a nil value", keyText(L, 2));
    }
    if (peer != 0) {
        // A normal assignment, so the peer's own metamethods see it.
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_settable(L, peer);
        return 0;
    }
    return raiseNoSuchMember(L, 2);
}

int tolua_class_call(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    int top = lua_gettop(L);
    if (lua_getmetatable(L, 1)) {
        lua_pushliteral(L, "New");
        lua_rawget(L, -2);
        if (lua_isfunction(L, -1)) {
            lua_replace(L, 1);
            lua_settop(L, top);
            lua_call(L, top - 1, 1);
            return 1;
        }
    }
    return luaL_error(L, "attempt to perform ctor operation failed");
}

// The static class, module and base-table events read their first argument as a table; a
// script can call them by hand with anything, which finds nothing.

int tolua_static_index(lua_State* L) {
    if (!lua_istable(L, 1)) return missingMember(L);
    lua_pushvalue(L, 2);
    lua_rawget(L, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
    if (pushAccessor(L, 1, 2, tolua_gettag())) {
        lua_call(L, 0, 1);
        return 1;
    }
    if (pushMemberName(L, 1, 2) && requireIfPreloaded(L)) return 1;
    return missingMember(L);
}

int tolua_static_newindex(lua_State* L) {
    if (lua_istable(L, 1) && pushAccessor(L, 1, 2, tolua_settag())) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    return raiseNoSuchMember(L, 2);
}

int tolua_enum_index(lua_State* L) {
    if (!lua_getmetatable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    int meta = lua_gettop(L);
    lua_pushvalue(L, 2);
    lua_rawget(L, meta);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
    if (pushAccessor(L, meta, 2, tolua_gettag())) {
        // Enumeration values do not change: the first read is kept as a raw member.
        lua_call(L, 0, 1);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -2);
        lua_rawset(L, meta);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

int tolua_enum_newindex(lua_State* L) {
    return luaL_error(L, "the left-hand side of an assignment must be a variable, a property or an indexer");
}

int tolua_module_index(lua_State* L) {
    if (!lua_istable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, 2);
    lua_rawget(L, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
    if (pushMemberName(L, 1, 2) && requireIfPreloaded(L)) return 1;
    lua_pushnil(L);
    return 1;
}

int tolua_vptr_index(lua_State* L) {
    if (!lua_istable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    pushBaseKey(L);
    lua_rawget(L, 1);
    int object = lua_gettop(L);
    if (lua_getmetatable(L, object) && chainIndex(L, object)) return 1;
    lua_pushnil(L);
    return 1;
}

int tolua_vptr_newindex(lua_State* L) {
    if (!lua_istable(L, 1)) return 0;
    pushBaseKey(L);
    lua_rawget(L, 1);
    int object = lua_gettop(L);
    if (lua_getmetatable(L, object)) chainSet(L, object);
    return 0;
}
