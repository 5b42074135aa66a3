#pragma once
// Lua values to the runtime's value types and back, for the ZVNEngine bindings.
//
// Lua to native: each reads the value at `lo` into `out` and returns true. Vectors and
// quaternions are any table, read through the scripts' value classes (Vector3.Get ...); a
// non-table is reported through the 2D script layer's conversion-error line ("#ferror:").
// Colours, rays and bounds must carry their value tag (GetLuaValueType: Color 4, Ray 6,
// Bounds 7) and fail quietly otherwise. A rectangle is a plain table with x, y, width and
// height (a missing field reads 0).
//
// Native to Lua: each pushes exactly one value, made by the scripts' class (Ray.New,
// Bounds.New, RaycastHit.New, Color.New) or, for a rectangle, a new plain table.
//
// These run inside calls from Lua, where a missing value class raises its Lua error.
#include <lua.hpp>

#include "platform/runtime/math/AABB.h"
#include "platform/runtime/math/Quaternionf.h"
#include "platform/runtime/math/Ray.h"
#include "platform/runtime/math/Rectf.h"
#include "platform/runtime/math/Vector.h"
#include "platform/runtime/scene/RaycastHit.h"

// The scripts' value tags the conversions check.
enum TbxValueTag { kTbxTagColor = 4, kTbxTagRay = 6, kTbxTagBounds = 7 };

bool luaval_to_Vector2f(lua_State* L, int lo, rt::Vector2f* out, const char* funcName = "");
bool luaval_to_Vector3f(lua_State* L, int lo, rt::Vector3f* out, const char* funcName = "");
bool luaval_to_Vector4f(lua_State* L, int lo, rt::Vector4f* out, const char* funcName = "");
bool luaval_to_Quaternionf(lua_State* L, int lo, rt::Quaternionf* out, const char* funcName = "");
bool luaval_to_Color(lua_State* L, int lo, rt::ColorRGBAf* out);
bool luaval_to_Ray(lua_State* L, int lo, rt::Ray* out);
bool luaval_to_AABB(lua_State* L, int lo, rt::AABB* out);
bool luaval_to_rect(lua_State* L, int lo, rt::Rectf* out, const char* funcName = "");

void tolua_pushray(lua_State* L, const rt::Vector3f& origin, const rt::Vector3f& direction);
void tolua_pushAABB(lua_State* L, const rt::Vector3f& center, const rt::Vector3f& extents);
// RaycastHit.New(collider, distance, normal, point); the collider by the object rule (nil
// for one whose class the module does not map).
void tolua_pushRaycastHit(lua_State* L, const rt::RaycastHit& hit);
void tolua_pushColor(lua_State* L, const rt::ColorRGBAf& color);
void rect_to_luaval(lua_State* L, const rt::Rectf& rect);
