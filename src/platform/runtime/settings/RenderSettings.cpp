#include "platform/runtime/settings/RenderSettings.h"

namespace rt {

namespace {
RenderSettingsApplyHook s_apply = nullptr;
}

void SetRenderSettingsApplyHook(RenderSettingsApplyHook hook) { s_apply = hook; }

void RenderSettings::ApplySettings() {
    ++m_ApplyCount;
    if (s_apply) s_apply(*this);
}

void RenderSettings::SetFogEnabled(bool fog) {
    m_Fog = fog;
    ApplySettings();
}

void RenderSettings::SetFogColor(const ColorRGBAf& color) {
    m_FogColor = color;
    ApplySettings();
}

void RenderSettings::SetFogMode(int mode) {
    m_FogMode = mode;
    ApplySettings();
}

void RenderSettings::SetFogDensity(float density) {
    m_FogDensity = density;
    ApplySettings();
}

void RenderSettings::SetLinearFogStart(float start) {
    m_LinearFogStart = start;
    ApplySettings();
}

void RenderSettings::SetLinearFogEnd(float end) {
    m_LinearFogEnd = end;
    ApplySettings();
}

void RenderSettings::SetAmbientLight(const ColorRGBAf& color) {
    m_AmbientLight = color;
    ApplySettings();
}

RenderSettings& GetRenderSettings() {
    static RenderSettings settings;
    return settings;
}

}  // namespace rt
