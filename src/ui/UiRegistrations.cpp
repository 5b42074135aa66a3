#include "ui/UiRegistrations.h"

#include "script/state/LuaRegistrationSteps.h"

void installUiRegistrations() {
    addLuaRegistration(kLuaStepUiLayerExtension, "register_all_uiLayer_extension", register_all_uiLayer_extension);
    addLuaRegistration(kLuaStepUiLayerExtensionManual, "register_all_uiLayer_extension_manual",
                       register_all_uiLayer_extension_manual);
}
