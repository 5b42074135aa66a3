#pragma once
// Openers of the system's own native Lua libraries. The Lua state set-up calls
// luaopen_md5 and luaopen_lua_extensions; the others are reached through package.preload
// (require "lsocket", "media", "gridmap", "snapshot", "qmath"; "media" is the host's).
#include <lua.hpp>

int luaopen_md5(lua_State* L);             // globals md5 and GetFileMd5; no results
int luaopen_qmath(lua_State* L);           // returns the qmath table
int luaopen_snapshot(lua_State* L);        // returns the snapshot function
int luaopen_lua_extensions(lua_State* L);  // fills package.preload; no results
int luaopen_lsocket(lua_State* L);         // returns the lsocket module table
int luaopen_gridmap(lua_State* L);         // grid map and path finding module

// Gives the opener of one of the modules luaopen_lua_extensions stores, by name: a layer
// above the script runtime installs the modules it holds this way. False (logged) for a name
// that is not one of them.
bool setLuaPreloadOpener(const char* name, lua_CFunction opener);
