#pragma once
// The system's end of the runtime's lightmap rebuild and start of its clear: the two lightmap
// colour vectors reach shaders ("LightMapScale", "LightMapAdd") only at a rebuild whose scale
// passes x > 0.1, y > 0.1 and z >= 0.1 (each against the double 0.1, so a stored 0.1f passes);
// otherwise both rows keep their values. Clearing the lightmaps switches the shadow mask off
// and zeroes the scale first. Main thread only.
#include "platform/runtime/math/Vector.h"

namespace rt {
class LightmapSettings;
}

bool LightMapScaleIsUsable(const rt::Vector4f& scale);
void OnLightmapsRebuilt(rt::LightmapSettings& settings);
void OnLightmapsCleared(rt::LightmapSettings& settings);
