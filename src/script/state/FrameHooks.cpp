// Frame hooks: the scripts' Update, LateUpdate and FixedUpdate called from native frame
// code. They run outside any Lua call, so each one is protected and a script error is
// logged (with its traceback) instead of ending the process.
#include "platform/android/AndroidLog.h"
#include "script/classes/ClassRuntime.h"
#include "script/classes/RegistrySlots.h"
#include "script/values/ValueTypes.h"
#include "script/values/ValueTypesInternal.h"

namespace {

// Calls the function of `slot` with the numbers in args; the call's status.
int callHook(lua_State* L, int slot, const float* args, int nargs) {
    int top = lua_gettop(L);
    const char* name = valuetypes::slotFunctionName(slot);
    int status = 0;
    tolua_pushtraceback(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot);
    if (!valuetypes::isLoaded(L, -1)) {
        android::logPrint(android::LOG_ERROR, classrt::kLogTag,
                          "%s is not loaded: call opentolualibs once the frame functions are defined", name);
        status = LUA_ERRRUN;
    } else {
        for (int i = 0; i < nargs; ++i) lua_pushnumber(L, args[i]);
        status = lua_pcall(L, nargs, 0, top + 1);
        if (status != 0) {
            const char* text = lua_tostring(L, -1);
            android::logPrint(android::LOG_ERROR, classrt::kLogTag, "%s: %s", name,
                              text ? text : "(error object is not a string)");
        }
    }
    lua_settop(L, top);
    return status;
}

}  // namespace

int tolua_update(lua_State* L, float deltaTime, float unscaledDeltaTime) {
    const float args[] = {deltaTime, unscaledDeltaTime};
    return callHook(L, tolua_slot::kUpdate, args, 2);
}

int tolua_lateupdate(lua_State* L) { return callHook(L, tolua_slot::kLateUpdate, nullptr, 0); }

int tolua_fixedupdate(lua_State* L, float fixedDeltaTime) {
    return callHook(L, tolua_slot::kFixedUpdate, &fixedDeltaTime, 1);
}
