#pragma once
// The scene's lightmap settings: the lightmaps mode and the system's shadow-mask switch and
// the two lightmap colour vectors handed to shaders (the vectors reach them at the next
// lightmap rebuild, which comes with the system's lighting). Main thread only.
#include "platform/runtime/math/Vector.h"

namespace rt {

class LightmapSettings {
public:
    void Reset() { *this = LightmapSettings(); }

    int m_LightmapsMode = 1;  // dual lightmaps
    int m_BakedColorSpace = 0;
    bool m_UseDualLightmapsInForward = false;
    bool m_UseShadowmask = false;
    Vector4f m_LightMapScale;
    Vector4f m_LightMapAdd;
};

LightmapSettings& GetLightmapSettings();

}  // namespace rt
