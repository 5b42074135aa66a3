#pragma once
// The members of the module's physics classes (the bindings register the classes):
// Physics.Raycast, Collider.bounds, and CapsuleCollider's center, radius, height and
// direction, as rows of the module's convention.
#include <lua.hpp>

int lua_register_runtime_ext_physics_members(lua_State* L);
