// The global tables QualitySettings, RenderSettings and LightmapSettings: the system's render
// switches as static functions (the value is argument 1) and the two lightmap vectors as
// static properties. A value of the wrong kind makes a member do nothing and give nothing,
// quietly; only SetAfterPostGrab raises its "ferror".
#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "platform/runtime/settings/LightmapSettings.h"
#include "platform/runtime/settings/QualitySettings.h"
#include "platform/runtime/settings/RenderSettings.h"

namespace {

bool isNumber(lua_State* L, int lo) { return lua_type(L, lo) == LUA_TNUMBER; }
bool isBoolean(lua_State* L, int lo) { return lua_type(L, lo) == LUA_TBOOLEAN; }
int toInt(lua_State* L, int lo) { return static_cast<int>(lua_tonumber(L, lo)); }  // truncates toward zero

// A vector table at lo (x, y, z, w); false, quietly, for anything else.
bool readVector4(lua_State* L, int lo, rt::Vector4f* out) {
    return lo > 0 && lua_istable(L, lo) && luaval_to_Vector4f(L, lo, out);
}

rt::QualitySettings& quality() { return rt::GetQualitySettings(); }
rt::RenderSettings& render() { return rt::GetRenderSettings(); }

}  // namespace

// A switch kept in a field of the settings: the getter gives it as a boolean; the setter
// takes a boolean and does nothing with anything else.
#define TBX_SWITCH_GET(Name, settings, field) \
    TBX_BINDING(Name) {                       \
        lua_pushboolean(L, settings().field); \
        return 1;                             \
    }
#define TBX_SWITCH_SET(Name, settings, field)                             \
    TBX_BINDING(Name) {                                                   \
        if (isBoolean(L, 1)) settings().field = lua_toboolean(L, 1) != 0; \
        return 0;                                                         \
    }

// ---- QualitySettings ------------------------------------------------------------------

TBX_BINDING(QualitySettings_SetAntiAliasing) {
    if (isNumber(L, 1)) quality().SetAntiAliasing(toInt(L, 1));
    return 0;
}

TBX_BINDING(QualitySettings_SetAnisotropicTextures) {
    if (isNumber(L, 1)) quality().SetAnisotropicTextures(toInt(L, 1));
    return 0;
}

// Kept between 0.2 and 1.0, both included; a value outside changes nothing.
TBX_BINDING(QualitySettings_SetBufferScaleFactor) {
    if (!isNumber(L, 1)) return 0;
    const double v = lua_tonumber(L, 1);
    if (v >= 0.2 && v <= 1.0) quality().m_BufferScaleFactor = static_cast<float>(v);
    return 0;
}

TBX_BINDING(QualitySettings_Get_USER_PropBufferScaleFactor) {
    lua_pushnumber(L, quality().m_BufferScaleFactor);
    return 1;
}

TBX_SWITCH_SET(QualitySettings_SetBinShaderChache, quality, m_BinShaderCache)

// A number, 1 or 0, not a boolean.
TBX_BINDING(QualitySettings_UseDepthRT) {
    lua_pushnumber(L, quality().m_UseDepthRT ? 1 : 0);
    return 1;
}

// (flag [, scale]): a scale that is no number sets 1.0; the flag is stored last.
TBX_BINDING(QualitySettings_SetDepthRT) {
    if (!isBoolean(L, 1)) return 0;
    if (lua_gettop(L) >= 2) quality().m_DepthRTScale = isNumber(L, 2) ? static_cast<float>(lua_tonumber(L, 2)) : 1.0f;
    quality().m_UseDepthRT = lua_toboolean(L, 1) != 0;
    return 0;
}

TBX_SWITCH_GET(QualitySettings_GetAfterPostGrab, quality, m_AfterPostGrab)

TBX_BINDING(QualitySettings_SetAfterPostGrab) {
    quality().m_AfterPostGrab = tbx_checkboolean(L, 1, fn);
    return 0;
}

TBX_SWITCH_GET(QualitySettings_GetShaderSkin, quality, m_ShaderSkin)
TBX_SWITCH_SET(QualitySettings_SetShaderSkin, quality, m_ShaderSkin)

TBX_BINDING(QualitySettings_GetShadowDistance) {
    lua_pushnumber(L, quality().GetCurrent().shadowDistance);
    return 1;
}

TBX_BINDING(QualitySettings_Set_USER_PropShadowDistance) {
    if (isNumber(L, 1)) quality().SetShadowDistance(static_cast<float>(toInt(L, 1)));
    return 0;
}

TBX_BINDING(QualitySettings_GetShadow) {
    lua_pushinteger(L, quality().GetCurrent().shadows);
    return 1;
}

// The shadows of the current level only.
TBX_BINDING(QualitySettings_Set_USER_PropShadow) {
    if (isNumber(L, 1)) quality().GetCurrent().shadows = toInt(L, 1);
    return 0;
}

TBX_BINDING(QualitySettings_GetShadowResolution) {
    lua_pushinteger(L, quality().m_ShadowResolution);
    return 1;
}

TBX_BINDING(QualitySettings_Set_USER_SetShadowResolution) {
    if (isNumber(L, 1)) quality().SetShadowResolution(toInt(L, 1));
    return 0;
}

TBX_SWITCH_GET(QualitySettings_GetLightmappedShadow, quality, m_LightmappedShadow)
TBX_SWITCH_SET(QualitySettings_Set_USER_SetLightmappedShadow, quality, m_LightmappedShadow)

// ---- RenderSettings -------------------------------------------------------------------

TBX_SWITCH_GET(RenderSettings_GetDOF, render, m_DOF)
TBX_SWITCH_SET(RenderSettings_SetDOF, render, m_DOF)

TBX_BINDING(RenderSettings_GetDoFParams) {
    tbx_pushvector4(L, render().m_DoFParams);
    return 1;
}

TBX_BINDING(RenderSettings_SetDoFParams) {
    rt::Vector4f v;
    if (readVector4(L, 1, &v)) render().m_DoFParams = v;
    return 0;
}

TBX_SWITCH_GET(RenderSettings_GetFog, render, m_Fog)

// Through the fog setter, which runs the render settings update.
TBX_BINDING(RenderSettings_SetFog) {
    if (isBoolean(L, 1)) render().SetFogEnabled(lua_toboolean(L, 1) != 0);
    return 0;
}

TBX_SWITCH_GET(RenderSettings_GetBlur, render, m_Blur)
TBX_SWITCH_SET(RenderSettings_SetBlur, render, m_Blur)
TBX_SWITCH_SET(RenderSettings_SetUIGrab, render, m_UIGrab)

#undef TBX_SWITCH_GET
#undef TBX_SWITCH_SET

// ---- LightmapSettings -----------------------------------------------------------------
// Static properties: the getter is called without arguments, the setter with the value last.

#define TBX_LIGHTMAP_VECTOR(Prop, field)                                            \
    TBX_BINDING(LightmapSettings_Get_USER_Prop##Prop) {                             \
        tbx_pushvector4(L, rt::GetLightmapSettings().field);                        \
        return 1;                                                                   \
    }                                                                               \
    TBX_BINDING(LightmapSettings_Set_USER_Prop##Prop) {                             \
        rt::Vector4f v;                                                             \
        if (readVector4(L, lua_gettop(L), &v)) rt::GetLightmapSettings().field = v; \
        return 0;                                                                   \
    }

TBX_LIGHTMAP_VECTOR(LightMapScale, m_LightMapScale)
TBX_LIGHTMAP_VECTOR(LightMapAdd, m_LightMapAdd)

#undef TBX_LIGHTMAP_VECTOR

namespace {
const TbxMember kQualitySettingsMembers[] = {
    TBX_FUNCTION("setAntiAliasing", QualitySettings_SetAntiAliasing),
    TBX_FUNCTION("SetAnisotropicTextures", QualitySettings_SetAnisotropicTextures),
    TBX_FUNCTION("SetBufferScaleFactor", QualitySettings_SetBufferScaleFactor),
    TBX_FUNCTION("GetBufferScaleFactor", QualitySettings_Get_USER_PropBufferScaleFactor),
    TBX_FUNCTION("SetBinShaderChache", QualitySettings_SetBinShaderChache),
    TBX_FUNCTION("UseDepthRT", QualitySettings_UseDepthRT),
    TBX_FUNCTION("SetDepthRT", QualitySettings_SetDepthRT),
    TBX_FUNCTION("GetAfterPostGrab", QualitySettings_GetAfterPostGrab),
    TBX_FUNCTION("SetAfterPostGrab", QualitySettings_SetAfterPostGrab),
    TBX_FUNCTION("GetShaderSkin", QualitySettings_GetShaderSkin),
    TBX_FUNCTION("SetShaderSkin", QualitySettings_SetShaderSkin),
    TBX_FUNCTION("GetShadowDistance", QualitySettings_GetShadowDistance),
    TBX_FUNCTION("SetShadowDistance", QualitySettings_Set_USER_PropShadowDistance),
    TBX_FUNCTION("GetShadow", QualitySettings_GetShadow),
    TBX_FUNCTION("SetShadow", QualitySettings_Set_USER_PropShadow),
    TBX_FUNCTION("GetShadowResolution", QualitySettings_GetShadowResolution),
    TBX_FUNCTION("SetShadowResolution", QualitySettings_Set_USER_SetShadowResolution),
    TBX_FUNCTION("GetLightmappedShadow", QualitySettings_GetLightmappedShadow),
    TBX_FUNCTION("SetLightmappedShadow", QualitySettings_Set_USER_SetLightmappedShadow),
};

const TbxMember kRenderSettingsMembers[] = {
    TBX_FUNCTION("GetDOF", RenderSettings_GetDOF),         TBX_FUNCTION("SetDOF", RenderSettings_SetDOF),
    TBX_FUNCTION("GetDoFParams", RenderSettings_GetDoFParams), TBX_FUNCTION("SetDoFParams", RenderSettings_SetDoFParams),
    TBX_FUNCTION("GetFog", RenderSettings_GetFog),         TBX_FUNCTION("SetFog", RenderSettings_SetFog),
    TBX_FUNCTION("GetBlur", RenderSettings_GetBlur),       TBX_FUNCTION("SetBlur", RenderSettings_SetBlur),
    TBX_FUNCTION("SetUIGrab", RenderSettings_SetUIGrab),
};

const TbxMember kLightmapSettingsMembers[] = {
    TBX_PROPERTY("lightMapScale", LightmapSettings_Get_USER_PropLightMapScale,
                 LightmapSettings_Set_USER_PropLightMapScale),
    TBX_PROPERTY("lightMapAdd", LightmapSettings_Get_USER_PropLightMapAdd, LightmapSettings_Set_USER_PropLightMapAdd),
};
}  // namespace

int lua_register_zvn_QualitySettings(lua_State* L) {
    tbx_registerClass(L, "QualitySettings", "QualitySettings", "", -1, nullptr, kQualitySettingsMembers);
    return 1;
}

int lua_register_zvn_RenderSettings(lua_State* L) {
    tbx_registerClass(L, "RenderSettings", "RenderSettings", "", -1, nullptr, kRenderSettingsMembers);
    return 1;
}

int lua_register_zvn_LightmapSettings(lua_State* L) {
    tbx_registerClass(L, "LightmapSettings", "LightmapSettings", "", -1, nullptr, kLightmapSettingsMembers);
    return 1;
}
