#pragma once
// The atmosphere sky dome's material constants: eleven four-float values computed from the
// render settings' atmosphere, sun, moon and sky-colour fields and set by name on the sky-dome
// material, once per load of the settings (changing the fields later reaches the material at
// the next load). Colours are squared in red, green and blue. Main thread only.
#include <array>

#include "platform/runtime/math/Vector.h"

namespace rt {
class RenderSettings;
}

// The phase function's asymmetry g for the quality input k, its scale l, and the two
// constants -2 g l and (1 + g²) l, with the roundings to single precision the sky shader's
// numbers were made with (k², k³ and g² in single precision, both cube roots in single
// precision, g, r and l rounded to it).
struct PhaseFunctionConstants {
    float g, l;
    float c1, c2;
};
PhaseFunctionConstants ComputePhaseFunctionConstants(float k);

struct SkyDomeConstant {
    const char* name;
    rt::Vector4f value;
};
enum : int { kSkyDomeConstantCount = 11 };
typedef std::array<SkyDomeConstant, kSkyDomeConstantCount> SkyDomeConstants;

// The sun's fixed direction; the moon's is its opposite.
extern const rt::Vector3f kSkyDomeSunDirection;

// The constants in the order they are set.
SkyDomeConstants ComputeSkyDomeConstants(const rt::RenderSettings& settings);
// Sets them on the material m_SkyDomeMaterial names through its colour setter; nothing at all
// when the reference is empty or does not resolve.
void ApplySkyDome(rt::RenderSettings& settings);
