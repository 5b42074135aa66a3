#pragma once
// Runtime objects as arguments and runtime arrays of objects as results.
#include <lua.hpp>

#include <vector>

#include "bindings/tbx/TbxBinding.h"
#include "script/registry/TbxObjectPush.h"
#include "script/registry/ToluaFix.h"

// The object argument at lo of the Lua type `type` (or of a type derived from it): true with
// its native pointer in *out, null for nil or a dead proxy (the binding decides whether it
// takes "none"); false when the stack has no value there, or the value is of another kind.
template <typename T>
bool luaval_to_tbxobject(lua_State* L, int lo, const char* type, T** out) {
    if (!L || !out || lua_gettop(L) < lo) return false;
    if (!tbx_isusertype(L, lo, type)) return false;
    *out = tbx_topointer<T>(L, lo);
    return true;
}

// The same argument as a check: the object, or null for nil or a dead proxy; no value there,
// or a value of another kind, raises "ferror in function '<fn>'.".
template <typename T>
T* tbx_checkobject(lua_State* L, int lo, const char* fn) {
    T* object = nullptr;
    if (!luaval_to_tbxobject(L, lo, TbxType<T>::name, &object)) tbx_ferror(L, fn);
    return object;
}

// A new table holding the array's objects at keys 1, 2, ... in order; null elements are left
// out (they take no key), while an object whose class the module does not map still takes
// its key and leaves it without a value.
template <typename T>
void tbxvector_to_luaval(lua_State* L, const std::vector<T*>& objects) {
    lua_createtable(L, static_cast<int>(objects.size()), 0);
    int key = 1;
    for (T* object : objects) {
        if (!object) continue;
        toluafix_pushusertype_tbxobject(L, object);
        lua_rawseti(L, -2, key++);
    }
}

// The object under the explicit Lua type of its binding class (TbxType), without the map;
// nil for null.
template <typename T>
int tbx_pushtyped(lua_State* L, T* object) {
    return toluafix_pushusertype_tbxobject(L, object, TbxType<T>::name);
}

// A tracked reference (not an object of the class map) under the explicit Lua type of its
// binding class, with its own reference-id field; nil for null.
template <typename T>
int tbx_pushtracked(lua_State* L, T* reference) {
    if (!reference) {
        lua_pushnil(L);
        return -1;
    }
    return toluafix_pushusertype(L, &reference->m_LuaRefId, static_cast<void*>(reference), TbxType<T>::name);
}
