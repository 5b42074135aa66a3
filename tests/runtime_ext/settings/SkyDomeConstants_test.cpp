// The sky dome's material constants: the phase-function constants for the documented k (0,
// 0.5, the default 0.992) and, for several other k, checked against the phase function they
// stand for (the asymmetry g whose mean cosine is k, and the Cornette-Shanks form the two
// constants must give); the eleven constants for the defaults and for random colours and
// fields, worked out here; the sun and moon switches; and the material: set by name, nothing
// set without one.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/settings/RenderSettings.h"
#include "runtime_ext/settings/SkyDomeConstants.h"

namespace {

// Works out the sky dome's shader constants in double precision and compares them with the
// computed ones. Vectors are compared component by component within a relative margin plus 1e-9,
// which leaves an expected zero some room. Constants are fetched by name, and their order is
// checked separately. The phase function is tested first on its own, then within the whole set,
// and at the end the constants go through a real material and are read back.
void expectVec(const rt::Vector4f& got, double x, double y, double z, double w, const std::string& what,
               double rel = 2e-7) {
    const double want[4] = {x, y, z, w};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], std::fabs(want[i]) * rel + 1e-9) << what << " component " << i;
}

// Returns a reference into the array passed in, so that array has to outlive the result. An
// unknown name records a failure and yields a static vector of -999, which the caller can still
// read.
const rt::Vector4f& constant(const SkyDomeConstants& all, const char* name) {
    for (const SkyDomeConstant& c : all)
        if (std::string(c.name) == name) return c.value;
    static const rt::Vector4f none(-999, -999, -999, -999);
    ADD_FAILURE() << "no constant " << name;
    return none;
}

TEST(SkyDomeConstants, PhaseFunctionOfTheDocumentedQualities) {
    struct Row {
        float k;
        double g, l, c1, c2;
    };
    // c1 is -2·g·l and c2 is (1 + g²)·l. For k = 0.5 that is -2 · 0.43553111 · 1.4805582 =
    // -1.28966 and 1.189687 · 1.4805582 = 1.7614.
    const Row rows[] = {
        {0.0f, 0.0, 1.2114137, -0.0, 1.2114137},
        {0.5f, 0.43553111, 1.4805582, -2 * 0.43553111 * 1.4805582, (1 + 0.43553111 * 0.43553111) * 1.4805582},
        {0.992f, 0.98912686, 20.350719, -40.258888, 40.261292},
    };
    for (const Row& r : rows) {
        const PhaseFunctionConstants p = ComputePhaseFunctionConstants(r.k);
        EXPECT_NEAR(p.g, r.g, 1e-7) << r.k;
        EXPECT_NEAR(p.l, r.l, r.l * 1e-7) << r.k;
        // For k = 0 the expected c1 is zero and a purely relative margin would be zero too, hence
        // the added 1e-12.
        EXPECT_NEAR(p.c1, r.c1, std::fabs(r.c1) * 1e-7 + 1e-12) << r.k;
        EXPECT_NEAR(p.c2, r.c2, r.c2 * 1e-7) << r.k;
    }
    // EXPECT_NEAR cannot tell -0 from 0, so the sign is read separately.
    EXPECT_TRUE(std::signbit(ComputePhaseFunctionConstants(0.0f).c1));  // -0
}

// For any k the constants stand for the Cornette-Shanks phase function whose asymmetry g has
// the mean cosine 3 g (4 + g²) / (5 (2 + g²)) = k. (Towards g = 1 the forward value is a
// difference of two nearly equal floats, so k stays below 0.96 here.)
TEST(SkyDomeConstants, PhaseFunctionOfOtherQualities) {
    for (float k : {0.05f, 0.2f, 0.35f, 0.62f, 0.75f, 0.88f, 0.95f}) {
        const PhaseFunctionConstants p = ComputePhaseFunctionConstants(k);
        const double g = p.g;
        // Puts g back into the mean-cosine formula. With g = 0.43553111 it gives 3 · 0.43553111 ·
        // 4.189687 / (5 · 2.189687) = 0.5, the k of the documented row.
        EXPECT_NEAR(3 * g * (4 + g * g) / (5 * (2 + g * g)), k, 2e-6) << k;
        for (double cosTheta : {-1.0, -0.4, 0.0, 0.3, 0.8, 1.0}) {
            // The base equals l · (1 + g² - 2g·cosTheta), and l to the power -1.5 is the factor
            // 3(1 - g²) / (2(2 + g²)). At g = 0 both are 1.2114137^-1.5 = 3 / 4.
            const double fromConstants = (1 + cosTheta * cosTheta) * std::pow(p.c2 + p.c1 * cosTheta, -1.5);
            const double phase = 3 * (1 - g * g) / (2 * (2 + g * g)) * (1 + cosTheta * cosTheta) /
                                 std::pow(1 + g * g - 2 * g * cosTheta, 1.5);
            EXPECT_NEAR(fromConstants, phase, phase * 2e-5) << k << " at cos " << cosTheta;
        }
    }
}

TEST(SkyDomeConstants, DefaultSettings) {
    const rt::RenderSettings s;
    const SkyDomeConstants c = ComputeSkyDomeConstants(s);
    const char* const order[] = {"SkyDome_DaySkySunColor", "SkyDome_DaySkySunDirSize", "SkyDome_NightSkyColBase",
                                 "SkyDome_NightSkyColDelta", "SkyDome_PhaseFunctionConstants",
                                 "SkyDome_PartialMieInScatteringConst", "SkyDome_PartialRayleighInScatteringConst",
                                 "SkyDome_NightMoonOuterCoronaColorScale", "SkyDome_NightMoonDirSize",
                                 "SkyDome_NightMoonColor", "SkyDome_MapAndFogParam"};
    // A lookup by name would hide a change of order, so the positions are compared here.
    for (int i = 0; i < kSkyDomeConstantCount; ++i) EXPECT_STREQ(c[i].name, order[i]);
    // Colours are squared per channel and not clamped to 1: the red of 3.33 becomes 11.0889.
    const double sr = 3.33, sg = 2.0329502, sb = 0.11855237;
    expectVec(constant(c, "SkyDome_DaySkySunColor"), sr * sr, sg * sg, sb * sb, 2, "sun colour");
    expectVec(constant(c, "SkyDome_DaySkySunDirSize"), 0.255204529, 0.377840906, 0.89000386, 25, "sun");
    const double hr = 0.1137, hg = 0.5059, hb = 0.494, zr = 0.0062380768, zg = 0.1647, zb = 0.55294102;
    expectVec(constant(c, "SkyDome_NightSkyColBase"), hr * hr, hg * hg, hb * hb, 0.4, "base");
    // Zenith squared minus horizon squared, so red is 0.0000389 - 0.0129277 = -0.0128888.
    // Subtracting rounded values raises the relative error, hence the wider margin.
    expectVec(constant(c, "SkyDome_NightSkyColDelta"), zr * zr - hr * hr, zg * zg - hg * hg, zb * zb - hb * hb, 0,
              "delta", 2e-6);
    // c1 and c2 are those of the k = 0.992 row above, which ties the default quality to that k.
    expectVec(constant(c, "SkyDome_PhaseFunctionConstants"), -40.258888, 40.261292, 1, 0, "phase");
    expectVec(constant(c, "SkyDome_PartialMieInScatteringConst"), 0.04, 0.04, 0.04, 8, "mie");
    expectVec(constant(c, "SkyDome_PartialRayleighInScatteringConst"), 0.0056076460, 0.0094827544, 0.0196634438, 32,
              "rayleigh");
    expectVec(constant(c, "SkyDome_NightMoonOuterCoronaColorScale"), 0, 0, 0, 10, "corona");
    // The moon stands exactly opposite the sun: its direction is the sun's, negated.
    expectVec(constant(c, "SkyDome_NightMoonDirSize"), -0.255204529, -0.377840906, -0.89000386, 11.704, "moon");
    expectVec(constant(c, "SkyDome_NightMoonColor"), 0, 0, 0, 2, "moon colour");
    expectVec(constant(c, "SkyDome_MapAndFogParam"), 0, 0, 0, 0, "map and fog");
    // The sun's direction is of unit length.
    const rt::Vector3f& d = kSkyDomeSunDirection;
    EXPECT_NEAR(std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z), 1.0, 1e-7);
}

TEST(SkyDomeConstants, RandomColoursAndFields) {
    // The fixed seed makes a failing round repeatable, though the distributions may give other
    // numbers with another standard library.
    std::mt19937 random(20240517);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), wide(0.0f, 40.0f);
    for (int round = 0; round < 20; ++round) {
        rt::RenderSettings s;
        auto colour = [&] { return rt::ColorRGBAf(unit(random), unit(random), unit(random), unit(random)); };
        s.m_SunColor = colour();
        s.m_ZenithColor = colour();
        s.m_HorizonColor = colour();
        s.m_MoonColor = colour();
        s.m_MoonCorona = colour();
        // The sun is on in even rounds and the moon off in rounds divisible by 3, so rounds 0 to 3
        // already cover the four combinations.
        s.m_SunLight = round % 2 == 0;
        s.m_MoonLight = round % 3 != 0;
        s.m_SunDistance = wide(random);
        s.m_MoonDistance = wide(random);
        s.m_MoonCoronaScale = wide(random);
        s.m_SkyColorDelta = unit(random);
        s.m_SkyColorOffset = unit(random) * 2;
        s.m_AtomsphereLighting = unit(random) * 3;
        // Stays below 1: at k = 1 the asymmetry g is 1 as well, 1 - g² is zero and l has no finite
        // value.
        s.m_AtomsphereQuality = unit(random) * 0.99f;
        s.m_MieScattering = unit(random) * 0.1f;
        s.m_MieStrength = wide(random);
        s.m_RayleighScatteringR = unit(random) * 0.01f;
        s.m_RayleighScatteringG = unit(random) * 0.02f;
        s.m_RayleighScatteringB = unit(random) * 0.03f;
        s.m_RayleighStrength = wide(random);
        s.m_MapAndFogHeight = wide(random);
        s.m_MapAndFogCoe = unit(random);
        const SkyDomeConstants c = ComputeSkyDomeConstants(s);
        const std::string at = "round " + std::to_string(round);
        // The product of two floats fits a double exactly, so the expected squares add no
        // rounding.
        auto sq = [](float v) { return double(v) * v; };
        const rt::ColorRGBAf &sun = s.m_SunColor, &z = s.m_ZenithColor, &h = s.m_HorizonColor, &m = s.m_MoonColor,
                             &co = s.m_MoonCorona;
        if (s.m_SunLight)
            expectVec(constant(c, "SkyDome_DaySkySunColor"), sq(sun.r), sq(sun.g), sq(sun.b), 2, at + " sun", 1e-6);
        else
            expectVec(constant(c, "SkyDome_DaySkySunColor"), 0, 0, 0, 2, at + " sun off");
        expectVec(constant(c, "SkyDome_DaySkySunDirSize"), 0.255204529, 0.377840906, 0.89000386, s.m_SunDistance,
                  at + " sun direction");
        expectVec(constant(c, "SkyDome_NightSkyColBase"), sq(h.r), sq(h.g), sq(h.b), s.m_SkyColorDelta, at + " base",
                  1e-6);
        // Zenith and horizon can come out nearly equal, where a relative margin would shrink to
        // almost nothing, so these checks use an absolute one.
        const rt::Vector4f& delta = constant(c, "SkyDome_NightSkyColDelta");
        EXPECT_NEAR(delta.x, sq(z.r) - sq(h.r), 1e-6) << at;
        EXPECT_NEAR(delta.y, sq(z.g) - sq(h.g), 1e-6) << at;
        EXPECT_NEAR(delta.z, sq(z.b) - sq(h.b), 1e-6) << at;
        // An offset of 1.5 gives -0.5; offsets drawn from 0 to 2 allow both signs.
        EXPECT_NEAR(delta.w, 1.0 - s.m_SkyColorOffset, 1e-6) << at;
        const rt::Vector4f& phase = constant(c, "SkyDome_PhaseFunctionConstants");
        // The lighting is passed through unchanged, hence exact equality. c1 and c2 are left to
        // the phase function tests.
        EXPECT_EQ(phase.z, s.m_AtomsphereLighting) << at;
        EXPECT_EQ(phase.w, 0.0f) << at;
        expectVec(constant(c, "SkyDome_PartialMieInScatteringConst"), s.m_MieScattering, s.m_MieScattering,
                  s.m_MieScattering, s.m_MieStrength, at + " mie");
        expectVec(constant(c, "SkyDome_PartialRayleighInScatteringConst"), s.m_RayleighScatteringR,
                  s.m_RayleighScatteringG, s.m_RayleighScatteringB, s.m_RayleighStrength, at + " rayleigh");
        if (s.m_MoonLight) {
            expectVec(constant(c, "SkyDome_NightMoonOuterCoronaColorScale"), sq(co.r), sq(co.g), sq(co.b),
                      s.m_MoonCoronaScale, at + " corona", 1e-6);
            expectVec(constant(c, "SkyDome_NightMoonColor"), sq(m.r), sq(m.g), sq(m.b), 2, at + " moon", 1e-6);
        } else {
            // With the moon off the scale is a fixed 10, not the random m_MoonCoronaScale.
            expectVec(constant(c, "SkyDome_NightMoonOuterCoronaColorScale"), 0, 0, 0, 10, at + " corona off");
            expectVec(constant(c, "SkyDome_NightMoonColor"), 0, 0, 0, 2, at + " moon off");
        }
        expectVec(constant(c, "SkyDome_NightMoonDirSize"), -0.255204529, -0.377840906, -0.89000386, s.m_MoonDistance,
                  at + " moon direction");
        expectVec(constant(c, "SkyDome_MapAndFogParam"), 0, 0, s.m_MapAndFogHeight, s.m_MapAndFogCoe, at + " map");
    }
}

TEST(SkyDomeConstants, SetOnTheSkyDomeMaterialByName) {
    rt::Material* material = rt::Material::CreateMaterial(nullptr, 0);
    rt::RenderSettings s;
    s.m_SunLight = false;
    s.m_SunDistance = 30;
    s.m_SkyDomeMaterial.SetInstanceID(material->GetInstanceID());
    ApplySkyDome(s);
    // The vectors are read back as colours, with x, y, z, w in r, g, b, a.
    const rt::ColorRGBAf sun = material->GetColor(rt::PropertyToID("SkyDome_DaySkySunColor"));
    EXPECT_EQ(sun, rt::ColorRGBAf(0, 0, 0, 2));
    const rt::ColorRGBAf size = material->GetColor(rt::PropertyToID("SkyDome_DaySkySunDirSize"));
    EXPECT_EQ(size.a, 30.0f);  // the sun's size whether it shines or not
    for (const SkyDomeConstant& c : ComputeSkyDomeConstants(s))
        EXPECT_TRUE(material->HasProperty(rt::PropertyToID(c.name))) << c.name;

    // Without a material (or with one that is gone) nothing is set: the earlier values stay.
    s.m_SunDistance = 99;
    // The copy asks for a distance of 99, so a write that got through would show in the check
    // below.
    rt::RenderSettings none = s;
    none.m_SkyDomeMaterial.SetInstanceID(0);
    ApplySkyDome(none);
    EXPECT_EQ(material->GetColor(rt::PropertyToID("SkyDome_DaySkySunDirSize")).a, 30.0f);
    // Read before the delete, since a destroyed object cannot be asked for its ID.
    const int id = material->GetInstanceID();
    delete material;
    rt::RenderSettings gone = s;
    gone.m_SkyDomeMaterial.SetInstanceID(id);
    ApplySkyDome(gone);  // nothing to set, nothing touched
}

}  // namespace
