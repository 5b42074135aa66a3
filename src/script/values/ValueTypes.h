#pragma once
// Script value types: vectors, quaternions, colours, layer masks (and the rays, bounds and
// raycast hits of the bindings) are Lua tables made by classes the game scripts define
// themselves. Native code never builds those tables: it calls each class's "New" to make a
// value and its "Get" to read one back. `opentolualibs`, called by a script once its value
// classes are loaded, captures those functions (and the type test and the frame functions)
// into the reserved registry slots, where every push and read finds them with one
// lua_rawgeti.
//
// Errors. Inside a Lua call (a binding running for a script) a push or read raises its
// Lua error like any binding would. Outside one (a completion callback, the host's frame
// code) nothing could catch that error and the process would abort, so there the call runs
// protected: the error is logged, a push leaves nil, a read gives zeros, and the function
// returns false.
//
// Main thread only, like the Lua state.
#include <lua.hpp>

#include <cstdint>

// ---- set-up ---------------------------------------------------------------------------
// Defines the global `opentolualibs` (= tolua_openlualibs).
void toluaopen_opentolualibs(lua_State* L);
// The Lua function `opentolualibs`: runs the openers below in order, protected. A failure
// stops at that step (earlier slots stay filled, later ones keep what they held) and is
// written to the log; nothing reaches the caller, and it returns no values.
int tolua_openlualibs(lua_State* L);

// The openers, Lua C functions that raise their error. Each value-class opener reads its
// global table raw and stores the table's raw "New" and "Get" in its two slots (false for
// a missing one, so a reserved slot never becomes a hole the reference mechanism could
// hand out).
int tolua_openvaluetype(lua_State* L);     // slot 6: global GetLuaValueType
int tolua_openluavec3(lua_State* L);       // slots 7 / 8
int tolua_openluavec2(lua_State* L);       // slots 9 / 10
int tolua_openluavec4(lua_State* L);       // slots 11 / 12
int tolua_openluaclr(lua_State* L);        // slots 15 / 16
int tolua_openluaquat(lua_State* L);       // slots 13 / 14
int tolua_openray(lua_State* L);           // slots 28 / 29
int tolua_openbound(lua_State* L);         // slots 30 / 31
int tolua_openlualayermask(lua_State* L);  // slots 17 / 18
int tolua_openRaycastHit(lua_State* L);    // slots 32 / 33
int tolua_openupdate(lua_State* L);        // slots 22 / 23 / 24: Update, LateUpdate, FixedUpdate

// ---- pushes: one new value on the stack (nil when a protected call failed) -------------
bool tolua_pushvec2(lua_State* L, float x, float y);
bool tolua_pushvec3(lua_State* L, float x, float y, float z);
bool tolua_pushvec4(lua_State* L, float x, float y, float z, float w);
bool tolua_pushquat(lua_State* L, float x, float y, float z, float w);
bool tolua_pushclr(lua_State* L, float r, float g, float b, float a);
bool tolua_pushlayermask(lua_State* L, int32_t mask);

// ---- reads: the components of the value at index; the stack is left as it was ----------
// A result the Get function does not return reads as 0.
bool tolua_getvec2(lua_State* L, int index, float* x, float* y);
bool tolua_getvec3(lua_State* L, int index, float* x, float* y, float* z);
bool tolua_getvec4(lua_State* L, int index, float* x, float* y, float* z, float* w);
bool tolua_getquat(lua_State* L, int index, float* x, float* y, float* z, float* w);
bool tolua_getclr(lua_State* L, int index, float* r, float* g, float* b, float* a);
// A number is the mask itself; any other value goes through LayerMask.Get.
int32_t tolua_getlayermask(lua_State* L, int index);
// The scripts' own tag of the value at index (GetLuaValueType). A result that is not a
// number is a Lua error; outside a Lua call any failure is logged and gives -1.
int tolua_getvaluetype(lua_State* L, int index);

// ---- frame hooks ----------------------------------------------------------------------
// Each calls its script function protected, under the traceback handler, and returns the
// call's status (0 on success). A failure is logged with its traceback and the stack is
// left as it was.
int tolua_update(lua_State* L, float deltaTime, float unscaledDeltaTime);
int tolua_lateupdate(lua_State* L);
int tolua_fixedupdate(lua_State* L, float fixedDeltaTime);
