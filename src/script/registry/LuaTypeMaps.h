#pragma once
// The two type-name maps of the bindings, each held by an exported pointer. The Lua state
// set-up makes both (empty) and the stack's close frees them; null outside that span.
//   g_luaType    hash of a 2D native class's run-time type name -> its Lua type name; the
//                2D-side registrations fill it, the reference registry reads it to push an
//                object under its most derived Lua type.
//   g_lua3dType  3D runtime class id -> Lua type name of the ZVNEngine module.
// Main thread only.
#include <cstdint>

#include "base/VectorMap.h"
#include "base/ZorvStackStringT.h"

typedef ZorvStackStringT<char, 64> LuaTypeName;
typedef VectorMap<uint64_t, LuaTypeName> LuaTypeMap;
typedef VectorMap<int, LuaTypeName> Lua3dTypeMap;

extern LuaTypeMap* g_luaType;
extern Lua3dTypeMap* g_lua3dType;

// The key of g_luaType for a run-time type name (typeid(...).name()): the standard string
// hash of the name with a leading '*' removed.
uint64_t getLuaTypeKey(const char* runtimeTypeName);
