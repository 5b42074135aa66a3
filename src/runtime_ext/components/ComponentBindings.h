#pragma once
// The Lua members of the system's component classes, added to the classes the ZVNEngine
// module registers (its set-up step, after the module): Behaviour's property `enabled`, which
// every system component's class inherits, LuaBehaviour's `SetScript` and CSpringBone's
// write-only `stiffness`, `bounciness` and `dampness`.
#include <lua.hpp>

int lua_register_runtime_ext_members(lua_State* L);
