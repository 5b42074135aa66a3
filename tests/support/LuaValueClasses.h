#pragma once
// Loads the sample value classes of tests/support/lua/ValueClasses.lua (Vector2 ..
// RaycastHit and GetLuaValueType, written as game scripts write them) into a Lua state.
// Header only: the path comes from the test program's ZV_SOURCE_DIR.
#include <lua.hpp>

#include <string>

namespace zvtest {

inline std::string valueClassesPath() {
    return std::string(ZV_SOURCE_DIR) + "/tests/support/lua/ValueClasses.lua";
}

// Runs the file; "" on success, else the error text.
inline std::string loadValueClasses(lua_State* L) {
    int top = lua_gettop(L);
    int status = luaL_loadfile(L, valueClassesPath().c_str());
    if (status == 0) status = lua_pcall(L, 0, 0, 0);
    std::string error;
    if (status != 0) {
        const char* text = lua_tostring(L, -1);
        error = text ? text : "(error object is not a string)";
    }
    lua_settop(L, top);
    return error;
}

}  // namespace zvtest
