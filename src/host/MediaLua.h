#pragma once
// The Lua module "media": voice conversion for scripts (pcmToAmrEndode, amrToWav).
#include <lua.hpp>

// Returns the module table.
int luaopen_media(lua_State* L);

namespace host {

// Puts the host's Lua modules ("media") into the preload table of the Lua state set-up.
void InstallLuaModules();

}  // namespace host
