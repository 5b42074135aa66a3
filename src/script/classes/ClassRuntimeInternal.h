#pragma once
// Helpers shared by the class runtime's own files; code outside script/classes uses
// ClassRuntime.h.
#include <lua.hpp>

#include <cstdint>

#include "script/classes/ClassRuntime.h"

namespace classrt {

inline void pushTagKey(lua_State* L) { lua_pushlightuserdata(L, tolua_tag()); }
inline void pushGetTagKey(lua_State* L) { lua_pushlightuserdata(L, tolua_gettag()); }
inline void pushSetTagKey(lua_State* L) { lua_pushlightuserdata(L, tolua_settag()); }
inline void pushBaseKey(lua_State* L) { lua_pushlightuserdata(L, tolua_basekey()); }

// An object-index userdata whose content marks a released object. The block size is
// checked first: tolua++'s pointer userdata and smaller blocks are never read as one.
bool isReleasedIndex(lua_State* L, int index);

// Text of a key for error messages: strings and numbers as Lua prints them, other
// values by their type name. Valid until the key leaves the stack.
const char* keyText(lua_State* L, int index);
// Raises "field or property <key> does not exist" for the key at `index`.
int raiseNoSuchMember(lua_State* L, int index);

// Replaces the table at the top by its metatable; false (and the table popped) when it has
// none or is its own metatable, which ends a chain walk.
bool nextLevel(lua_State* L);

// Pushes the function under `key` in the getter (or setter) table of the table at `level`;
// false with nothing pushed when there is none.
bool pushAccessor(lua_State* L, int level, int keyIndex, void* tableKey);

// Calls require(name) with the name at the top (replaced by the result) when
// package.preload holds it; false with the name popped otherwise.
bool requireIfPreloaded(lua_State* L);

// Pushes owner[".name"] + "." + key when the table at `owner` has a string ".name" and the
// key is a string; false with nothing pushed otherwise.
bool pushMemberName(lua_State* L, int owner, int keyIndex);

// ---- the events written in Lua (FastEvents.cpp) ----
enum class FastEvent { ClassIndex = 1, ClassNewindex, StaticIndex, StaticNewindex, BaseIndex };

// Builds the peer mirror and the event factories into L (tolua_openlibs). When the chunk
// cannot be built the C events stay in use, and a log line says so.
void openFastEvents(lua_State* L);
// Pushes the event of `kind` made for the table at `table` (the class metatable, or the
// static class table); false with nothing pushed when L has no Lua events.
bool pushFastEvent(lua_State* L, FastEvent kind, int table);
// Records for the Lua events that the userdata at `userdata` now has the peer at `peer`,
// or none when peer is 0. Every change of a class object's environment goes through here.
void notePeer(lua_State* L, int userdata, int peer);

}  // namespace classrt
