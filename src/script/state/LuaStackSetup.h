#pragma once
// The main Lua state's set-up: the state the 2D script engine's stack holds, with every
// native module registered into it in a fixed order, the scripts' log function, and the
// searcher that makes require read "scripts/" through the file layer. Main thread only.
#include <lua.hpp>

namespace e2d {
class ScriptStack;
}

// Installs the system's side of the 2D script engine and of the 3D runtime's objects: the
// stack's set-up and close (initLuaStack, closeLuaStack), the reference registry behind its
// handler calls and object pushes, the removers the objects' destructors call, and how form
// posts call and release their script handlers. Call once before the script engine is
// first used.
void installLuaStackHooks();

// Builds the main state into the stack, in this order:
//   1 new empty g_luaType / g_lua3dType     12 register_all_uiLayer_manual
//   2 the state and the standard libraries  13 register_all_uiLayer_extension_manual
//   3 toluafix_open                         14 luaopen_bit_custom ("bit")
//   4 tolua_openlibs                        15 luaopen_md5
//   5 the global log                        16 toluaopen_opentolualibs
//   6 g_luaType emptied                     17 luaopen_lua_extensions (package.preload)
//   7 register_all_uiLayer                  18 the Lua-Java bridge table
//   8 register_all_ui2d                     19 the script handler manager's class
//   9 register_all_ui2d_manual              20 uilayer_lua_loader at package.loaders[2]
//  10 register_all_tbx                      21 print = log when the director's log level > 0
//  11 register_all_uiLayer_extension
// Steps 7 to 19 walk the table of script/state/LuaRegistrationSteps.h, which the subsystems
// above the script runtime fill; each registration runs protected: an error there is logged
// and the set-up goes on. Once all are done the class runtime's setpeer / getpeer go back into
// `tolua` (tolua++'s open replaces them). True unless no state could be made.
bool initLuaStack(e2d::ScriptStack* stack);
// The stack is closing its state: the registry forgets it and, when initLuaStack built it,
// both type maps are freed.
void closeLuaStack(e2d::ScriptStack* stack);

// Called after each step of initLuaStack with its number (1-21) and the state (null at
// step 1, before the state exists). For diagnostics and tests; null by default.
typedef void (*LuaStackSetupObserver)(int step, lua_State* L);
void setLuaStackSetupObserver(LuaStackSetupObserver observer);

// Lua: log(...), and print(...) when the log level is above 0. Writes one line to the 2D
// debug log: "[LUA-print]" and the arguments joined by tabs, then "\n"; nil, booleans,
// light userdata, tables, functions and threads by name, numbers and strings by their Lua
// text, other values by their type name. The text is written as it is, never as a format.
int lua_log_print(lua_State* L);

// A package.loaders searcher: module a.b.x is read from "scripts/a/b/x.lua" through the 2D
// file utilities. Returns the chunk, or the module name when no file was loaded (a missing
// file is logged; a file of 3 bytes or fewer is skipped quietly). A UTF-8 byte-order mark is
// skipped, the chunk is named by the path, and a file that does not compile raises
// "error loading module %s from file %s :\n\t%s".
int uilayer_lua_loader(lua_State* L);

// '.' becomes '/', every other character stays.
int conver_dot(int c);
