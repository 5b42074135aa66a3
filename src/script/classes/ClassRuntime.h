#pragma once
// The class runtime for scripts: the second binding runtime of the main Lua state beside
// tolua++. Classes are a class table plus a metatable kept in the registry under a
// reference number, chained to the base class's metatable; properties are getter and
// setter functions kept in tables under light-userdata keys; numeric keys go to ".geti" /
// ".seti"; static classes, enumerations, lazily loaded modules and per-object peer tables
// complete the model.
//
// Everything here is main-thread only: `toluaflags`, the module path and the four string
// buffers are unguarded process-wide state, as the Lua state itself has no lock.
//
// Errors are Lua errors. Functions that run Lua code on behalf of native callers
// (tolua_getfield ..., tolua_require) run it protected and return the status instead.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include "script/classes/RegistrySlots.h"

// ---- shared with the value types and the state's calls --------------------------------
namespace classrt {
// The tag of the runtime's log lines.
extern const char* const kLogTag;
// Absolute form of a relative (negative, non-pseudo) index; others unchanged.
inline int absIndex(lua_State* L, int index) {
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}
}  // namespace classrt

// ---- flags ----------------------------------------------------------------------------
enum : int32_t {
    kToluaFlagStrict = 1,          // a missing member raises instead of giving nil
    kToluaFlagInt64AsNumber = 2,   // int64 values are pushed as plain numbers
    kToluaFlagUInt64AsNumber = 4,  // uint64 values are pushed as plain numbers
};
extern int32_t toluaflags;  // initially kToluaFlagStrict
void tolua_setflag(int32_t flag, bool on);
bool tolua_getflag(int32_t flag);

// ---- set-up ---------------------------------------------------------------------------
// Builds the class runtime into L: clears the module path, opens the standard libraries,
// reserves slots 1..64 and fills 1, 2, 19, 3, 25, 26, 4, 5, the int64 / uint64 types (20,
// 27), 21, then the tables `Mathf` and `tolua` and the global `traceback`. The stack top
// is left as it was.
void tolua_openlibs(lua_State* L);
void tolua_setluabaseridx(lua_State* L);  // slots 1, 2, 19 (after reserving 1..64)
void tolua_opentraceback(lua_State* L);   // slot 3 and the global `traceback`
void tolua_openpreload(lua_State* L);     // slots 25, 26
void tolua_openubox(lua_State* L);        // slot 4
void tolua_openfixedmap(lua_State* L);    // slot 5
void tolua_openvptr(lua_State* L);        // slot 21
void tolua_openmathf(lua_State* L);       // the global table `Mathf`
void tolua_opentoluatable(lua_State* L);  // the global table `tolua`
// tolua++'s first tolua_open reuses the global `tolua` and replaces its setpeer/getpeer
// with its own (which know nothing of "base"). Called once every binding runtime is open,
// this puts the class runtime's two back and leaves tolua++'s other fields alone.
void tolua_installpeerfunctions(lua_State* L);
// Also once every binding runtime is open: puts checked forms of tolua++'s cast, inherit,
// takeownership and releaseownership into `tolua`. A type name no class has, a number for
// it, or an inherit without a table raise Lua errors; taking ownership of an object the
// engine owns (any object not made for Lua by its binding) raises one too.
void tolua_installcheckedfunctions(lua_State* L);

// ---- keys -----------------------------------------------------------------------------
// Light-userdata keys (addresses of four distinct static objects).
void* tolua_tag();      // tag = 1 in class, enumeration and static class tables
void* tolua_gettag();   // key of a getter table
void* tolua_settag();   // key of a setter table
void* tolua_basekey();  // key of the bound userdata inside a base table

// ---- module path ----------------------------------------------------------------------
void initmodulebuffer();
void pushmodule(const char* name);  // appends name ("." between parts); no length limit
const char* tolua_modulepath();

// ---- classes, enumerations, static classes, modules ------------------------------------
// Pushes name, a new class table and the class metatable (new and referenced when ref is
// LUA_NOREF, else the table held under ref). baseRef 0 means no base. Returns the ref.
int tolua_beginclass(lua_State* L, const char* name, int baseRef, int ref = LUA_NOREF);
void tolua_endclass(lua_State* L);  // sets the metatable, stores the class in the enclosing table
int tolua_beginenum(lua_State* L, const char* name);
void tolua_endenum(lua_State* L);
void tolua_beginstaticclass(lua_State* L, const char* name);
void tolua_endstaticclass(lua_State* L);
// Getter (and setter when given) of property `name` in the table at the top, each wrapped
// by tolua_pushcfunction.
void tolua_variable1(lua_State* L, const char* name, lua_CFunction getter, lua_CFunction setter);
// Pushes f wrapped in the guard closure. A wrapped function signals an error by pushing
// the error value and returning tolua_guarderror(L); the guard raises it after f has
// returned, so f's C++ locals are destroyed normally.
void tolua_pushcfunction(lua_State* L, lua_CFunction f);
int tolua_guarderror(lua_State* L);
// Walks or creates the dotted path of module tables from the globals and pushes the last
// one; its ".name" becomes the module path. False (and nil pushed) when a non-table
// blocks the path.
bool tolua_beginpremodule(lua_State* L, const char* name);
// Pushes the table whose dotted name is the ".name" of the table held under ref (or nil)
// and clears the module path. A preload function returns that top value.
void tolua_endpremodule(lua_State* L, int ref);
void tolua_addpreload(lua_State* L, const char* name);      // stack left as found
bool tolua_createtable(lua_State* L, const char* path);     // pushes the last table on success
bool tolua_pushluatable(lua_State* L, const char* path);    // pushes an existing table on success
int tolua_getclassref(lua_State* L, int index);             // ".ref" of the metatable (0: none)
int tolua_getmetatableref(lua_State* L, int index);         // ".ref" of the metatable (-1: none)
void tolua_setindex(lua_State* L);
void tolua_setnewindex(lua_State* L);
// Pushes a "this" proxy bound to the value at the top: proxy[k] calls get(bound, k) and
// proxy[k] = v calls set(bound, k, v).
void tolua_regthis(lua_State* L, lua_CFunction get, lua_CFunction set);

// The events (exposed for bindings that install them themselves, and for tests). Classes,
// static classes and base tables made in a state opened by tolua_openlibs get Lua forms of
// the index events instead (FastEvents.cpp), which the JIT compiles; those settle the common
// lookups themselves and hand every other one to these C events. tolua_setindex and
// tolua_setnewindex install the Lua forms too.
int tolua_class_index(lua_State* L);
int tolua_class_newindex(lua_State* L);
int tolua_class_call(lua_State* L);
int tolua_static_index(lua_State* L);
int tolua_static_newindex(lua_State* L);
int tolua_enum_index(lua_State* L);
int tolua_enum_newindex(lua_State* L);
int tolua_module_index(lua_State* L);
int tolua_vptr_index(lua_State* L);
int tolua_vptr_newindex(lua_State* L);

// ---- references and protected calls ----------------------------------------------------
// Pops the top value and returns its registry reference; the same value always gets the
// same number, and each call counts one more holder. LUA_REFNIL for nil.
int toluaL_ref(lua_State* L);
// Lets one holder go; the reference is released when the last holder lets go.
void toluaL_unref(lua_State* L, int ref);
int tolua_beginpcall(lua_State* L, int ref);  // pushes handler and function; handler index
void tolua_pushtraceback(lua_State* L);
int tolua_traceback_handler(lua_State* L);
// require(name) under the traceback handler; pushes the result or the error message.
int tolua_require(lua_State* L, const char* name);
// Protected table accesses with the stack shapes of lua_getfield / lua_setfield /
// lua_gettable / lua_settable; on failure the error message stands where the result
// would (and is pushed after the consumed operands for the set forms).
int tolua_getfield(lua_State* L, int index, const char* field);
int tolua_setfield(lua_State* L, int index, const char* field);
int tolua_gettable(lua_State* L, int index);
int tolua_settable(lua_State* L, int index);

// ---- small utilities -------------------------------------------------------------------
lua_State* tolua_getmainstate(lua_State* L);
void tolua_argerror(lua_State* L, int narg, const char* message);  // pushes, does not raise
int tolua_where(lua_State* L, int level);  // pushes "src:line:" or ""; the line or -1
luaL_Buffer* tolua_buffinit(lua_State* L);
void tolua_addchar(luaL_Buffer* b, char c);
void tolua_addlstring(luaL_Buffer* b, const char* s, size_t len);
void tolua_addstring(luaL_Buffer* b, const char* s);
void tolua_pushresult(luaL_Buffer* b);
const char* tolua_tolstring(lua_State* L, int index, size_t* len);
void tolua_pushlstring(lua_State* L, const char* s, size_t len);
void* tolua_newuserdata(lua_State* L, size_t size);
size_t tolua_objlen(lua_State* L, int index);
int tolua_getn(lua_State* L, int index);
lua_Integer tolua_tointeger(lua_State* L, int index);
int tolua_loadbuffer(lua_State* L, const char* buff, size_t size, const char* name);
int tolua_strlen(const char* s);
char* tolua_tocbuffer(const char* s, size_t size);  // heap copy plus terminator
void tolua_freebuffer(void* buffer);

// ---- object-index userdata -------------------------------------------------------------
constexpr int32_t kToluaReleasedIndex = 1;  // content of a released object's userdata
void tolua_newudata(lua_State* L, int32_t index);
int32_t tolua_rawnetobj(lua_State* L, int index);  // of a userdata or a base table; -1: none
bool tolua_pushudata(lua_State* L, int32_t index);  // object box entry; false when missing
void tolua_pushnewudata(lua_State* L, int metaRef, int32_t index);
bool tolua_isvptrtable(lua_State* L, int index);
