/*
 * Converts between Lua values and the runtime's math types. Reads first check the value, either
 * that it is a table or that it carries the right tag, and then fetch its components. Rays and
 * bounds are read by calling a script function held in a registry slot, and rays, bounds, hits and
 * colours are built the same way. Those calls are unprotected, so an error raised in a script
 * function passes straight through to the caller. Rectangles need no script function, as their
 * fields are read and written directly.
 */
#include "bindings/tbx/TbxConversions.h"

#include "platform/engine2d/script/LuaBasicConversions.h"
#include "platform/runtime/scene/Component.h"
#include "script/classes/RegistrySlots.h"
#include "script/registry/TbxObjectPush.h"
#include "script/values/ValueTypes.h"

namespace {

bool isTable(lua_State* L, int lo, const char* expected, const char* funcName) {
    // A positive index must lie within the stack: with two arguments, lo = 3 is reported as a
    // wrong type. Negative indices skip that bound, so the caller must pass one that exists.
    if (L && lo != 0 && (lo < 0 || lo <= lua_gettop(L)) && lua_istable(L, lo)) return true;
    luaval_to_native_err(L, expected, lo, funcName);
    return false;
}

bool hasTag(lua_State* L, int lo, int tag) {
    // Same index rules as isTable, but a mismatch is only returned, with nothing reported.
    if (!L || lo == 0 || (lo > 0 && lo > lua_gettop(L))) return false;
    return tolua_getvaluetype(L, lo) == tag;
}

// The scripts' function kept in a registry slot, on the stack; a slot opentolualibs has not
// filled raises.
void pushSlotFunction(lua_State* L, int slot, const char* what) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot);
    if (!lua_isfunction(L, -1)) luaL_error(L, "%s is not loaded: call opentolualibs once the value classes are defined", what);
}

// Calls Get of a composite value (two vectors back) and reads both.
bool readTwoVectors(lua_State* L, int lo, int slot, const char* what, rt::Vector3f* a, rt::Vector3f* b) {
    // Make the index absolute before pushing: with three values on the stack, -1 becomes 3 and
    // still names the same value once the function is on top.
    if (lo < 0) lo = lua_gettop(L) + lo + 1;
    pushSlotFunction(L, slot, what);
    lua_pushvalue(L, lo);
    lua_call(L, 1, 2);
    // The first result is at -2 and the second at -1. If the first does not read, the second is
    // not tried and b stays untouched, so callers must not use the outputs after false.
    const bool ok = tolua_getvec3(L, -2, &a->x, &a->y, &a->z) && tolua_getvec3(L, -1, &b->x, &b->y, &b->z);
    lua_pop(L, 2);
    return ok;
}

// The function goes below its two arguments; lua_call consumes all three and leaves the one new
// value.
void pushTwoVectors(lua_State* L, int slot, const char* what, const rt::Vector3f& a, const rt::Vector3f& b) {
    pushSlotFunction(L, slot, what);
    tolua_pushvec3(L, a.x, a.y, a.z);
    tolua_pushvec3(L, b.x, b.y, b.z);
    lua_call(L, 2, 1);
}

float numberField(lua_State* L, int table, const char* field) {
    lua_getfield(L, table, field);
    // Lua's own coercion applies, so a string such as "12" reads as 12.
    const float v = static_cast<float>(lua_tonumber(L, -1));  // nil and non-numbers read 0
    lua_pop(L, 1);
    return v;
}

}  // namespace

bool luaval_to_Vector2f(lua_State* L, int lo, rt::Vector2f* out, const char* funcName) {
    // A null out fails before the table check, so it returns false without a report.
    if (!out || !isTable(L, lo, "Vector2", funcName)) return false;
    return tolua_getvec2(L, lo, &out->x, &out->y);
}

bool luaval_to_Vector3f(lua_State* L, int lo, rt::Vector3f* out, const char* funcName) {
    if (!out || !isTable(L, lo, "Vector3", funcName)) return false;
    return tolua_getvec3(L, lo, &out->x, &out->y, &out->z);
}

bool luaval_to_Vector4f(lua_State* L, int lo, rt::Vector4f* out, const char* funcName) {
    if (!out || !isTable(L, lo, "Vector4", funcName)) return false;
    return tolua_getvec4(L, lo, &out->x, &out->y, &out->z, &out->w);
}

bool luaval_to_Quaternionf(lua_State* L, int lo, rt::Quaternionf* out, const char* funcName) {
    if (!out || !isTable(L, lo, "Quaternion", funcName)) return false;
    return tolua_getquat(L, lo, &out->x, &out->y, &out->z, &out->w);
}

bool luaval_to_Color(lua_State* L, int lo, rt::ColorRGBAf* out) {
    // The tag is checked before any component is read, so a plain table with colour-like fields is
    // refused.
    if (!out || !hasTag(L, lo, kTbxTagColor)) return false;
    return tolua_getclr(L, lo, &out->r, &out->g, &out->b, &out->a);
}

bool luaval_to_Ray(lua_State* L, int lo, rt::Ray* out) {
    if (!out || !hasTag(L, lo, kTbxTagRay)) return false;
    return readTwoVectors(L, lo, tolua_slot::kRayGet, "Ray.Get", &out->origin, &out->direction);
}

bool luaval_to_AABB(lua_State* L, int lo, rt::AABB* out) {
    if (!out || !hasTag(L, lo, kTbxTagBounds)) return false;
    return readTwoVectors(L, lo, tolua_slot::kBoundsGet, "Bounds.Get", &out->center, &out->extent);
}

bool luaval_to_rect(lua_State* L, int lo, rt::Rectf* out, const char* funcName) {
    if (!L || !out) return false;
    if (!isTable(L, lo, "Rect", funcName)) return false;
    if (lo < 0) lo = lua_gettop(L) + lo + 1;
    // Each read pops what it pushed, so the stack is unchanged at the end. Nothing here checks for
    // negative sizes.
    out->x = numberField(L, lo, "x");
    out->y = numberField(L, lo, "y");
    out->width = numberField(L, lo, "width");
    out->height = numberField(L, lo, "height");
    return true;
}

void tolua_pushray(lua_State* L, const rt::Vector3f& origin, const rt::Vector3f& direction) {
    pushTwoVectors(L, tolua_slot::kRayNew, "Ray.New", origin, direction);
}

void tolua_pushAABB(lua_State* L, const rt::Vector3f& center, const rt::Vector3f& extents) {
    pushTwoVectors(L, tolua_slot::kBoundsNew, "Bounds.New", center, extents);
}

void tolua_pushRaycastHit(lua_State* L, const rt::RaycastHit& hit) {
    // The push order is the script function's parameter order, so the function must come first and
    // the four arguments must keep their sequence.
    pushSlotFunction(L, tolua_slot::kRaycastHitNew, "RaycastHit.New");
    toluafix_pushusertype_tbxobject(L, hit.collider);
    lua_pushnumber(L, hit.distance);
    tolua_pushvec3(L, hit.normal.x, hit.normal.y, hit.normal.z);
    tolua_pushvec3(L, hit.point.x, hit.point.y, hit.point.z);
    lua_call(L, 4, 1);
}

void tolua_pushColor(lua_State* L, const rt::ColorRGBAf& color) {
    pushSlotFunction(L, tolua_slot::kColorNew, "Color.New");
    lua_pushnumber(L, color.r);
    lua_pushnumber(L, color.g);
    lua_pushnumber(L, color.b);
    lua_pushnumber(L, color.a);
    lua_call(L, 4, 1);
}

void rect_to_luaval(lua_State* L, const rt::Rectf& rect) {
    if (!L) return;
    // The table is presized for its four named fields. Each lua_setfield pops the number it
    // stores, so the table is at -2 for every store and alone on top at the end.
    lua_createtable(L, 0, 4);
    lua_pushnumber(L, rect.x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, rect.y);
    lua_setfield(L, -2, "y");
    lua_pushnumber(L, rect.width);
    lua_setfield(L, -2, "width");
    lua_pushnumber(L, rect.height);
    lua_setfield(L, -2, "height");
}
