#pragma once
// Openers of the Lua C modules linked into the library. Their own headers cannot be used:
// LuaSocket's includes a file that is not shipped, lua-cjson's and LuaBitOp's lack the C
// linkage guard, and all of them sit beside the plain Lua headers, which must never be
// on the include path (lua.h here is always LuaJIT's).
#include <lua.hpp>

extern "C" {
int luaopen_socket_core(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
// LuaBitOp's luaopen_bit, renamed at build time: LuaJIT defines a luaopen_bit of its own.
int luaopen_bit_custom(lua_State* L);
}
