/*
 * Gives lightmapped objects the main light's real-time shadow by choosing or rendering a map,
 * binding it and setting the keywords for the draws that follow. The result keeps a map that was
 * only bound apart from one rendered here, because the hook returns just the latter for release.
 */
#include "runtime_ext/render/ShadowMaskPass.h"

#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/ShaderKeywords.h"
#include "platform/runtime/scene/Light.h"
#include "platform/runtime/settings/LightmapSettings.h"
#include "runtime_ext/render/ShadowMapRules.h"

ShadowMaskStepResult RunShadowMaskStep(const rt::LightmappedPass& pass) {
    ShadowMaskStepResult result;
    SetupShadowMaskKeywords();
    const bool screenSpace = rt::GetGfxDevice().SupportsScreenSpaceShadows();
    // The camera test guards the dereferences below. If all four tests pass but no map is
    // rendered, the else branch is still skipped and all three texture pointers in the result stay
    // null.
    if (pass.mainLight && pass.mainLightHasShadows && rt::GetLightmapSettings().m_UseShadowmask && pass.camera) {
        rt::RenderTexture* map = nullptr;
        const rt::Matrix4x4f* matrix = nullptr;
        if (screenSpace && pass.screenSpaceShadows) {
            map = pass.screenSpaceShadows;
        } else {
            rt::ShadowedLight shadowed;
            shadowed.light = pass.mainLight;
            shadowed.bounds = EnlargeShadowBounds(pass.bounds);
            if (rt::RenderShadowMap(*pass.camera, shadowed, rt::PrepareShadowCullingParameters(*pass.camera),
                                    &result.rendered)) {
                map = result.renderedMap = result.rendered.texture;
                // Points into the local result, so it is used only before the return.
                matrix = &result.rendered.shadowMatrix;
            }
        }
        if (map) {
            // Restored before the bind, so that nothing the callback sets can replace the map and
            // matrix bound next.
            if (pass.restoreCameraSetup) pass.restoreCameraSetup();
            BindShadowMap(*map, matrix);
            rt::SetupLightShadowKeywords(pass.mainLight->GetType(), pass.mainLight->GetShadows(), true, false);
            result.boundMap = map;
        }
    } else if (screenSpace) {
        result.screenSpaceShadows = pass.screenSpaceShadows;
    }
    rt::EnableGlobalShaderKeyword("LIGHTMAP_ON");
    rt::DisableGlobalShaderKeyword("LIGHTMAP_OFF");
    return result;
}

rt::RenderTexture* ShadowMaskPassHook(const rt::LightmappedPass& pass) { return RunShadowMaskStep(pass).renderedMap; }
