#pragma once
// The runtime's real-time shadow map of one light, drawn into a temporary render texture: the
// map's size by light type and screen, the cascaded set-up of a directional light seen by a
// perspective camera, the orthographic fit of a directional light over what its shadow falls
// on (near 0.1 P, far 2.2 P + 5 but at least 20, P half the depth of that volume along the
// light), the casters (the enabled, visible renderers that cast shadows, on active objects),
// each drawn with the depth program "Hidden/Shadow-Caster", and the shadow matrix from the
// world into the map (x, y and depth from 0 to 1).
//
// The system's rules come in through ShadowMapRules (the bound on the size, whether the
// cascaded set-up may run, what a directional fit hands to shaders) and through the camera's
// culling parameter that leaves lightmapped renderers out of the casters. Main thread only.
#include <vector>

#include "platform/runtime/math/AABB.h"
#include "platform/runtime/math/Matrix4x4f.h"

namespace rt {

class Camera;
class Light;
class RenderTexture;

// What a camera's culling set-up gives the shadow-caster culling.
struct ShadowCullingParameters {
    bool excludeLightmappedCasters = false;
};
// The system's rule for the parameter; without one it is off.
typedef bool (*LightmappedCasterRule)(const Camera& camera);
void SetLightmappedCasterRule(LightmappedCasterRule rule);
ShadowCullingParameters PrepareShadowCullingParameters(const Camera& camera);

struct ShadowMapRules {
    int (*boundSize)(int size) = nullptr;                            // the size after the runtime's rule
    bool (*cascadesAllowed)() = nullptr;                             // null: always
    void (*directionalFitted)(float nearPlane, float farPlane) = nullptr;  // after a directional fit
};
void SetShadowMapRules(const ShadowMapRules& rules);

// A light and the bounds of what its shadow falls on.
struct ShadowedLight {
    const Light* light = nullptr;
    AABB bounds;
};

struct ShadowMap {
    RenderTexture* texture = nullptr;  // a temporary: ReleaseTemporary when done
    Matrix4x4f shadowMatrix;
    int width = 0, height = 0;
    int cascadeCount = 1;
    float nearPlane = 0.0f, farPlane = 0.0f;
    std::vector<int> casters;  // instance ids of the renderers drawn into the map
};

// The runtime's own size: a directional light the power of two at or above the screen's
// larger side, from 256 to 4096; a spot light half of that; a point light a quarter (at least
// 128).
int ComputeShadowMapSize(int lightType, int screenWidth, int screenHeight);
// The light's shadow map as the camera needs it; false (logged) when there is no light or no
// texture. The device is left drawing into the map: the caller sets its own target again.
bool RenderShadowMap(const Camera& camera, const ShadowedLight& shadowed, const ShadowCullingParameters& culling,
                     ShadowMap* out);

// The per-light shadow keyword set-up (light type, shadow kind, two flags), written as the
// system has it: the first flag switches "LIGHTMAP_SHADOW_MIXING" on; nothing else changes.
void SetupLightShadowKeywords(int lightType, int shadowKind, bool shadowMixing, bool screenSpace);

}  // namespace rt
