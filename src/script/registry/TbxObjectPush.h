#pragma once
// Pushing a 3D runtime object by its class: the class id is looked up in g_lua3dType
// (exactly: a class without an entry of its own is not pushed as its base), and the object
// goes through the reference registry under that Lua type.
#include <lua.hpp>

namespace rt {
class Object;
}

// Nil and -1 for a null object or a class without an entry; else toluafix_pushusertype's
// result.
int toluafix_pushusertype_tbxobject(lua_State* L, rt::Object* object);
// The same under an explicit Lua type, without the map (nil and -1 for a null object).
int toluafix_pushusertype_tbxobject(lua_State* L, rt::Object* object, const char* typeName);
