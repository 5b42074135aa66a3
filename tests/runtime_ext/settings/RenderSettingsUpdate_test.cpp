// The render settings update: a table of settings and the built-in vector rows each gives
// (the fog rows for each fog type with the fog on and off, the ambient and fog colours
// squared, the environment parameters), with every row the update must not write holding a
// marker from before; the fields the layered-fog branches put back; the environment texture
// and its all-zero fallback; and which setters run the update. Expected numbers are the
// documented ones or worked out here in doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/gfx/ShaderGlobals.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/settings/RenderSettings.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/settings/RenderSettingsUpdate.h"
#include "runtime_ext/settings/SkyDomeConstants.h"
#include "support/TbxStateFixture.h"

namespace {

// The lambda gives the install call an initialiser to run in, so the hooks that ApplySettings and
// AwakeFromLoad rely on are in place before main starts the tests.
const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

// The four components are exact in binary, so an untouched row can be compared with EXPECT_EQ.
// None of the expected rows in the table equals it, so a row that still holds it was not given one
// of those values.
const rt::Vector4f kMarker(7.5f, -7.5f, 7.25f, -7.25f);

// The rows the update may write.
const int kRows[] = {rt::kShaderVecAmbientColor, rt::kShaderVecFogColorLegacy, rt::kShaderVecFogParams,
                     rt::kShaderVecFogInfo,      rt::kShaderVecHeightFogInfo,  rt::kShaderVecFogColor,
                     rt::kShaderVecFogColor2,    rt::kShaderVecFogColor3,      rt::kShaderVecEnvInfo};

// The expected row of a colour: red, green and blue are squared in double and rounded to float
// once, while alpha is passed through. So (0.6, 0.3, 0.9, 0.8) becomes (0.36, 0.09, 0.81, 0.8).
rt::Vector4f sq(double r, double g, double b, double a) {
    return rt::Vector4f(float(r * r), float(g * g), float(b * b), float(a));
}

// One line of the table. RowsOfEachFogType applies colours(), then setup, runs the update and
// compares the built-in rows with the ones listed here.
struct Case {
    // Lets the table give three values in braces; the field checks stay off until a case turns
    // them on by name.
    Case(const char* n, std::function<void(rt::RenderSettings&)> s, std::map<std::string, rt::Vector4f> r)
        : name(n), setup(std::move(s)), rows(std::move(r)) {}
    const char* name;
    // Runs after colours(), so it may override the colours as well as choose the fog.
    std::function<void(rt::RenderSettings&)> setup;
    // Rows by name that must hold these values; rows of kRows not listed keep the marker.
    std::map<std::string, rt::Vector4f> rows;
    // Fields afterwards (checked when given).
    bool checkFields = false;
    // Compared exactly, and read only when checkFields is set; otherwise these stay at their
    // defaults and mean nothing.
    rt::Vector4f fogInfo;
    rt::ColorRGBAf fogColor2, fogColor3;
};

// Fog colour, ambient light and the second and third fog colours every case starts from.
void colours(rt::RenderSettings& s) {
    // Within a colour the four channels differ, so a swapped channel shows up in the rows. The
    // constants kFog to kEnv below repeat these numbers and must change with them.
    s.m_FogColor = rt::ColorRGBAf(0.6f, 0.3f, 0.9f, 0.8f);
    s.m_FogColor2 = rt::ColorRGBAf(0.2f, 0.4f, 0.5f, 1.0f);
    s.m_FogColor3 = rt::ColorRGBAf(0.7f, 0.1f, 0.3f, 0.5f);
    s.m_AmbientLight = rt::ColorRGBAf(0.25f, 0.5f, 0.75f, 0.9f);
    s.m_EnvInfo = rt::Vector4f(0.5f, 0.25f, 2.0f, 1.5f);
}

// What the rows must hold for the values set in colours(), with the colour channels squared and
// alpha kept.
const rt::Vector4f kFog = sq(0.6, 0.3, 0.9, 0.8);
const rt::Vector4f kFog2 = sq(0.2, 0.4, 0.5, 1.0);
const rt::Vector4f kFog3 = sq(0.7, 0.1, 0.3, 0.5);
const rt::Vector4f kAmbient = sq(0.25, 0.5, 0.75, 0.9);
// The environment parameters reach their row as they are: 0.5 stays 0.5 and is not squared.
const rt::Vector4f kEnv(0.5f, 0.25f, 2.0f, 1.5f);

std::vector<Case> cases() {
    std::vector<Case> c;
    // Expected in every case, whatever the fog type and whether the fog is on. A row for one fog
    // branch belongs in the case itself, because a listed row must have been written.
    const std::map<std::string, rt::Vector4f> always = {
        {"AmbientColor", kAmbient}, {"zorv_FogColor", kFog}, {"EnvInfo", kEnv}};
    // Adds the common rows to a case's own. insert leaves a key that is already there alone, so a
    // case that lists one of the common rows itself would keep its own value.
    auto with = [&always](std::map<std::string, rt::Vector4f> more) {
        more.insert(always.begin(), always.end());
        return more;
    };
    // Nothing is set, so this holds the default fog type to the layered branch. With the fog off
    // just FogInfo is written; the three layered colour rows must keep the marker.
    c.push_back({"fresh: layered fog off", [](rt::RenderSettings&) {},
                 with({{"FogInfo", rt::Vector4f(40000, 40000, 1, 1)}})});
    // Fog type 0 writes zorv_FogParams and leaves FogInfo alone. Both density terms are 0, and 2 -
    // 0.0001 * d does not drop below 1 until a distance of 10000.
    c.push_back({"runtime fog off", [](rt::RenderSettings& s) { s.m_FogType = 0; },
                 with({{"zorv_FogParams", rt::Vector4f(0, 0, -0.0001f, 2)}})});
    // The switch alone is not enough. If the mode were ignored, the density of 0.5 would put about
    // 0.6 in x instead of 0.
    c.push_back({"runtime fog on with mode 0 counts as off",
                 [](rt::RenderSettings& s) {
                     s.m_FogType = 0;
                     s.m_Fog = true;
                     s.m_FogMode = 0;
                     s.m_FogDensity = 0.5f;
                 },
                 with({{"zorv_FogParams", rt::Vector4f(0, 0, -0.0001f, 2)}})});
    // x and y are the density times 1.2011224 and 1.4426950. z is -1 / (110 - 10) = -0.01 and w is
    // 110 / (110 - 10) = 1.1, so z * d + w runs from 1 at distance 10 down to 0 at 110.
    c.push_back({"runtime linear fog 10 to 110, density 0.05",
                 [](rt::RenderSettings& s) {
                     s.m_FogType = 0;
                     s.m_Fog = true;
                     s.m_FogMode = 1;
                     s.m_FogDensity = 0.05f;
                     s.m_LinearFogStart = 10;
                     s.m_LinearFogEnd = 110;
                 },
                 with({{"zorv_FogParams", rt::Vector4f(0.06005612f, 0.07213475f, -0.01f, 1.1f)}})});
    // Mode 2 fills the two density terms alone; the linear pair in z and w is 0.
    c.push_back({"runtime exponential fog, density 0.1",
                 [](rt::RenderSettings& s) {
                     s.m_FogType = 0;
                     s.m_Fog = true;
                     s.m_FogMode = 2;
                     s.m_FogDensity = 0.1f;
                 },
                 with({{"zorv_FogParams", rt::Vector4f(0.12011224f, 0.14426950f, 0, 0)}})});
    // The start and end are set on purpose although mode 3 has no use for them: z and w must still
    // be 0, not -0.01 and 1.1.
    c.push_back({"runtime exponential squared fog, density 0.02",
                 [](rt::RenderSettings& s) {
                     s.m_FogType = 0;
                     s.m_Fog = true;
                     s.m_FogMode = 3;
                     s.m_FogDensity = 0.02f;
                     s.m_LinearFogStart = 10;
                     s.m_LinearFogEnd = 110;
                 },
                 with({{"zorv_FogParams", rt::Vector4f(float(0.02 * 1.2011224), float(0.02 * 1.4426950), 0, 0)}})});
    // With start and end both 40 the range is 0, and dividing by it would give infinities. z and w
    // are 0 instead, and the density terms are written as for any linear fog.
    c.push_back({"runtime linear fog that starts where it ends",
                 [](rt::RenderSettings& s) {
                     s.m_FogType = 0;
                     s.m_Fog = true;
                     s.m_FogMode = 1;
                     s.m_FogDensity = 0.05f;
                     s.m_LinearFogStart = 40;
                     s.m_LinearFogEnd = 40;
                 },
                 with({{"zorv_FogParams", rt::Vector4f(0.06005612f, 0.07213475f, 0, 0)}})});
    {
        // The second and third values come in with the wrong signs: -30 is turned to 30 and 2 to
        // -2. The row then takes those two divided by 1000, 0.03 and -0.002, while the first and
        // last values pass through unscaled.
        Case k{"layered fog on: signs put right",
               [](rt::RenderSettings& s) {
                   s.m_Fog = true;
                   s.m_FogMode = 1;
                   s.m_FogInfo = rt::Vector4f(20, -30, 2, 0.9f);
               },
               with({{"FogInfo", rt::Vector4f(20, 0.03f, -0.002f, 0.9f)},
                     {"FogColor", kFog},
                     {"FogColor2", kFog2},
                     {"FogColor3", kFog3}})};
        // The corrected signs have to be stored back in the settings, not just used for the row,
        // so the fields are checked too.
        k.checkFields = true;
        k.fogInfo = rt::Vector4f(20, 30, -2, 0.9f);
        // In this branch the second and third fog colours are inputs and must come out as
        // colours() set them.
        k.fogColor2 = rt::ColorRGBAf(0.2f, 0.4f, 0.5f, 1.0f);
        k.fogColor3 = rt::ColorRGBAf(0.7f, 0.1f, 0.3f, 0.5f);
        c.push_back(k);
    }
    // Guards against a plain sign flip: 120 and -8 already have the right signs and must keep
    // them, giving 0.12 and -0.008. Mode 2 also shows that the row is the same form for a mode
    // other than linear.
    c.push_back({"layered fog on with the right signs already",
                 [](rt::RenderSettings& s) {
                     s.m_Fog = true;
                     s.m_FogMode = 2;
                     s.m_FogInfo = rt::Vector4f(5, 120, -8, 0.5f);
                 },
                 with({{"FogInfo", rt::Vector4f(5, 0.12f, -0.008f, 0.5f)},
                       {"FogColor", kFog},
                       {"FogColor2", kFog2},
                       {"FogColor3", kFog3}})});
    // The same rule as for fog type 0: mode 0 gives the row of a switched-off fog, and the colour
    // rows are not written.
    c.push_back({"layered fog with the fog mode 0 counts as off",
                 [](rt::RenderSettings& s) {
                     s.m_Fog = true;
                     s.m_FogMode = 0;
                 },
                 with({{"FogInfo", rt::Vector4f(40000, 40000, 1, 1)}})});
    {
        // A fog type other than 0 and the layered one is converted in place. Its linear start
        // becomes the first value of the fog info, with 0.5 raised to 15, and the other three keep
        // their defaults 30, -2 and 0.9.
        Case k{"another fog type on, start 0.5: taken over as layered fog from 15",
               [](rt::RenderSettings& s) {
                   s.m_FogType = 1;
                   s.m_Fog = true;
                   s.m_FogMode = 1;
                   s.m_LinearFogStart = 0.5f;
                   // Expected back unchanged in HeightFogInfo: unlike FogInfo, nothing here is
                   // divided by 1000.
                   s.m_HeightFogInfo = rt::Vector4f(3, 0.25f, 0.01f, 150);
               },
               with({{"FogInfo", rt::Vector4f(15, 0.03f, -0.002f, 0.9f)},
                     {"HeightFogInfo", rt::Vector4f(3, 0.25f, 0.01f, 150)},
                     {"FogColor", kFog},
                     {"FogColor2", kFog},
                     {"FogColor3", kFog}})};
        k.checkFields = true;
        k.fogInfo = rt::Vector4f(15, 30, -2, 0.9f);
        // The conversion copies the first fog colour over the second and third, so the fields lose
        // what colours() put there and the three colour rows agree.
        k.fogColor2 = k.fogColor3 = rt::ColorRGBAf(0.6f, 0.3f, 0.9f, 0.8f);
        c.push_back(k);
    }
    {
        // The partner of the case above: a start of 40 is kept as it is. HeightFogInfo is not set
        // here, so its row shows the default. Type 7 with mode 3 gives the same conversion as type
        // 1 with mode 1.
        Case k{"another fog type on, start 40",
               [](rt::RenderSettings& s) {
                   s.m_FogType = 7;
                   s.m_Fog = true;
                   s.m_FogMode = 3;
                   s.m_LinearFogStart = 40;
               },
               with({{"FogInfo", rt::Vector4f(40, 0.03f, -0.002f, 0.9f)},
                     {"HeightFogInfo", rt::Vector4f(2, 0.5f, 0.005f, 200)},
                     {"FogColor", kFog},
                     {"FogColor2", kFog},
                     {"FogColor3", kFog}})};
        k.checkFields = true;
        k.fogInfo = rt::Vector4f(40, 30, -2, 0.9f);
        k.fogColor2 = k.fogColor3 = rt::ColorRGBAf(0.6f, 0.3f, 0.9f, 0.8f);
        c.push_back(k);
    }
    // A negative type takes this branch too. Compared with the layered fog switched off, FogInfo
    // starts at 0 instead of 40000, and HeightFogInfo is still written, with its first value 0 and
    // its last 20000.
    c.push_back({"another fog type off",
                 [](rt::RenderSettings& s) { s.m_FogType = -2; },
                 with({{"FogInfo", rt::Vector4f(0, 40000, 1, 1)},
                       {"HeightFogInfo", rt::Vector4f(0, 0.5f, 0.005f, 20000)}})});
    return c;
}

// The allowance is relative, a few float rounding steps, since the update works in floats and the
// expected values come from doubles. For 0.36 it is about 7e-8. The added 1e-9 keeps it above
// nothing when the expected value is 0.
void expectNear(const rt::Vector4f& want, const rt::Vector4f& got, const std::string& what) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], std::fabs(want[i]) * 2e-7 + 1e-9) << what << " component " << i;
}

class RenderSettingsUpdate : public ::testing::Test {
protected:
    // The reset comes first because it would wipe the markers. RowsOfEachFogType also calls this
    // by hand between its cases.
    void SetUp() override {
        rt::ResetBuiltinShaderParams();
        for (int row : kRows) rt::GetBuiltinShaderParamValues().SetVector(row, kMarker);
    }
    // The shared settings, the built-in rows and the global properties outlive a test, so they are
    // put back here for the next one.
    void TearDown() override {
        rt::GetRenderSettings().Reset();
        rt::ResetBuiltinShaderParams();
        rt::ResetGlobalShaderProperties();
    }
};

TEST_F(RenderSettingsUpdate, RowsOfEachFogType) {
    for (const Case& c : cases()) {
        // The framework calls SetUp once for the whole test. Without this call a row written by
        // one case would stay for the next, and a wrong or missing write could go unseen.
        SetUp();
        rt::RenderSettings s;
        colours(s);
        c.setup(s);
        s.ApplySettings();
        for (int row : kRows) {
            // Looking rows up by their built-in name ties the table to the names as well: a
            // renamed row would no longer be found in the case and would fail as written
            // unexpectedly.
            const std::string name = rt::GetBuiltinVectorParamName(row);
            const rt::Vector4f got = rt::GetBuiltinShaderParamValues().GetVector(row);
            auto it = c.rows.find(name);
            if (it == c.rows.end())
                EXPECT_EQ(got, kMarker) << c.name << ": " << name << " written";
            else
                expectNear(it->second, got, std::string(c.name) + ": " + name);
        }
        if (c.checkFields) {
            // Exact comparison works because these fields are copied or change sign, with no
            // rounding.
            EXPECT_EQ(s.m_FogInfo, c.fogInfo) << c.name;
            EXPECT_EQ(s.m_FogColor2, c.fogColor2) << c.name;
            EXPECT_EQ(s.m_FogColor3, c.fogColor3) << c.name;
        }
    }
}

// The default ambient light of 0.2 must give 0.04 with alpha still 1. The fog and environment
// defaults are plain numbers, so they are compared exactly.
TEST_F(RenderSettingsUpdate, FreshSettingsSquareTheAmbientLight) {
    rt::RenderSettings s;
    s.ApplySettings();
    expectNear(sq(0.2, 0.2, 0.2, 1.0), rt::GetBuiltinShaderParamValues().GetVector(rt::kShaderVecAmbientColor),
               "AmbientColor");
    EXPECT_EQ(rt::GetBuiltinShaderParamValues().GetVector(rt::kShaderVecFogInfo), rt::Vector4f(40000, 40000, 1, 1));
    EXPECT_EQ(rt::GetBuiltinShaderParamValues().GetVector(rt::kShaderVecEnvInfo), rt::Vector4f(0, 0.5f, 1, 2.7f));
}

TEST_F(RenderSettingsUpdate, TheEnvironmentTextureFallsBackToTheAllZeroTexture) {
    const int envTex = rt::PropertyToID("EnvTex");
    // Looks the property up anew on each call, so it tells what the latest update bound. A missing
    // property gives an empty id, which the checks below would report as a mismatch.
    auto bound = [envTex]() -> rt::TextureID {
        const auto* t = rt::GetGlobalShaderProperties().FindTexture(envTex);
        return t ? t->texture : rt::TextureID();
    };
    // The fallback itself is checked first, size and bytes, so that matching its id later really
    // means an all-zero texture is bound.
    const rt::Texture2D* zero = rt::Texture2D::GetBlackTexture();
    ASSERT_EQ(zero->GetWidth(), 4);
    ASSERT_EQ(zero->GetHeight(), 4);
    for (size_t i = 0; i < zero->GetRawImageDataSize(); ++i) ASSERT_EQ(zero->GetRawImageData()[i], 0);

    rt::RenderSettings s;
    s.ApplySettings();  // no reference
    EXPECT_EQ(bound().m_ID, zero->GetTextureID().m_ID);

    auto* cube = new rt::Texture2D();
    ASSERT_TRUE(cube->InitTexture(8, 8, rt::kTexFormatRGBA32));
    // The settings refer to the texture by instance id and do not own it; the test creates it and
    // deletes it.
    s.m_CubeMap.SetInstanceID(cube->GetInstanceID());
    s.ApplySettings();
    EXPECT_EQ(bound().m_ID, cube->GetTextureID().m_ID);

    delete cube;  // a reference that no longer resolves
    // The settings still hold the deleted texture's instance id. The update has to resolve it
    // again on this run; reusing the result of the last one would leave a dead texture bound.
    s.ApplySettings();
    EXPECT_EQ(bound().m_ID, zero->GetTextureID().m_ID);
}

// Works on the shared settings and never calls ApplySettings itself, so a changed row can come
// only from a setter.
TEST_F(RenderSettingsUpdate, SettersRunTheUpdateAtOnce) {
    rt::RenderSettings& s = rt::GetRenderSettings();
    s.Reset();
    // The mode goes first because a switched-on fog with mode 0 still counts as off.
    s.SetFogMode(1);
    s.SetFogEnabled(true);
    expectNear(rt::Vector4f(20, 0.03f, -0.002f, 0.9f), rt::GetBuiltinShaderParamValues().GetVector(rt::kShaderVecFogInfo),
               "FogInfo on");
    s.SetFogEnabled(false);
    EXPECT_EQ(rt::GetBuiltinShaderParamValues().GetVector(rt::kShaderVecFogInfo), rt::Vector4f(40000, 40000, 1, 1));
    s.SetAmbientLight(rt::ColorRGBAf(0.5f, 0.1f, 1.0f, 0.5f));
    expectNear(sq(0.5, 0.1, 1.0, 0.5), rt::GetBuiltinShaderParamValues().GetVector(rt::kShaderVecAmbientColor),
               "AmbientColor");
    // The fog is off at this point, yet the zorv_FogColor row must follow the new colour.
    s.SetFogColor(rt::ColorRGBAf(0.3f, 0.3f, 0.3f, 1.0f));
    expectNear(sq(0.3, 0.3, 0.3, 1.0), rt::GetBuiltinShaderParamValues().GetVector(rt::kShaderVecFogColorLegacy),
               "zorv_FogColor");
    // Counts runs instead of reading rows: with the layered fog type these three values reach no
    // row, so the counter is what shows that each setter ran the update once.
    const int before = s.GetApplyCount();
    s.SetFogDensity(0.2f);
    s.SetLinearFogStart(1);
    s.SetLinearFogEnd(2);
    EXPECT_EQ(s.GetApplyCount(), before + 3);
    // A field written directly waits for the next update.
    s.m_EnvInfo = rt::Vector4f(9, 9, 9, 9);
    EXPECT_NE(rt::GetBuiltinShaderParamValues().GetVector(rt::kShaderVecEnvInfo), rt::Vector4f(9, 9, 9, 9));
}

TEST_F(RenderSettingsUpdate, TheDeviceAmbientIsHalfTheSquaredAmbient) {
    // Colour channels are squared, then halved: 0.4 gives 0.16 and then 0.08. Alpha is halved
    // without squaring, 0.6 to 0.3.
    const rt::ColorRGBAf a = DeviceAmbientOf(rt::ColorRGBAf(0.4f, 0.8f, 1.0f, 0.6f));
    EXPECT_FLOAT_EQ(a.r, 0.08f);
    EXPECT_FLOAT_EQ(a.g, 0.32f);
    EXPECT_FLOAT_EQ(a.b, 0.5f);
    EXPECT_FLOAT_EQ(a.a, 0.3f);
}

// The steps after a load, in order: "_LightTextureB0" bound, the update, "_HaloFalloff"
// bound, the sky-dome constants.
std::vector<std::string> s_steps;
// Describes the two global textures as they stand now, for instance "attenuation/-" when the first
// is bound and the second is not yet.
std::string boundNow() {
    const auto& g = rt::GetGlobalShaderProperties();
    return std::string(g.FindTexture(rt::PropertyToID("_LightTextureB0")) ? "attenuation" : "-") + "/" +
           (g.FindTexture(rt::PropertyToID("_HaloFalloff")) ? "halo" : "-");
}
// Notes the bindings before passing on to the real update, so the entry shows what was bound on
// arrival.
void updateStep(rt::RenderSettings& s) {
    s_steps.push_back("update " + boundNow());
    ApplyRenderSettingsUpdate(s);
}
void skyDomeStep(rt::RenderSettings& s) {
    s_steps.push_back("sky dome " + boundNow());
    ApplySkyDome(s);
}

TEST_F(RenderSettingsUpdate, TheStepsAfterALoad) {
    // Clears bindings an earlier test may have left; otherwise the first step could report a halo
    // texture that this load has not bound yet.
    rt::ResetGlobalShaderProperties();
    rt::SetRenderSettingsApplyHook(updateStep);
    rt::SetRenderSettingsSkyDomeHook(skyDomeStep);
    s_steps.clear();
    rt::RenderSettings s;
    s.AwakeFromLoad();
    // The hooks are shared by the whole process. They go back before the checks, so a failing
    // check cannot leave the recording versions installed.
    rt::SetRenderSettingsApplyHook(ApplyRenderSettingsUpdate);
    rt::SetRenderSettingsSkyDomeHook(ApplySkyDome);
    // The first entry shows the attenuation texture bound ahead of the update and the halo still
    // missing; the second shows the halo bound in between.
    EXPECT_EQ(s_steps, (std::vector<std::string>{"update attenuation/-", "sky dome attenuation/halo"}));
    EXPECT_EQ(s.GetApplyCount(), 1);
    EXPECT_EQ(rt::GetBuiltinShaderParamValues().GetVector(rt::kShaderVecFogInfo), rt::Vector4f(40000, 40000, 1, 1));
}

class RenderSettingsScripts : public zvtest::TbxStateTest {
protected:
    // The script state is taken down first, then the shared settings and rows the scripts changed
    // are reset.
    void TearDown() override {
        zvtest::TbxStateTest::TearDown();
        rt::GetRenderSettings().Reset();
        rt::ResetBuiltinShaderParams();
    }
};

// RenderSettings.SetFog goes through the fog setter: the rows follow at once; a value that is
// no boolean changes nothing and runs nothing.
TEST_F(RenderSettingsScripts, SetFogRunsTheUpdate) {
    rt::RenderSettings& s = rt::GetRenderSettings();
    // Written straight to the fields, so no update runs until the script's SetFog, which must pick
    // up both values.
    s.m_FogMode = 1;
    s.m_FogInfo = rt::Vector4f(10, 20, -1, 0.5f);
    ASSERT_EQ(run("RenderSettings.SetFog(true)\nassert(RenderSettings.GetFog() == true)"), "");
    // 20 and -1 are divided by 1000 on the way to the row.
    expectNear(rt::Vector4f(10, 0.02f, -0.001f, 0.5f), rt::GetBuiltinShaderParamValues().GetVector(rt::kShaderVecFogInfo),
               "FogInfo");
    const int runs = s.GetApplyCount();
    // The call must be ignored quietly: no script error, no extra update, and the fog still on
    // from the first call.
    ASSERT_EQ(run("RenderSettings.SetFog('no')"), "");
    EXPECT_EQ(s.GetApplyCount(), runs);
    EXPECT_TRUE(s.m_Fog);
    ASSERT_EQ(run("RenderSettings.SetFog(false)"), "");
    EXPECT_EQ(rt::GetBuiltinShaderParamValues().GetVector(rt::kShaderVecFogInfo), rt::Vector4f(40000, 40000, 1, 1));
}

}  // namespace
