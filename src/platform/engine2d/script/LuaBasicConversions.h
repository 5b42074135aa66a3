#pragma once
// The 2D script layer's basic conversions of Lua arguments, shared by every binding: each
// reads the value at stack index `lo` into `out` and returns true, or reports the wrong
// value through luaval_to_native_err (a "#ferror:" line in the 2D debug log naming the
// function and what was expected) and returns false, leaving `out` as it was. None raises:
// the binding decides what a failed argument means. Main thread only, like the Lua state.
#include <lua.hpp>

#include <cstdint>
#include <string>

// The conversion-error report: "#ferror: <funcName>: argument #<lo> is '<Lua type>';
// '<expected>' expected." in the 2D debug log.
void luaval_to_native_err(lua_State* L, const char* expected, int lo, const char* funcName);

// A number, truncated toward zero; a value beyond the 32-bit range saturates, NaN reads 0.
bool luaval_to_int32(lua_State* L, int lo, int* out, const char* funcName = "");
// A number, truncated toward zero into 0 .. 4294967295 (saturating; negative numbers wrap
// as the 32-bit pattern of their integer, as scripts pass masks like -1).
bool luaval_to_uint32(lua_State* L, int lo, uint32_t* out, const char* funcName = "");
bool luaval_to_number(lua_State* L, int lo, double* out, const char* funcName = "");
// The value must be a boolean (nil and numbers are refused).
bool luaval_to_boolean(lua_State* L, int lo, bool* out, const char* funcName = "");
// A string or a number; `out` points at the text Lua holds (valid while the value stays on
// the stack), `length` (when given) receives its length.
bool luaval_to_text(lua_State* L, int lo, const char** out, const char* funcName = "", size_t* length = nullptr);
bool luaval_to_std_string(lua_State* L, int lo, std::string* out, const char* funcName = "");
