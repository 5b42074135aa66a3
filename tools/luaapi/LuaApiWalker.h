#pragma once
// Reads what a Lua state registers: the classes of the named modules (tolua++ classes and the
// class runtime's static classes, their functions, properties and constants), the classes and
// other values among the globals. Only raw reads: no script code runs.
#include <lua.hpp>

#include <string>
#include <vector>

#include "luaapi/LuaApiModel.h"

namespace luaapi {

// `modules` in their order; the globals are those a plain LuaJIT state with its standard
// libraries does not have.
ApiModel readLuaApi(lua_State* L, const std::vector<std::string>& modules);

}  // namespace luaapi
