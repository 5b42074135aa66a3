/*
 * Passes the lightmap scale and add vectors to shaders after a rebuild, and resets the settings on
 * a clear. The zero scale written by the clear fails the usability test, so a rebuild that brings
 * no new scale uploads nothing.
 */
#include "runtime_ext/settings/LightmapShaderVectors.h"

#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/settings/LightmapSettings.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"

bool LightMapScaleIsUsable(const rt::Vector4f& scale) {
    const double limit = 0.1;
    return scale.x > limit && scale.y > limit && scale.z >= limit;
}

void OnLightmapsRebuilt(rt::LightmapSettings& settings) {
    if (!LightMapScaleIsUsable(settings.m_LightMapScale)) return;
    rt::GfxDevice& device = rt::GetGfxDevice();
    device.SetBuiltinVectorParam(rt::kShaderVecLightMapScale, settings.m_LightMapScale);
    device.SetBuiltinVectorParam(rt::kShaderVecLightMapAdd, settings.m_LightMapAdd);
}

void OnLightmapsCleared(rt::LightmapSettings& settings) {
    settings.m_UseShadowmask = false;
    settings.m_LightMapScale = rt::Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}
