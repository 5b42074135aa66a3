#pragma once
// The script bindings' registrations in the main Lua state's set-up. Each takes the main state
// (with the globals table on top of its stack) and returns no values; those whose classes do
// not exist yet register nothing.
#include <lua.hpp>

int register_all_uiLayer(lua_State* L);         // step 7: the 2D engine's classes, module "ui"
int register_all_ui2d(lua_State* L);            // step 8: the system's 2D classes
int register_all_ui2d_manual(lua_State* L);     // step 9: their hand-written methods
int register_all_tbx(lua_State* L);             // step 10: module ZVNEngine
int register_all_uiLayer_manual(lua_State* L);  // step 12: hand-written 2D bindings

// Puts the five into the set-up's table of steps.
void installBindingsRegistrations();
