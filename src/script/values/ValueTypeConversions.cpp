// Native pushes and reads of the script value types: one call of the class's New or Get
// per value, straight from its registry slot. This is the per-frame road of the transform
// and material bindings, so the normal path allocates nothing and calls unprotected.
#include "platform/android/AndroidLog.h"
#include "script/classes/ClassRuntime.h"
#include "script/classes/RegistrySlots.h"
#include "script/values/ValueTypes.h"
#include "script/values/ValueTypesInternal.h"

using namespace tolua_slot;

namespace {

// True while some function runs on L (a binding called by a script); false when native
// code calls in from outside, where no handler could catch an error.
bool insideLuaCall(lua_State* L) {
    lua_Debug ar;
    return lua_getstack(L, 0, &ar) != 0;
}

// The error text at the top: raised inside a Lua call; outside one, logged and replaced
// by `nresults` nils. `function` is where the called function stood.
bool fail(lua_State* L, int function, int nresults) {
    if (insideLuaCall(L)) {
        lua_error(L);
        return false;
    }
    const char* text = lua_tostring(L, -1);
    android::logPrint(android::LOG_ERROR, classrt::kLogTag, "%s", text ? text : "(error object is not a string)");
    lua_settop(L, function - 1);
    for (int i = 0; i < nresults; ++i) lua_pushnil(L);
    return false;
}

// Calls the slot's function, already pushed below its `nargs` arguments, leaving exactly
// `nresults` values in its place.
bool callSlot(lua_State* L, int slot, int nargs, int nresults) {
    int function = lua_gettop(L) - nargs;
    if (!valuetypes::isLoaded(L, function)) {
        lua_pushfstring(L, "%s is not loaded: call opentolualibs once the value classes are defined",
                        valuetypes::slotFunctionName(slot));
        return fail(L, function, nresults);
    }
    if (insideLuaCall(L)) {
        lua_call(L, nargs, nresults);
        return true;
    }
    tolua_pushtraceback(L);
    lua_insert(L, function);
    int status = lua_pcall(L, nargs, nresults, function);
    lua_remove(L, function);
    if (status == 0) return true;
    return fail(L, function, nresults);
}

bool pushValue(lua_State* L, int slot, const float* components, int count) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot);
    for (int i = 0; i < count; ++i) lua_pushnumber(L, components[i]);
    return callSlot(L, slot, count, 1);
}

bool readValue(lua_State* L, int slot, int index, float* const* out, int count) {
    index = classrt::absIndex(L, index);
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot);
    lua_pushvalue(L, index);
    bool ok = callSlot(L, slot, 1, count);
    for (int i = 0; i < count; ++i) *out[i] = static_cast<float>(lua_tonumber(L, i - count));
    lua_pop(L, count);
    return ok;
}

}  // namespace

bool tolua_pushvec2(lua_State* L, float x, float y) {
    const float c[] = {x, y};
    return pushValue(L, kVector2New, c, 2);
}

bool tolua_pushvec3(lua_State* L, float x, float y, float z) {
    const float c[] = {x, y, z};
    return pushValue(L, kVector3New, c, 3);
}

bool tolua_pushvec4(lua_State* L, float x, float y, float z, float w) {
    const float c[] = {x, y, z, w};
    return pushValue(L, kVector4New, c, 4);
}

bool tolua_pushquat(lua_State* L, float x, float y, float z, float w) {
    const float c[] = {x, y, z, w};
    return pushValue(L, kQuaternionNew, c, 4);
}

bool tolua_pushclr(lua_State* L, float r, float g, float b, float a) {
    const float c[] = {r, g, b, a};
    return pushValue(L, kColorNew, c, 4);
}

bool tolua_pushlayermask(lua_State* L, int32_t mask) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, kLayerMaskNew);
    lua_pushnumber(L, mask);
    return callSlot(L, kLayerMaskNew, 1, 1);
}

bool tolua_getvec2(lua_State* L, int index, float* x, float* y) {
    float* const out[] = {x, y};
    return readValue(L, kVector2Get, index, out, 2);
}

bool tolua_getvec3(lua_State* L, int index, float* x, float* y, float* z) {
    float* const out[] = {x, y, z};
    return readValue(L, kVector3Get, index, out, 3);
}

bool tolua_getvec4(lua_State* L, int index, float* x, float* y, float* z, float* w) {
    float* const out[] = {x, y, z, w};
    return readValue(L, kVector4Get, index, out, 4);
}

bool tolua_getquat(lua_State* L, int index, float* x, float* y, float* z, float* w) {
    float* const out[] = {x, y, z, w};
    return readValue(L, kQuaternionGet, index, out, 4);
}

bool tolua_getclr(lua_State* L, int index, float* r, float* g, float* b, float* a) {
    float* const out[] = {r, g, b, a};
    return readValue(L, kColorGet, index, out, 4);
}

int32_t tolua_getlayermask(lua_State* L, int index) {
    index = classrt::absIndex(L, index);
    // Masks above 2^31 (and -1 for "every layer") both arrive as numbers; taking them
    // through 64 bits keeps the low 32 bits either way.
    if (lua_type(L, index) == LUA_TNUMBER) return static_cast<int32_t>(static_cast<uint32_t>(lua_tointeger(L, index)));
    lua_rawgeti(L, LUA_REGISTRYINDEX, kLayerMaskGet);
    lua_pushvalue(L, index);
    callSlot(L, kLayerMaskGet, 1, 1);
    int32_t mask = static_cast<int32_t>(static_cast<uint32_t>(lua_tointeger(L, -1)));
    lua_pop(L, 1);
    return mask;
}

int tolua_getvaluetype(lua_State* L, int index) {
    index = classrt::absIndex(L, index);
    lua_rawgeti(L, LUA_REGISTRYINDEX, kGetLuaValueType);
    lua_pushvalue(L, index);
    if (!callSlot(L, kGetLuaValueType, 1, 1)) {
        lua_pop(L, 1);
        return -1;
    }
    if (lua_type(L, -1) != LUA_TNUMBER) {
        lua_pushfstring(L, "GetLuaValueType: number expected, got %s", luaL_typename(L, -1));
        lua_remove(L, -2);
        int function = lua_gettop(L);
        fail(L, function, 0);
        return -1;
    }
    int tag = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return tag;
}
