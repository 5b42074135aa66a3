#pragma once
// Loads the sample value classes of tests/support/lua/ValueClasses.lua (Vector2 ..
// RaycastHit and GetLuaValueType, written as game scripts write them) into a Lua state.
// Header only: the path comes from the test program's ZV_SOURCE_DIR.
#include <lua.hpp>

#include <string>

#include "support/LuaTestState.h"

namespace zvtest {

inline std::string valueClassesPath() {
    return std::string(ZV_SOURCE_DIR) + "/tests/support/lua/ValueClasses.lua";
}

// Runs the file; "" on success, else the error text.
inline std::string loadValueClasses(lua_State* L) { return luaRunFileError(L, valueClassesPath()); }

}  // namespace zvtest
