// The `tolua` table's casts and ownership functions, checked. tolua++'s own forms trust their
// arguments: a type name no class has, a number for it, or a table that is not there reach
// the registry unchecked, and taking ownership of any object hands it to a collector that
// frees it. Scripts are outside input, so these forms take the place of tolua++'s in the
// shared table once every binding runtime is open.
#include <tolua++.h>

#include "script/classes/ClassRuntime.h"

namespace {

// The tolua++ class name of the metatable at `mt` (tolua++ keeps registry[mt] = name), or
// null when it is no class's.
const char* classNameOfMetatable(lua_State* L, int mt) {
    lua_pushvalue(L, mt);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    lua_pop(L, 1);  // the name stays alive: the registry holds it
    return name;
}

// The class name of a tolua++ object (a userdata holding a pointer, under a class's
// metatable) at `index`, or null for any other value.
const char* classNameOfObject(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(void*)) return nullptr;
    if (!lua_getmetatable(L, index)) return nullptr;
    const char* name = classNameOfMetatable(L, lua_gettop(L));
    lua_pop(L, 1);
    return name;
}

void* pointerOfObject(lua_State* L, int index) { return *static_cast<void**>(lua_touserdata(L, index)); }

// True when the class named `name` is registered (its metatable says that name back).
bool isRegisteredClass(lua_State* L, const char* name) {
    luaL_getmetatable(L, name);
    const bool registered = lua_istable(L, -1) && classNameOfMetatable(L, lua_gettop(L)) != nullptr;
    lua_pop(L, 1);
    return registered;
}

// True when Lua already owns the object at `index` (tolua++'s table of collected objects
// holds it).
bool isOwnedByLua(lua_State* L, int index) {
    lua_pushliteral(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool owned = false;
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, pointerOfObject(L, index));
        lua_rawget(L, -2);
        owned = !lua_isnil(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return owned;
}

// cast(object, className): the object (nil, a light userdata, a class object, or a table that
// inherits one) as the registered class; nil for a null object.
int checkedCast(lua_State* L) {
    if (lua_type(L, 2) != LUA_TSTRING)
        return luaL_error(L, "Invalid argument #2 to cast: the name of a registered class expected.");
    const char* type = lua_tostring(L, 2);
    if (!isRegisteredClass(L, type)) return luaL_error(L, "Invalid argument #2 to cast: '%s' is not a registered class.", type);
    void* object = nullptr;
    switch (lua_type(L, 1)) {
        case LUA_TNONE:
        case LUA_TNIL: break;
        case LUA_TLIGHTUSERDATA: object = lua_touserdata(L, 1); break;
        case LUA_TTABLE:
            lua_pushliteral(L, ".c_instance");
            lua_rawget(L, 1);
            if (classNameOfObject(L, -1)) {
                object = pointerOfObject(L, -1);
            } else if (!lua_isnil(L, -1)) {
                return luaL_error(L, "Invalid argument #1 to cast: its .c_instance is no object of a registered class.");
            }
            break;
        default:
            if (!classNameOfObject(L, 1))
                return luaL_error(L, "Invalid argument #1 to cast: object of a registered class expected.");
            object = pointerOfObject(L, 1);
            break;
    }
    if (object) {
        tolua_pushusertype(L, object, type);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// inherit(table, object): the table stands for the object in the bindings' argument checks.
int checkedInherit(lua_State* L) {
    if (!lua_istable(L, 1)) return luaL_error(L, "Invalid argument #1 to inherit: table expected.");
    if (!lua_isnoneornil(L, 2) && !classNameOfObject(L, 2))
        return luaL_error(L, "Invalid argument #2 to inherit: object of a registered class expected.");
    lua_settop(L, 2);
    lua_pushliteral(L, ".c_instance");
    lua_pushvalue(L, 2);
    lua_rawset(L, 1);
    return 0;
}

// takeownership(object): every object a script can reach is the engine's unless its binding
// made it for Lua (those are Lua's already), so giving one to the collector would free it
// under the engine. False for what is no class object or is Lua's already, as tolua++ says.
int checkedTakeOwnership(lua_State* L) {
    const char* type = classNameOfObject(L, 1);
    if (!type || isOwnedByLua(L, 1)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    return luaL_error(L, "Invalid argument #1 to takeownership: the %s object belongs to the engine.", type);
}

// releaseownership(object): tolua++'s, for class objects only (it reads a pointer out of
// any userdata it is given).
int checkedReleaseOwnership(lua_State* L) {
    if (!classNameOfObject(L, 1)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    if (!lua_isfunction(L, -1)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

}  // namespace

void tolua_installcheckedfunctions(lua_State* L) {
    lua_getfield(L, LUA_GLOBALSINDEX, "tolua");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    const int table = lua_gettop(L);
    const struct {
        const char* name;
        lua_CFunction fn;
    } plain[] = {{"cast", checkedCast}, {"inherit", checkedInherit}, {"takeownership", checkedTakeOwnership}};
    for (const auto& f : plain) {
        lua_pushstring(L, f.name);
        lua_pushcfunction(L, f.fn);
        lua_rawset(L, table);
    }
    lua_pushliteral(L, "releaseownership");
    lua_pushliteral(L, "releaseownership");
    lua_rawget(L, table);  // tolua++'s, the upvalue
    lua_pushcclosure(L, checkedReleaseOwnership, 1);
    lua_rawset(L, table);
    lua_pop(L, 1);
}
