#pragma once
// The UI controls' registrations in the main Lua state's set-up. Each takes the main state
// (with the globals table on top of its stack) and returns no values; they register nothing
// until the controls exist.
#include <lua.hpp>

int register_all_uiLayer_extension(lua_State* L);         // step 11: the UI-control classes
int register_all_uiLayer_extension_manual(lua_State* L);  // step 13: their hand-written methods

// Puts the two into the set-up's table of steps, and the UI singletons into the host's
// releases at application end.
void installUiRegistrations();
