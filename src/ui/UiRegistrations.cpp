/*
 * Connects the UI controls to the host. The two script registrations join the Lua set-up's steps
 * under their own step constants, and the two managers' release functions are handed over for
 * application end; none of them is called directly here.
 */
#include "ui/UiRegistrations.h"

#include "host/app/UiAppHost.h"
#include "script/state/LuaRegistrationSteps.h"
#include "ui/layout/UiControlFactoryManager.h"
#include "ui/properties/UiControlPropertyManager.h"

void installUiRegistrations() {
    addLuaRegistration(kLuaStepUiLayerExtension, "register_all_uiLayer_extension", register_all_uiLayer_extension);
    addLuaRegistration(kLuaStepUiLayerExtensionManual, "register_all_uiLayer_extension_manual",
                       register_all_uiLayer_extension_manual);
    // Released at application end in this order, after the radio-button manager.
    host::addUiSingletonRelease("UiControlFactoryManager", UiControlFactoryManager::releaseInstance);
    host::addUiSingletonRelease("UiControlPropertyManager", UiControlPropertyManager::releaseInstance);
}
