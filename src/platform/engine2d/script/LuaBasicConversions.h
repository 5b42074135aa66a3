#pragma once
// The 2D script layer's conversions between Lua values and the engine's values, shared by
// every binding. A conversion from Lua returns false when the value has the wrong type and
// then writes the conversion-error report to the debug log ("#ferror: ..." with the
// function, the argument number and the types); it leaves `out` untouched in that case.
// Value forms: a 2D vector is {x, y}, a 3D vector {x, y, z}, a size {width, height}, a
// rectangle {x, y, width, height}, colours {r, g, b [, a]} (bytes or floats), a 4x4 matrix a
// table of 16 numbers. A vector needs every component as a number; in the other forms
// fields that are missing or not numbers read as 0 (colours' alpha as opaque). Main thread only, like the state.
#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>
#include <string>

#include "platform/engine2d/base/Types.h"

namespace e2d {

// The report of a value that did not convert (and of an error record tolua++ filled).
void luaval_to_native_err(lua_State* L, const char* prefix, tolua_Error* err, const char* funcName);

// Numbers (a numeric string passes, as Lua reads it): int truncated toward zero, NaN as 0,
// out-of-range values held at the ends of the range.
bool luaval_to_int32(lua_State* L, int lo, int* out, const char* funcName = "");
bool luaval_to_uint32(lua_State* L, int lo, uint32_t* out, const char* funcName = "");
bool luaval_to_uint16(lua_State* L, int lo, uint16_t* out, const char* funcName = "");
bool luaval_to_number(lua_State* L, int lo, double* out, const char* funcName = "");
bool luaval_to_float(lua_State* L, int lo, float* out, const char* funcName = "");
// A boolean; nil reads as false; an absent argument fails.
bool luaval_to_boolean(lua_State* L, int lo, bool* out, const char* funcName = "");
// A string or a number, every byte of it (zeros included).
bool luaval_to_std_string(lua_State* L, int lo, std::string* out, const char* funcName = "");
// The same, as a pointer into the string Lua holds (valid while the value is on the stack).
bool luaval_to_cstring(lua_State* L, int lo, const char** out, std::size_t* length, const char* funcName = "");

bool luaval_to_vec2(lua_State* L, int lo, Vec2* out, const char* funcName = "");
bool luaval_to_vec3(lua_State* L, int lo, Vec3* out, const char* funcName = "");
bool luaval_to_size(lua_State* L, int lo, Size* out, const char* funcName = "");
bool luaval_to_rect(lua_State* L, int lo, Rect* out, const char* funcName = "");
bool luaval_to_color3b(lua_State* L, int lo, Color3B* out, const char* funcName = "");
bool luaval_to_color4b(lua_State* L, int lo, Color4B* out, const char* funcName = "");
bool luaval_to_color4f(lua_State* L, int lo, Color4F* out, const char* funcName = "");
bool luaval_to_mat4(lua_State* L, int lo, Mat4* out, const char* funcName = "");

void vec2_to_luaval(lua_State* L, const Vec2& v);
void vec3_to_luaval(lua_State* L, const Vec3& v);
void size_to_luaval(lua_State* L, const Size& s);
void rect_to_luaval(lua_State* L, const Rect& r);
void color3b_to_luaval(lua_State* L, const Color3B& c);
void color4b_to_luaval(lua_State* L, const Color4B& c);
void color4f_to_luaval(lua_State* L, const Color4F& c);
void mat4_to_luaval(lua_State* L, const Mat4& m);

}  // namespace e2d
