#include "runtime_ext/RuntimeExtensions.h"

#include "bindings/BindingsRegistrations.h"
#include "bindings/tbx/TbxHierarchySpeed.h"
#include "runtime_ext/components/ActionBehaviour.h"
#include "runtime_ext/components/ComponentBindings.h"
#include "runtime_ext/components/SystemClasses.h"
#include "runtime_ext/physics/PhysicsBindings.h"
#include "runtime_ext/physics/PhysicsModule.h"
#include "runtime_ext/render/RenderFeatures.h"
#include "script/state/LuaRegistrationSteps.h"

namespace {

// The show delay of every timed show of the hierarchy: 1 / speed.
void actionSpeed(rt::Component* component, float speed) {
    static_cast<ActionBehaviour*>(component)->SetTimeScale(1.0f / speed);
}

}  // namespace

void installRuntimeExtensions() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    rt::SetExtensionClassRegistrations(kSystemClassRegistrations, 13);
    RegisterModule_Physics();
    // The members go onto the module's classes: the module's registration comes first.
    installBindingsRegistrations();
    addLuaRegistration(kLuaStepTbx, "runtime_ext components", lua_register_runtime_ext_members);
    addLuaRegistration(kLuaStepTbx, "runtime_ext physics", lua_register_runtime_ext_physics_members);
    tbx_setHierarchySpeedHandler(ActionBehaviour::kClassID, actionSpeed);
    installRenderFeatures();
}
