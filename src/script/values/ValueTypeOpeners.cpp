// `opentolualibs`: captures the New / Get functions of the script-defined value classes,
// the type test and the frame functions into their registry slots.
#include "platform/android/AndroidLog.h"
#include "script/classes/ClassRuntime.h"
#include "script/classes/RegistrySlots.h"
#include "script/values/ValueTypes.h"
#include "script/values/ValueTypesInternal.h"

using namespace tolua_slot;

namespace {

// Pairs a registry slot number with the readable name used for it in error texts.
struct SlotName {
    int slot;
    const char* name;
};

// The table is searched by slot number, so the order of the rows doesn't matter. A slot without a
// row here gets the general wording from slotFunctionName.
const SlotName kSlotNames[] = {
    {kGetLuaValueType, "GetLuaValueType"},
    {kVector3New, "Vector3.New"},         {kVector3Get, "Vector3.Get"},
    {kVector2New, "Vector2.New"},         {kVector2Get, "Vector2.Get"},
    {kVector4New, "Vector4.New"},         {kVector4Get, "Vector4.Get"},
    {kQuaternionNew, "Quaternion.New"},   {kQuaternionGet, "Quaternion.Get"},
    {kColorNew, "Color.New"},             {kColorGet, "Color.Get"},
    {kLayerMaskNew, "LayerMask.New"},     {kLayerMaskGet, "LayerMask.Get"},
    {kUpdate, "Update"},                  {kLateUpdate, "LateUpdate"},
    {kFixedUpdate, "FixedUpdate"},
    {kRayNew, "Ray.New"},                 {kRayGet, "Ray.Get"},
    {kBoundsNew, "Bounds.New"},           {kBoundsGet, "Bounds.Get"},
    {kRaycastHitNew, "RaycastHit.New"},   {kRaycastHitGet, "RaycastHit.Get"},
};

// Raises `text` as it is: luaL_error would put the caller's position in front, and these
// texts are read by scripts and logs verbatim.
int raise(lua_State* L, const char* text) {
    // lua_error never returns to its caller; the return only lets callers write "return
    // raise(...)".
    lua_pushstring(L, text);
    return lua_error(L);
}

// Moves the value at the top into `slot`; nil becomes false so the slot stays occupied.
void storeInSlot(lua_State* L, int slot) {
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushboolean(L, 0);
    }
    lua_rawseti(L, LUA_REGISTRYINDEX, slot);
}

// `table` must be an absolute index: pushing the field name moves the top, so a relative index
// such as -1 would then mean the name. The raw read ignores metatables, so a "New" inherited
// through __index is stored as false.
void storeRawField(lua_State* L, int table, const char* field, int slot) {
    lua_pushstring(L, field);
    lua_rawget(L, table);
    storeInSlot(L, slot);
}

// A missing class is an error, but a class that lacks New or Get is not: that slot just receives
// false. lua_pushfstring adds no source position to the message.
int openValueClass(lua_State* L, const char* name, int newSlot, int getSlot) {
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1)) {
        lua_pushfstring(L, "%s does not exist or not be loaded", name);
        return lua_error(L);
    }
    int table = lua_gettop(L);
    storeRawField(L, table, "New", newSlot);
    storeRawField(L, table, "Get", getSlot);
    lua_pop(L, 1);
    return 0;
}

// Unlike storeInSlot, this leaves the slot untouched when the global isn't a function. It returns
// false with the stack balanced, so the caller can choose the error text.
bool openFrameFunction(lua_State* L, const char* name, int slot) {
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_rawseti(L, LUA_REGISTRYINDEX, slot);
    return true;
}

// The steps are called as plain C functions inside one Lua call, so an error in one unwinds the
// whole loop to the lua_pcall in tolua_openlualibs. Clearing the stack after each step is possible
// because this frame was entered without arguments.
int openSequence(lua_State* L) {
    static const lua_CFunction steps[] = {
        tolua_openvaluetype,
        tolua_openluavec3, tolua_openluavec2, tolua_openluavec4,
        tolua_openluaclr, tolua_openluaquat,
        tolua_openray, tolua_openbound, tolua_openlualayermask, tolua_openRaycastHit,
        tolua_openupdate,
    };
    for (lua_CFunction step : steps) {
        step(L);
        lua_settop(L, 0);
    }
    return 0;
}

}  // namespace

namespace valuetypes {

const char* slotFunctionName(int slot) {
    for (const SlotName& entry : kSlotNames) {
        if (entry.slot == slot) return entry.name;
    }
    return "value-type function";
}

}  // namespace valuetypes

// There is no type check here: a missing global is stored as false and the sequence goes on to the
// value classes.
int tolua_openvaluetype(lua_State* L) {
    lua_pushliteral(L, "GetLuaValueType");
    lua_rawget(L, LUA_GLOBALSINDEX);
    storeInSlot(L, kGetLuaValueType);
    return 0;
}

int tolua_openluavec3(lua_State* L) { return openValueClass(L, "Vector3", kVector3New, kVector3Get); }
int tolua_openluavec2(lua_State* L) { return openValueClass(L, "Vector2", kVector2New, kVector2Get); }
int tolua_openluavec4(lua_State* L) { return openValueClass(L, "Vector4", kVector4New, kVector4Get); }
int tolua_openluaclr(lua_State* L) { return openValueClass(L, "Color", kColorNew, kColorGet); }
int tolua_openluaquat(lua_State* L) { return openValueClass(L, "Quaternion", kQuaternionNew, kQuaternionGet); }
int tolua_openray(lua_State* L) { return openValueClass(L, "Ray", kRayNew, kRayGet); }
int tolua_openbound(lua_State* L) { return openValueClass(L, "Bounds", kBoundsNew, kBoundsGet); }
int tolua_openlualayermask(lua_State* L) { return openValueClass(L, "LayerMask", kLayerMaskNew, kLayerMaskGet); }
int tolua_openRaycastHit(lua_State* L) {
    return openValueClass(L, "RaycastHit", kRaycastHitNew, kRaycastHitGet);
}

// The three slots are filled in turn, so if LateUpdate is missing, Update has already been
// captured when the error is raised.
int tolua_openupdate(lua_State* L) {
    if (!openFrameFunction(L, "Update", kUpdate)) return raise(L, "Update function does not exist or not be loaded");
    if (!openFrameFunction(L, "LateUpdate", kLateUpdate)) {
        return raise(L, "LateUpdate function does not exist or not be loaded");
    }
    if (!openFrameFunction(L, "FixedUpdate", kFixedUpdate)) {
        return raise(L, "FixedUpdate function does not exist or not be loaded");
    }
    return 0;
}

int tolua_openlualibs(lua_State* L) {
    int top = lua_gettop(L);
    lua_pushcfunction(L, openSequence);
    if (lua_pcall(L, 0, 0, 0) != 0) {
        // Scripts call this without checking anything, so the log is the only place a
        // missing value class shows up before the first push fails.
        const char* text = lua_tostring(L, -1);
        // The text belongs to the error object on the stack, so it is logged before lua_settop
        // drops that object. lua_tostring gives null for an error value that is neither a string
        // nor a number.
        android::logPrint(android::LOG_ERROR, classrt::kLogTag, "opentolualibs: %s",
                          text ? text : "(error object is not a string)");
    }
    lua_settop(L, top);
    return 0;
}

void toluaopen_opentolualibs(lua_State* L) {
    lua_pushcfunction(L, tolua_openlualibs);
    lua_setfield(L, LUA_GLOBALSINDEX, "opentolualibs");
}
