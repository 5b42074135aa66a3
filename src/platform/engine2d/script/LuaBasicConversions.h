#pragma once
// The 2D script layer's basic conversions of Lua arguments, shared by every binding: each
// reads the value at stack index `lo` into `out` and returns true, or reports the wrong
// value through luaval_to_native_err (a "#ferror:" line in the 2D debug log naming the
// function and what was expected) and returns false, leaving `out` as it was. None raises:
// the binding decides what a failed argument means. Main thread only, like the Lua state.
#include <lua.hpp>

#include <cstdint>
#include <string>

#include "platform/engine2d/base/Types.h"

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
// The 2D side's boolean: a boolean, or nil read as false; an absent argument is refused.
bool luaval_to_boolean_or_nil(lua_State* L, int lo, bool* out, const char* funcName = "");
// A number in single precision; a byte count of 16 bits (the low 16 bits of the integer).
bool luaval_to_float(lua_State* L, int lo, float* out, const char* funcName = "");
bool luaval_to_uint16(lua_State* L, int lo, uint16_t* out, const char* funcName = "");
// A string or a number; `out` points at the text Lua holds (valid while the value stays on
// the stack), `length` (when given) receives its length.
bool luaval_to_text(lua_State* L, int lo, const char** out, const char* funcName = "", size_t* length = nullptr);
bool luaval_to_std_string(lua_State* L, int lo, std::string* out, const char* funcName = "");

// The 2D engine's value forms, each a table: a 2D vector {x, y}, a 3D vector {x, y, z}, a size
// {width, height}, a rectangle {x, y, width, height}, colours {r, g, b [, a]} (bytes, or
// floats for Color4F), a 4x4 matrix 16 numbers (column-major, as Mat4 keeps them). A vector
// needs every component as a number; in the other forms a field that is missing or not a
// number reads as 0 (a colour's alpha as opaque), and a byte keeps the low 8 bits.
bool luaval_to_vec2(lua_State* L, int lo, e2d::Vec2* out, const char* funcName = "");
bool luaval_to_vec3(lua_State* L, int lo, e2d::Vec3* out, const char* funcName = "");
bool luaval_to_size(lua_State* L, int lo, e2d::Size* out, const char* funcName = "");
bool luaval_to_rect(lua_State* L, int lo, e2d::Rect* out, const char* funcName = "");
bool luaval_to_color3b(lua_State* L, int lo, e2d::Color3B* out, const char* funcName = "");
bool luaval_to_color4b(lua_State* L, int lo, e2d::Color4B* out, const char* funcName = "");
bool luaval_to_color4f(lua_State* L, int lo, e2d::Color4F* out, const char* funcName = "");
bool luaval_to_mat4(lua_State* L, int lo, e2d::Mat4* out, const char* funcName = "");

void vec2_to_luaval(lua_State* L, const e2d::Vec2& v);
void vec3_to_luaval(lua_State* L, const e2d::Vec3& v);
void size_to_luaval(lua_State* L, const e2d::Size& s);
void rect_to_luaval(lua_State* L, const e2d::Rect& r);
void color3b_to_luaval(lua_State* L, const e2d::Color3B& c);
void color4b_to_luaval(lua_State* L, const e2d::Color4B& c);
void color4f_to_luaval(lua_State* L, const e2d::Color4F& c);
void mat4_to_luaval(lua_State* L, const e2d::Mat4& m);
