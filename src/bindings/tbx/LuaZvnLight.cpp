// ZVNEngine.Light: type, colour, intensity and shadows. A nil receiver raises the "ferror"
// text, as a receiver of another type does.
#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxRenderTypes.h"
#include "platform/runtime/scene/Light.h"

namespace {
rt::Light* self(lua_State* L, const char* fn) { return tbx_self<rt::Light>(L, fn); }
}  // namespace

TBX_BINDING(Light_Get_USER_PropType) {
    lua_pushinteger(L, self(L, fn)->GetType());
    return 1;
}

TBX_BINDING(Light_USER_INTERNAL_get_color) {
    tolua_pushColor(L, self(L, fn)->GetColor());
    return 1;
}

TBX_BINDING(Light_USER_INTERNAL_set_color) {
    rt::Light* light = self(L, fn);
    light->SetColor(tbx_checkcolor(L, 2, fn));
    return 0;
}

TBX_BINDING(Light_Get_USER_PropIntensity) {
    lua_pushnumber(L, self(L, fn)->GetIntensity());
    return 1;
}

TBX_BINDING(Light_Set_USER_PropIntensity) {
    rt::Light* light = self(L, fn);
    light->SetIntensity(tbx_checkfloat(L, 2, fn));
    return 0;
}

TBX_BINDING(Light_Get_USER_PropShadows) {
    lua_pushinteger(L, self(L, fn)->GetShadows());
    return 1;
}

TBX_BINDING(Light_Set_USER_PropShadows) {
    rt::Light* light = self(L, fn);
    light->SetShadows(tbx_checkint(L, 2, fn));
    return 0;
}

namespace {
const TbxMember kLightMembers[] = {
    TBX_PROPERTY("type", Light_Get_USER_PropType, nullptr),
    TBX_PROPERTY("color", Light_USER_INTERNAL_get_color, Light_USER_INTERNAL_set_color),
    TBX_PROPERTY("intensity", Light_Get_USER_PropIntensity, Light_Set_USER_PropIntensity),
    TBX_PROPERTY("shadows", Light_Get_USER_PropShadows, Light_Set_USER_PropShadows),
};
}  // namespace

int lua_register_zvn_Light(lua_State* L) {
    tbx_registerClass(L, "Light", "ZVNEngine.Light", "ZVNEngine.Behaviour", rt::kClassLight, nullptr, kLightMembers);
    return 1;
}
