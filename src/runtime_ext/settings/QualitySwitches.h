#pragma once
// Where the system's quality switches act inside the runtime's own operations:
// - GLSL program creation: with m_BinShaderCache off, a program whose vertex text contains
//   "TANGENT" (case-sensitive) stays out of the program-binary cache (no lookup, no store);
// - a camera's culling set-up: in the forward path, unless the lightmap settings use dual
//   lightmaps in forward (dual mode and m_UseDualLightmapsInForward), lightmapped renderers
//   are left out of the shadow casters when m_LightmappedShadow is off; never otherwise.
// Main thread only.
#include <string>

namespace rt {
class Camera;
}

bool UseProgramBinaryCacheFor(const std::string& vertexText);
bool ExcludeLightmappedShadowCasters(const rt::Camera& camera);
