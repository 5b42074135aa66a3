/*
 * Passes the five registration functions on as plain pointers, each with its step constant and its
 * own name as text; no Lua state is handed over here.
 */
#include "bindings/BindingsRegistrations.h"

#include "script/state/LuaRegistrationSteps.h"

void installBindingsRegistrations() {
    addLuaRegistration(kLuaStepUiLayer, "register_all_uiLayer", register_all_uiLayer);
    addLuaRegistration(kLuaStepUi2d, "register_all_ui2d", register_all_ui2d);
    addLuaRegistration(kLuaStepUi2dManual, "register_all_ui2d_manual", register_all_ui2d_manual);
    addLuaRegistration(kLuaStepTbx, "register_all_tbx", register_all_tbx);
    addLuaRegistration(kLuaStepUiLayerManual, "register_all_uiLayer_manual", register_all_uiLayer_manual);
}
