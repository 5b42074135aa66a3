#pragma once
// The binding registrations the Lua state set-up runs, in its order. Each takes the main
// state (with the globals table on top of its stack) and returns no values. Those whose
// classes do not exist yet register nothing.
#include <lua.hpp>

int register_all_uiLayer(lua_State* L);                   // the 2D engine's classes, module "ui"
int register_all_ui2d(lua_State* L);                      // the system's 2D classes
int register_all_ui2d_manual(lua_State* L);               // their hand-written methods
int register_all_tbx(lua_State* L);                       // module ZVNEngine
int register_all_uiLayer_extension(lua_State* L);         // the UI-control classes
int register_all_uiLayer_manual(lua_State* L);            // hand-written 2D bindings
int register_all_uiLayer_extension_manual(lua_State* L);  // hand-written UI-control bindings
