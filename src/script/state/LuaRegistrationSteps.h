#pragma once
// The registrations the main Lua state's set-up runs as its steps 7 to 19, as a table. The
// script runtime fills the steps it owns (14 to 19); the subsystems above it put their
// registrations into the other steps when they are installed, so the set-up names none of
// them. A step may hold several registrations: they run in the order they were added. Filled
// before the first Lua state is built, from the main thread.
#include <lua.hpp>

enum LuaRegistrationStep {
    kLuaStepUiLayer = 7,             // register_all_uiLayer: the 2D engine's classes, module "ui"
    kLuaStepUi2d,                    // register_all_ui2d: the system's 2D classes
    kLuaStepUi2dManual,              // register_all_ui2d_manual, the particle system's methods
    kLuaStepTbx,                     // register_all_tbx: module ZVNEngine
    kLuaStepUiLayerExtension,        // register_all_uiLayer_extension: the UI-control classes
    kLuaStepUiLayerManual,           // register_all_uiLayer_manual
    kLuaStepUiLayerExtensionManual,  // register_all_uiLayer_extension_manual
    kLuaStepBitOp,                   // luaopen_bit_custom ("bit")
    kLuaStepMd5,                     // luaopen_md5
    kLuaStepOpenToluaLibs,           // toluaopen_opentolualibs
    kLuaStepExtensions,              // luaopen_lua_extensions (package.preload)
    kLuaStepJavaBridge,              // the Lua-Java bridge table
    kLuaStepScriptHandlers,          // the script handler manager's class
};
constexpr int kFirstLuaRegistrationStep = kLuaStepUiLayer;
constexpr int kLastLuaRegistrationStep = kLuaStepScriptHandlers;

// Adds `f` to a step, under `name` for the log of a failed run. Steps 7 to 13 call it with the
// globals table as its one argument (on top of its stack), the later ones with none. Adding the
// same function to the same step again changes nothing. False (logged) for a step out of range
// or a full step.
bool addLuaRegistration(int step, const char* name, lua_CFunction f);

// Walks one step: each registration runs protected, so a Lua error raised there (LuaBitOp's
// self-test, a registration out of memory) is logged as "[LUA ERROR] <name>: <message>" and the
// next one still runs.
void runLuaRegistrationStep(lua_State* L, int step);
