#pragma once
// 64-bit integers for scripts. Lua numbers are doubles and lose every integer above 2^53,
// so ids, sizes and bit sets that need all 64 bits travel as boxed values: an 8-byte
// userdata with the metatable of its type, `int64` (signed, registry slot 20) or `uint64`
// (unsigned, slot 27). Each metatable is also the global of its name and the
// package.loaded entry, and serves as its own __index, so values have the methods
// new, equals, tonum2 and tostring, and the arithmetic, comparison and text metamethods.
//
// Numbers and numeric strings mix with boxed values in arithmetic and in `equals`. The
// comparison operators cannot mix: Lua compares a userdata with a number only by raising
// "attempt to compare userdata with number", before any metamethod runs.
//
// Main thread only, like the Lua state.
#include <lua.hpp>

#include <cstdint>

// Builds the type's metatable into slot 20 / 27, the global and package.loaded.
void tolua_openint64(lua_State* L);
void tolua_openuint64(lua_State* L);

// Push v boxed, or as a plain number when the flag kToluaFlagInt64AsNumber /
// kToluaFlagUInt64AsNumber is set (a uint64 through its signed reading). The values that
// scripts make themselves (constructors, operators) are always boxed.
void tolua_pushint64(lua_State* L, int64_t v);
void tolua_pushuint64(lua_State* L, uint64_t v);

// True for a number, for a string that reads as an integer, and for a boxed value of the
// type.
bool tolua_isint64(lua_State* L, int index);
bool tolua_isuint64(lua_State* L, int index);

// The value of a boxed integer of the type, of a string that reads as an integer, or of
// a number (taken toward zero). 0 for anything else, and for a string or number outside
// the type's range.
int64_t tolua_toint64(lua_State* L, int index);
uint64_t tolua_touint64(lua_State* L, int index);

// Like the conversions, but a value of another type or a string that does not read as an
// integer raises the Lua type error naming "long" / "ulong", and a string or number outside
// the range raises "integral is too large: %s". For bindings, inside a Lua call.
int64_t tolua_checkint64(lua_State* L, int index);
uint64_t tolua_checkuint64(lua_State* L, int index);

// The Lua constructors: "new" of each metatable and tolua.int64 / tolua.uint64.
//   new(text)        the integer the text reads as (errors as for the check)
//   new(low, high)   low + high * 2^32, each part a whole number 0 .. 4294967295
//   new(other)       0
int tolua_newint64(lua_State* L);
int tolua_newuint64(lua_State* L);
