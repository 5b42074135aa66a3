#pragma once
// The system's runtime classes are registered with the ZVNEngine module by the bindings'
// class list (their Lua types, bases and class ids); the members that need this layer's
// classes are added to them afterwards, as rows of the module's convention
// (bindings/tbx/TbxForms.h) through tbx_addMembers, inside the module this opens.
#include <lua.hpp>

// Runs `add` with the module table "ZVNEngine" on top of the stack (inside its
// tolua_beginmodule), when the global table on top of the stack holds the module.
void withModule(lua_State* L, void (*add)(lua_State* L));
