#pragma once
// The system's runtime classes are registered with the ZVNEngine module by the bindings'
// class list (their Lua types, bases and class ids); the members that need this layer's
// classes are added to them afterwards, from this layer's tables, in the module's binding
// conventions (bindings/tbx/TbxBinding.h).
#include "bindings/tbx/TbxBinding.h"

// Into the module table on top of the stack: the members into the class `className` of it,
// in order. Nothing when the module has no such class.
void addModuleMembers(lua_State* L, const char* className, const TbxMember* members, size_t count);
template <size_t N>
void addModuleMembers(lua_State* L, const char* className, const TbxMember (&members)[N]) {
    addModuleMembers(L, className, members, N);
}

// Runs `add` with the module table "ZVNEngine" on top of the stack (inside its
// tolua_beginmodule), when the global table on top of the stack holds the module.
void withModule(lua_State* L, void (*add)(lua_State* L));
