// The table of the Lua state set-up's registration steps.
#include "script/state/LuaRegistrationSteps.h"

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/script/LuaJavaBridge.h"
#include "platform/engine2d/script/ScriptHandlerManager.h"
#include "script/libs/NativeLibs.h"
#include "script/state/LuaOpeners.h"
#include "script/values/ValueTypes.h"

namespace {

struct Registration {
    const char* name;
    lua_CFunction f;
};

// Every step holds at most this many: each is one subsystem's part of a step.
constexpr int kPerStep = 4;
constexpr int kSteps = kLastLuaRegistrationStep - kFirstLuaRegistrationStep + 1;

int openToluaLibs(lua_State* L) {
    toluaopen_opentolualibs(L);
    return 0;
}

// Constant-initialised, so installing a subsystem works at any time, even while the program's
// static objects are still being made.
Registration s_steps[kSteps][kPerStep] = {
    {}, {}, {}, {}, {}, {}, {},  // 7 to 13: filled by the subsystems above the script runtime
    {{"luaopen_bit_custom", luaopen_bit_custom}},
    {{"luaopen_md5", luaopen_md5}},
    {{"toluaopen_opentolualibs", openToluaLibs}},
    {{"luaopen_lua_extensions", luaopen_lua_extensions}},
    {{"luaopen_javabridge", e2d::LuaJavaBridge::luaopen_javabridge}},
    {{"luaopen_script_handler_manager", e2d::ScriptHandlerManager::luaopen_script_handler_manager}},
};

bool takesGlobals(int step) { return step <= kLuaStepUiLayerExtensionManual; }

}  // namespace

bool addLuaRegistration(int step, const char* name, lua_CFunction f) {
    if (step < kFirstLuaRegistrationStep || step > kLastLuaRegistrationStep || !f) {
        e2d::log("[LUA ERROR] %s: no Lua set-up step %d", name ? name : "?", step);
        return false;
    }
    Registration* slots = s_steps[step - kFirstLuaRegistrationStep];
    for (int i = 0; i < kPerStep; ++i) {
        if (slots[i].f == f) return true;
        if (!slots[i].f) {
            slots[i] = Registration{name ? name : "?", f};
            return true;
        }
    }
    e2d::log("[LUA ERROR] %s: Lua set-up step %d is full", name ? name : "?", step);
    return false;
}

void runLuaRegistrationStep(lua_State* L, int step) {
    if (step < kFirstLuaRegistrationStep || step > kLastLuaRegistrationStep) return;
    const bool withGlobals = takesGlobals(step);
    for (const Registration& r : s_steps[step - kFirstLuaRegistrationStep]) {
        if (!r.f) break;
        lua_pushcfunction(L, r.f);
        if (withGlobals) lua_pushvalue(L, LUA_GLOBALSINDEX);
        if (lua_pcall(L, withGlobals ? 1 : 0, 0, 0) != 0) {
            const char* message = lua_tostring(L, -1);
            e2d::log("[LUA ERROR] %s: %s", r.name, message ? message : "(error object is not a string)");
            lua_pop(L, 1);
        }
    }
}
