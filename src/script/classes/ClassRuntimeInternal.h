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

// The guard closure's function (tolua_pushcfunction): upvalue 1 its error flag, 2 the
// wrapped function.
int guardCall(lua_State* L);

// ---- the events written in Lua (FastEvents.cpp) ----
enum class FastEvent { ClassIndex = 1, ClassNewindex, StaticIndex, StaticNewindex, BaseIndex };

// Levels of a metatable chain the events walk before they leave the rest to the C event.
constexpr int kUnrolledLevels = 8;

// Builds the peer mirror and the event factories into L (tolua_openlibs), and wraps jit.on
// and jit.off so that the events follow the compiler's state. When the chunk cannot be built
// the C events stay in use, and a log line says so.
void openFastEvents(lua_State* L);
// Pushes the event of `kind` made for the table at `table` (the class metatable, or the
// static class table); false with nothing pushed when L has no Lua events.
bool pushFastEvent(lua_State* L, FastEvent kind, int table);
// Sets table[key] to the event of `kind` for the table at `table`: the Lua form while the
// compiler is on, its C twin while it is off (both kept, for useEventsFor); the C event
// `fallback` when L has no Lua events.
void installEvent(lua_State* L, int table, const char* key, FastEvent kind, lua_CFunction fallback);
// Every table installEvent served takes the forms for the compiler on (`compiled`) or off,
// where it still carries one of its two.
void useEventsFor(lua_State* L, bool compiled);
// Pushes the peer mirror (a table; nil before openFastEvents).
void pushPeerMirror(lua_State* L);
// Records for the Lua events that the userdata at `userdata` now has the peer at `peer`,
// or none when peer is 0. Every change of a class object's environment goes through here.
void notePeer(lua_State* L, int userdata, int peer);

// ---- their C twins, for the interpreter (InterpreterEvents.cpp) ----
// Pushes the C twin of the event of `kind` for the table at `table`.
void pushInterpreterEvent(lua_State* L, FastEvent kind, int table);
// True for the twins' functions: a guarded accessor they find runs in their frame, and
// tolua_guarderror leaves the raising to them (raiseAfterAccessor).
bool isInterpreterEvent(lua_CFunction f);
void raiseAfterAccessor();

}  // namespace classrt
