// ZVNEngine.Light: type, colour, intensity and shadows. A nil receiver raises the "ferror"
// text, as a receiver of another type does.
#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxRenderTypes.h"
#include "platform/runtime/scene/Light.h"

namespace {
using rt::Light;
using tbx::method;
using zvb::property;

const zvb::Member kLightMembers[] = {
    property("type", "Light_Get_USER_PropType", method<&Light::GetType>),
    property("color", "Light_USER_INTERNAL_get_color", method<&Light::GetColor>, "Light_USER_INTERNAL_set_color",
             method<&Light::SetColor>),
    property("intensity", "Light_Get_USER_PropIntensity", method<&Light::GetIntensity>,
             "Light_Set_USER_PropIntensity", method<&Light::SetIntensity>),
    property("shadows", "Light_Get_USER_PropShadows", method<&Light::GetShadows>, "Light_Set_USER_PropShadows",
             method<&Light::SetShadows>),
};
}  // namespace

int lua_register_zvn_Light(lua_State* L) {
    tbx_registerClass(L, "Light", "ZVNEngine.Light", "ZVNEngine.Behaviour", rt::kClassLight, nullptr, kLightMembers);
    return 1;
}
