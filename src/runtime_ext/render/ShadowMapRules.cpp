/*
 * Decides the size, the cascades and the shader inputs of real-time shadow maps, and sets the
 * shadow-mask keywords. The functions that take plain numbers hold the rules, and the hook
 * variants at the end feed them the current quality settings. Binding and the cascade hook share
 * one level test, so the shader inputs match the permitted set-up as long as the level does not
 * change between the two.
 */
#include "runtime_ext/render/ShadowMapRules.h"

#include <algorithm>

#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/ShaderGlobals.h"
#include "platform/runtime/gfx/ShaderKeywords.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/settings/LightmapSettings.h"
#include "platform/runtime/settings/QualitySettings.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"

// The lower bound is applied last and wins: size 4096 with resolution 2048 gives 2048, but with
// resolution 512 it gives 1024.
int BoundShadowMapSize(int size, int resolution) { return std::max(1024, std::min(size, resolution)); }

bool UseCascadedShadows(int qualityIndex) { return qualityIndex > 4; }

rt::Vector4f ComputeShadowProjectionParams(float nearPlane, float farPlane) {
    return rt::Vector4f(0.0f, nearPlane, farPlane, 0.0f);
}

// The centre stays put and a flat box gains thickness: an extent of 0 becomes 0.01.
rt::AABB EnlargeShadowBounds(const rt::AABB& bounds) {
    const float d = 0.01f;
    return rt::AABB(bounds.center, bounds.extent + rt::Vector3f(d, d, d));
}

void BindShadowMap(const rt::Texture& shadowMap, const rt::Matrix4x4f* shadowMatrix) {
    rt::GfxDevice& device = rt::GetGfxDevice();
    if (UseCascadedShadows(rt::GetQualitySettings().GetCurrentIndex())) {
        static const int mapTexture = rt::PropertyToID("_ShadowMapTexture");
        if (shadowMatrix) device.SetBuiltinMatrixParam(rt::kShaderMatWorld2Shadow, *shadowMatrix);
        rt::GetGlobalShaderProperties().AddTexture(mapTexture, shadowMap.GetDimension(), shadowMap.GetTextureID());
    } else {
        if (shadowMatrix) device.SetBuiltinMatrixParam(rt::kShaderMatShadowMatrix, *shadowMatrix);
        device.SetBuiltinTextureParam(rt::kShaderTexShadowMap, shadowMap.GetTextureID(), shadowMap.GetWidth(),
                                      shadowMap.GetHeight());
    }
}

// The keywords are global, so each branch also switches the other one off; otherwise the previous
// call's keyword would stay on beside the new one.
void SetupShadowMaskKeywords() {
    if (rt::GetLightmapSettings().m_UseShadowmask) {
        rt::EnableGlobalShaderKeyword("SHADOWS_SHADOWMASK");
        rt::DisableGlobalShaderKeyword("SHADOWS_OFF");
    } else {
        rt::EnableGlobalShaderKeyword("SHADOWS_OFF");
        rt::DisableGlobalShaderKeyword("SHADOWS_SHADOWMASK");
    }
    // Off in both cases. RunShadowMaskStep sets the light's own keywords after this call, and the
    // reverse order would undo them.
    rt::DisableGlobalShaderKeyword("LIGHTMAP_SHADOW_MIXING");
}

int BoundShadowMapSizeHook(int size) { return BoundShadowMapSize(size, rt::GetQualitySettings().m_ShadowResolution); }

bool CascadesAllowedHook() { return UseCascadedShadows(rt::GetQualitySettings().GetCurrentIndex()); }

void WriteShadowProjectionParams(float nearPlane, float farPlane) {
    static const int params = rt::PropertyToID("_ShadowProjectionParams");
    rt::GetGlobalShaderProperties().AddVector(params, ComputeShadowProjectionParams(nearPlane, farPlane));
}
