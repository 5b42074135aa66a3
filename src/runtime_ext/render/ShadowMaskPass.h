#pragma once
// The shadow-mask step at the start of the forward loop's lightmapped pass: lightmapped
// objects still receive the main directional light's real-time shadow when the lightmap
// settings' shadow mask is on. In order:
// 1. the shadow-mask keywords (ShadowMapRules.h);
// 2. with a main light that has shadows and the shadow mask on: the camera's screen-space
//    shadow texture when the device supports screen-space shadows and one was handed in
//    (no map rendered, no matrix); otherwise the light's own map, rendered over the pass's
//    bounds enlarged by 0.01 on every side. With a map at hand the camera's set-up is restored,
//    the map is bound (with the rendered map's matrix) and the per-light shadow keyword set-up
//    switches "LIGHTMAP_SHADOW_MIXING" on;
// 3. otherwise the runtime's own rule: the screen-space texture only where the device supports
//    screen-space shadows;
// 4. "LIGHTMAP_ON" on, "LIGHTMAP_OFF" off; the caller then draws the lightmapped objects.
// Main thread only.
#include "platform/runtime/scene/RenderManager.h"
#include "platform/runtime/shadows/ShadowMaps.h"

namespace rt {
class RenderTexture;
}

struct ShadowMaskStepResult {
    rt::RenderTexture* boundMap = nullptr;     // the map bound for the pass, null for none
    rt::RenderTexture* renderedMap = nullptr;  // the map this step rendered: release it after the pass
    rt::RenderTexture* screenSpaceShadows = nullptr;  // step 3: the texture the runtime's pass uses
    rt::ShadowMap rendered;                    // what the rendering gave (size, matrix, casters)
};

ShadowMaskStepResult RunShadowMaskStep(const rt::LightmappedPass& pass);

// The hook of the runtime's lightmapped pass: the step, its rendered map to be released.
rt::RenderTexture* ShadowMaskPassHook(const rt::LightmappedPass& pass);
