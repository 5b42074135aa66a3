/*
 * Answers two yes-or-no questions for the runtime from the quality and lightmap settings, read
 * afresh at each call.
 */
#include "runtime_ext/settings/QualitySwitches.h"

#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/settings/LightmapSettings.h"
#include "platform/runtime/settings/QualitySettings.h"

bool UseProgramBinaryCacheFor(const std::string& vertexText) {
    // The text is searched only when the switch is off. Any substring counts, so a longer
    // identifier containing the word matches too.
    return rt::GetQualitySettings().m_BinShaderCache || vertexText.find("TANGENT") == std::string::npos;
}

bool ExcludeLightmappedShadowCasters(const rt::Camera& camera) {
    const rt::LightmapSettings& lightmaps = rt::GetLightmapSettings();
    const bool dualInForward = lightmaps.m_LightmapsMode == rt::kLightmapsModeDual && lightmaps.m_UseDualLightmapsInForward;
    if (camera.GetActualRenderingPath() != rt::kRenderingPathForward || dualInForward) return false;
    return !rt::GetQualitySettings().m_LightmappedShadow;
}
