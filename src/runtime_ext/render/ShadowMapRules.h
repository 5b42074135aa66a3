#pragma once
// The system's rules for real-time shadow maps and shadow-mask lighting:
// - cascades: a directional light's cascaded set-up runs only at quality levels above 4;
// - size: max(1024, min(size, m_ShadowResolution)), signed 32-bit;
// - a directional light's fit hands (0, near, far, 0) to shaders as the global vector
//   "_ShadowProjectionParams";
// - binding a map: above quality level 4 the built-in matrix "_World2Shadow" and the global
//   texture "_ShadowMapTexture"; at 0 to 4 the built-in matrix "_ShadowMatrix" and built-in
//   texture row 6. Without a matrix (a screen-space shadow texture, for which none is made)
//   both matrices stay as the runtime's shadow set-up left them;
// - the shadow-mask keywords: "SHADOWS_SHADOWMASK" or "SHADOWS_OFF" by the lightmap settings'
//   m_UseShadowmask, the other one off, and "LIGHTMAP_SHADOW_MIXING" off.
// Main thread only.
#include "platform/runtime/math/AABB.h"
#include "platform/runtime/math/Matrix4x4f.h"
#include "platform/runtime/math/Vector.h"

namespace rt {
class Texture;
}

int BoundShadowMapSize(int size, int resolution);
bool UseCascadedShadows(int qualityIndex);
rt::Vector4f ComputeShadowProjectionParams(float nearPlane, float farPlane);
// The pass's bounds with 0.01 added on every side.
rt::AABB EnlargeShadowBounds(const rt::AABB& bounds);

void BindShadowMap(const rt::Texture& shadowMap, const rt::Matrix4x4f* shadowMatrix);
void SetupShadowMaskKeywords();

// The hooks the runtime's shadow-map rendering calls (with the current settings).
int BoundShadowMapSizeHook(int size);
bool CascadesAllowedHook();
void WriteShadowProjectionParams(float nearPlane, float farPlane);
