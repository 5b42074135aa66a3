#pragma once
// The reserved integer slots of the Lua registry. `tolua_openlibs` writes the integers
// 1..64 into slots 1..64 before anything else, so luaL_ref never hands them out; the
// class runtime, the script value types and the 64-bit integers then keep their tables
// and functions there, reachable with one lua_rawgeti.

namespace tolua_slot {

constexpr int kMainThread = 1;       // the main Lua thread
constexpr int kGlobals = 2;          // the globals table
constexpr int kTraceback = 3;        // the debug library's traceback function
constexpr int kObjectBox = 4;        // object index -> userdata, weak values
constexpr int kFixedMap = 5;         // value -> reference number (toluaL_ref)
constexpr int kGetLuaValueType = 6;  // script value types: the type test ...
constexpr int kVector3New = 7;
constexpr int kVector3Get = 8;
constexpr int kVector2New = 9;
constexpr int kVector2Get = 10;
constexpr int kVector4New = 11;
constexpr int kVector4Get = 12;
constexpr int kQuaternionNew = 13;
constexpr int kQuaternionGet = 14;
constexpr int kColorNew = 15;
constexpr int kColorGet = 16;
constexpr int kLayerMaskNew = 17;
constexpr int kLayerMaskGet = 18;
constexpr int kRequire = 19;         // the global require
constexpr int kInt64Meta = 20;       // metatable of int64
constexpr int kBaseTableMeta = 21;   // metatable of peer "base" tables
constexpr int kUpdate = 22;          // script frame hooks
constexpr int kLateUpdate = 23;
constexpr int kFixedUpdate = 24;
constexpr int kPreload = 25;         // package.preload
constexpr int kLoaded = 26;          // package.loaded
constexpr int kUInt64Meta = 27;      // metatable of uint64
constexpr int kRayNew = 28;
constexpr int kRayGet = 29;
constexpr int kBoundsNew = 30;
constexpr int kBoundsGet = 31;
constexpr int kRaycastHitNew = 32;
constexpr int kRaycastHitGet = 33;
constexpr int kLastReserved = 64;

}  // namespace tolua_slot
