#pragma once
// Helpers shared by the value-type files; binding code uses ValueTypes.h.
#include <lua.hpp>

namespace valuetypes {

// What a slot holds, for error texts: "Vector3.New", "GetLuaValueType", "Update" ...
const char* slotFunctionName(int slot);

// A slot that was never opened still holds its reservation integer, and one whose class
// lacks the function holds false: neither can be called.
inline bool isLoaded(lua_State* L, int index) {
    int type = lua_type(L, index);
    return type != LUA_TNUMBER && type != LUA_TBOOLEAN && type != LUA_TNIL && type != LUA_TNONE;
}

}  // namespace valuetypes
