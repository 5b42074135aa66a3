/*
 * Computes the sky dome's shader constants from the render settings and puts them on its material.
 * ApplySkyDome resolves the material first, then sets the table from ComputeSkyDomeConstants entry
 * by entry; the table takes its scattering pair from ComputePhaseFunctionConstants. Both compute
 * functions only read their input and need no material.
 */
#include "runtime_ext/settings/SkyDomeConstants.h"

#include <cmath>

#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/settings/RenderSettings.h"

// Of unit length: the squares, about 0.065, 0.143 and 0.792, add up to 1.
const rt::Vector3f kSkyDomeSunDirection(0.255204529f, 0.377840906f, 0.89000386f);

namespace {

// The colour's own alpha is ignored, and w carries an unrelated value.
rt::Vector4f squared(const rt::ColorRGBAf& c, float w) { return rt::Vector4f(c.r * c.r, c.g * c.g, c.b * c.b, w); }

}  // namespace

// For k = 0, u is about 1.54, g comes out at about 0, r at 0.75 and l at about 1.21. The input has
// to stay below 1: as k nears 1 so does g, r goes to 0, and l and both constants grow without
// bound.
PhaseFunctionConstants ComputePhaseFunctionConstants(float k) {
    const double kd = k;
    const float k2 = k * k, k3 = k2 * k;
    const double k2d = k2, k4 = k2d * k2d;
    // The sum under the root never drops below about 1.58, so the root is real. With k at 0 or
    // above u is positive too, as both pow calls need.
    const float u = static_cast<float>(5.0 * kd / 9.0 + 125.0 * static_cast<double>(k3) / 729.0 +
                                       std::sqrt(64.0 / 27.0 - 325.0 * k2d / 243.0 + 1250.0 * k4 / 2187.0));
    const float cubeRootInverse = std::pow(u, -0.33333334f), cubeRoot = std::pow(u, 0.33333334f);
    const float g = static_cast<float>(5.0 * kd / 9.0 - (4.0 / 3.0 - 25.0 * k2d / 81.0) * cubeRootInverse + cubeRoot);
    const double g2 = static_cast<double>(g * g);
    const float r = static_cast<float>(3.0 * (1.0 - g2) / (2.0 * (2.0 + g2)));
    const float l = static_cast<float>(std::pow(1.0 / r, 2.0 / 3.0));
    PhaseFunctionConstants out;
    out.g = g;
    out.l = l;
    out.c1 = static_cast<float>(-2.0 * g * l);
    out.c2 = static_cast<float>((1.0 + g2) * l);
    return out;
}

SkyDomeConstants ComputeSkyDomeConstants(const rt::RenderSettings& s) {
    const PhaseFunctionConstants phase = ComputePhaseFunctionConstants(s.m_AtomsphereQuality);
    const rt::Vector3f& sun = kSkyDomeSunDirection;
    // The night colours are a base and a difference, both taken after squaring: horizon 0.4 and
    // zenith 0.6 give 0.16 and 0.20, which add up to the squared zenith. A horizon brighter than
    // the zenith makes the difference negative.
    const rt::ColorRGBAf& zenith = s.m_ZenithColor;
    const rt::ColorRGBAf& horizon = s.m_HorizonColor;
    // Black for a sun or moon that is switched off, with the same w of 2 as the lit colours.
    const rt::Vector4f none(0.0f, 0.0f, 0.0f, 2.0f);
    return SkyDomeConstants{{
        {"SkyDome_DaySkySunColor", s.m_SunLight ? squared(s.m_SunColor, 2.0f) : none},
        {"SkyDome_DaySkySunDirSize", rt::Vector4f(sun.x, sun.y, sun.z, s.m_SunDistance)},
        {"SkyDome_NightSkyColBase", squared(horizon, s.m_SkyColorDelta)},
        {"SkyDome_NightSkyColDelta",
         rt::Vector4f(zenith.r * zenith.r - horizon.r * horizon.r, zenith.g * zenith.g - horizon.g * horizon.g,
                      zenith.b * zenith.b - horizon.b * horizon.b, 1.0f - s.m_SkyColorOffset)},
        {"SkyDome_PhaseFunctionConstants", rt::Vector4f(phase.c1, phase.c2, s.m_AtomsphereLighting, 0.0f)},
        {"SkyDome_PartialMieInScatteringConst",
         rt::Vector4f(s.m_MieScattering, s.m_MieScattering, s.m_MieScattering, s.m_MieStrength)},
        {"SkyDome_PartialRayleighInScatteringConst",
         rt::Vector4f(s.m_RayleighScatteringR, s.m_RayleighScatteringG, s.m_RayleighScatteringB, s.m_RayleighStrength)},
        {"SkyDome_NightMoonOuterCoronaColorScale",
         s.m_MoonLight ? squared(s.m_MoonCorona, s.m_MoonCoronaScale) : rt::Vector4f(0.0f, 0.0f, 0.0f, 10.0f)},
        {"SkyDome_NightMoonDirSize", rt::Vector4f(-sun.x, -sun.y, -sun.z, s.m_MoonDistance)},
        {"SkyDome_NightMoonColor", s.m_MoonLight ? squared(s.m_MoonColor, 2.0f) : none},
        {"SkyDome_MapAndFogParam", rt::Vector4f(0.0f, 0.0f, s.m_MapAndFogHeight, s.m_MapAndFogCoe)},
    }};
}

void ApplySkyDome(rt::RenderSettings& s) {
    rt::Material* material = s.m_SkyDomeMaterial.Get();
    if (!material) return;
    // Directions and distances go through the colour setter as well, so negative components and
    // values above 1 are normal here.
    for (const SkyDomeConstant& c : ComputeSkyDomeConstants(s))
        material->SetColor(rt::PropertyToID(c.name), rt::ColorRGBAf(c.value.x, c.value.y, c.value.z, c.value.w));
}
