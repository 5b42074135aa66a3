// Stand-in openers of the "media" and "gridmap" modules until their own sources arrive;
// this file goes away then. Requiring either raises a clear error instead of failing to link.
#include "script/libs/NativeLibs.h"

int luaopen_media(lua_State* L) { return luaL_error(L, "module 'media' is not built into this library"); }

int luaopen_gridmap(lua_State* L) { return luaL_error(L, "module 'gridmap' is not built into this library"); }
