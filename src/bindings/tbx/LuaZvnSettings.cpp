// The global tables QualitySettings, RenderSettings and LightmapSettings: the system's render
// switches as static functions (the value is argument 1) and the two lightmap vectors as
// static properties. A value of the wrong kind makes a member do nothing and give nothing,
// quietly; only SetAfterPostGrab raises its "ferror".
#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "platform/runtime/settings/LightmapSettings.h"
#include "platform/runtime/settings/QualitySettings.h"
#include "platform/runtime/settings/RenderSettings.h"

namespace {

using rt::QualitySettings;
using rt::RenderSettings;
using tbx::function;
using tbx::quiet;
using zvb::property;

// M is a pointer to a member, so one alias serves fields of different types:
// Quality<&QualitySettings::m_ShaderSkin>::get and ::set become plain functions that the member
// tables can bind. A field whose change has to run further code needs a function of its own
// instead, as setFog shows.
template <auto M>
using Quality = zvb::StaticField<&rt::GetQualitySettings, M>;
// The same for the render settings object.
template <auto M>
using Render = zvb::StaticField<&rt::GetRenderSettings, M>;
// The same for the lightmap settings object.
template <auto M>
using Lightmap = zvb::StaticField<&rt::GetLightmapSettings, M>;

// Returns a reference, so the functions below change the live settings and not a copy.
QualitySettings& quality() { return rt::GetQualitySettings(); }

// ---- QualitySettings ------------------------------------------------------------------

void setAntiAliasing(int samples) { quality().SetAntiAliasing(samples); }
// No range is checked here; the number goes to the runtime's setter as given.
void setAnisotropicTextures(int mode) { quality().SetAnisotropicTextures(mode); }
// Kept between 0.2 and 1.0, both included; a value outside changes nothing.
void setBufferScaleFactor(double v) {
    // Tested as a double, before the value is narrowed to float. 0.75 is stored, while 0.1 and 1.5
    // leave the old factor in place, and so does NaN, which fails both comparisons.
    if (v >= 0.2 && v <= 1.0) quality().m_BufferScaleFactor = static_cast<float>(v);
}
// A number, 1 or 0, not a boolean.
int useDepthRT() { return quality().m_UseDepthRT ? 1 : 0; }

// (flag [, scale]): a scale that is no number sets 1.0; the flag is stored last.
int setDepthRT(lua_State* L, const char*) {
    // Only a real boolean is accepted: for nil or the number 1 the function returns before either
    // field is touched, even if a good scale follows.
    if (lua_type(L, 1) != LUA_TBOOLEAN) return 0;
    // The argument count decides whether the scale changes at all. (true) keeps the stored scale
    // and (true, 0.5) sets 0.5. (true, nil) and (true, "0.5") both set 1.0, because an explicit
    // nil counts as an argument and a string is not converted.
    if (lua_gettop(L) >= 2)
        quality().m_DepthRTScale = lua_type(L, 2) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(L, 2)) : 1.0f;
    quality().m_UseDepthRT = lua_toboolean(L, 1) != 0;
    return 0;
}

// Reads the current level's entry, while the setter below goes through the runtime's own function.
float shadowDistance() { return quality().GetCurrent().shadowDistance; }
// Scripts set the distance as an integer but read it back as a float.
void setShadowDistance(int distance) { quality().SetShadowDistance(static_cast<float>(distance)); }
// Pairs with setShadow: both use the current level's entry, so a value set under one level is not
// what this returns once another is current.
int shadow() { return quality().GetCurrent().shadows; }
// The shadows of the current level only.
void setShadow(int shadows) { quality().GetCurrent().shadows = shadows; }
// The setter goes through the runtime's function, while GetShadowResolution in the table below
// reads the field m_ShadowResolution directly.
void setShadowResolution(int resolution) { quality().SetShadowResolution(resolution); }

// ---- RenderSettings -------------------------------------------------------------------

// Through the fog setter, which runs the render settings update.
void setFog(bool fog) { rt::GetRenderSettings().SetFogEnabled(fog); }

// The first string of each row is the key scripts call, so its spelling and case are part of the
// interface: setAntiAliasing begins with a small letter, unlike the others, and SetBinShaderChache
// has to stay as written. The wrapper picks what a wrong argument does: quiet ignores the call,
// function raises. Getters take no argument, so they use function.
const zvb::Member kQualitySettingsMembers[] = {
    {"setAntiAliasing", quiet<&setAntiAliasing>, "QualitySettings_SetAntiAliasing"},
    {"SetAnisotropicTextures", quiet<&setAnisotropicTextures>, "QualitySettings_SetAnisotropicTextures"},
    {"SetBufferScaleFactor", quiet<&setBufferScaleFactor>, "QualitySettings_SetBufferScaleFactor"},
    {"GetBufferScaleFactor", function<&Quality<&QualitySettings::m_BufferScaleFactor>::get>,
     "QualitySettings_Get_USER_PropBufferScaleFactor"},
    {"SetBinShaderChache", quiet<&Quality<&QualitySettings::m_BinShaderCache>::set>,
     "QualitySettings_SetBinShaderChache"},
    {"UseDepthRT", function<&useDepthRT>, "QualitySettings_UseDepthRT"},
    {"SetDepthRT", tbx::body<&setDepthRT>, "QualitySettings_SetDepthRT",
     "function (useDepthRT: boolean [, scale: number]); ZVNEngine quiet"},
    {"GetAfterPostGrab", function<&Quality<&QualitySettings::m_AfterPostGrab>::get>,
     "QualitySettings_GetAfterPostGrab"},
    {"SetAfterPostGrab", function<&Quality<&QualitySettings::m_AfterPostGrab>::set>,
     "QualitySettings_SetAfterPostGrab"},
    {"GetShaderSkin", function<&Quality<&QualitySettings::m_ShaderSkin>::get>, "QualitySettings_GetShaderSkin"},
    {"SetShaderSkin", quiet<&Quality<&QualitySettings::m_ShaderSkin>::set>, "QualitySettings_SetShaderSkin"},
    {"GetShadowDistance", function<&shadowDistance>, "QualitySettings_GetShadowDistance"},
    {"SetShadowDistance", quiet<&setShadowDistance>, "QualitySettings_Set_USER_PropShadowDistance"},
    {"GetShadow", function<&shadow>, "QualitySettings_GetShadow"},
    {"SetShadow", quiet<&setShadow>, "QualitySettings_Set_USER_PropShadow"},
    {"GetShadowResolution", function<&Quality<&QualitySettings::m_ShadowResolution>::get>,
     "QualitySettings_GetShadowResolution"},
    {"SetShadowResolution", quiet<&setShadowResolution>, "QualitySettings_Set_USER_SetShadowResolution"},
    {"GetLightmappedShadow", function<&Quality<&QualitySettings::m_LightmappedShadow>::get>,
     "QualitySettings_GetLightmappedShadow"},
    {"SetLightmappedShadow", quiet<&Quality<&QualitySettings::m_LightmappedShadow>::set>,
     "QualitySettings_Set_USER_SetLightmappedShadow"},
};

// The setters here store straight into their field, except SetFog, which uses setFog so that the
// update runs; binding it to m_Fog like its neighbours would skip that. GetFog can read the field
// directly. SetUIGrab has no getter beside it.
const zvb::Member kRenderSettingsMembers[] = {
    {"GetDOF", function<&Render<&RenderSettings::m_DOF>::get>, "RenderSettings_GetDOF"},
    {"SetDOF", quiet<&Render<&RenderSettings::m_DOF>::set>, "RenderSettings_SetDOF"},
    {"GetDoFParams", function<&Render<&RenderSettings::m_DoFParams>::get>, "RenderSettings_GetDoFParams"},
    {"SetDoFParams", quiet<&Render<&RenderSettings::m_DoFParams>::set>, "RenderSettings_SetDoFParams"},
    {"GetFog", function<&Render<&RenderSettings::m_Fog>::get>, "RenderSettings_GetFog"},
    {"SetFog", quiet<&setFog>, "RenderSettings_SetFog"},
    {"GetBlur", function<&Render<&RenderSettings::m_Blur>::get>, "RenderSettings_GetBlur"},
    {"SetBlur", quiet<&Render<&RenderSettings::m_Blur>::set>, "RenderSettings_SetBlur"},
    {"SetUIGrab", quiet<&Render<&RenderSettings::m_UIGrab>::set>, "RenderSettings_SetUIGrab"},
};

// Static properties: the getter is called without arguments, the setter with the value last.
const zvb::Member kLightmapSettingsMembers[] = {
    property("lightMapScale", "LightmapSettings_Get_USER_PropLightMapScale",
             function<&Lightmap<&rt::LightmapSettings::m_LightMapScale>::get>,
             "LightmapSettings_Set_USER_PropLightMapScale",
             tbx::quietStaticSetter<&Lightmap<&rt::LightmapSettings::m_LightMapScale>::set>),
    property("lightMapAdd", "LightmapSettings_Get_USER_PropLightMapAdd",
             function<&Lightmap<&rt::LightmapSettings::m_LightMapAdd>::get>,
             "LightmapSettings_Set_USER_PropLightMapAdd",
             tbx::quietStaticSetter<&Lightmap<&rt::LightmapSettings::m_LightMapAdd>::set>),
};

}  // namespace

// Registered under a plain name, without the ZVNEngine prefix and without a base. The -1 says that
// no runtime class belongs to the table, and the null collector fits a table with static members
// only, as there are no instances to free.
int lua_register_zvn_QualitySettings(lua_State* L) {
    tbx_registerClass(L, "QualitySettings", "QualitySettings", "", -1, nullptr, kQualitySettingsMembers);
    return 1;
}

// Registered in the same way as QualitySettings: no base, no class id and no collector.
int lua_register_zvn_RenderSettings(lua_State* L) {
    tbx_registerClass(L, "RenderSettings", "RenderSettings", "", -1, nullptr, kRenderSettingsMembers);
    return 1;
}

// Its members are properties, so scripts read and assign them like fields. That is why they use
// quietStaticSetter: quiet would look for the value at argument 1, but here it comes last.
int lua_register_zvn_LightmapSettings(lua_State* L) {
    tbx_registerClass(L, "LightmapSettings", "LightmapSettings", "", -1, nullptr, kLightmapSettingsMembers);
    return 1;
}
