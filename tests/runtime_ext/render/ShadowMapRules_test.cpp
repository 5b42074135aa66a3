// The shadow-map rules: the size bound (a table, then the sizes of rendered maps, with two
// cascades too), the cascade gate by quality level, the projection vector of a directional
// light's fit (P worked out here from the box and the light), the bind rule at quality levels
// 4 and 5 (with and without a matrix), the shadow-mask keywords, the enlarged bounds, and the
// keyword and property names registered at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/ShaderGlobals.h"
#include "platform/runtime/gfx/ShaderKeywords.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Light.h"
#include "platform/runtime/scene/Transform.h"
#include "platform/runtime/settings/LightmapSettings.h"
#include "platform/runtime/settings/QualitySettings.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"
#include "platform/runtime/shadows/ShadowMaps.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/render/ShadowMapRules.h"

namespace {

// Some tests call the rule functions directly with numbers, while others render a shadow map
// through the runtime and look at the size, cascade count and clip planes it reports, which shows
// that the rules are applied there. Both kinds depend on global state: the current quality level,
// the screen size, the device's screen-space shadow support and the global shader properties and
// keywords. A quality level has to be made current before its fields are changed through
// GetCurrent(). The fixture supplies one camera and one soft-shadowed directional light, and
// resets the globals afterwards.
const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

// The camera and light pointers are borrowed from the scene and are dead after DestroyAll. The
// device is a member, so the runtime's pointer to it must be cleared before the fixture goes away.
class ShadowMapRules : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetGfxDevice(&m_device);
        rt::GetScreenManager().SetSize(640, 480);
        m_camera = rt::GameObject::Create("camera")->AddComponent<rt::Camera>();
        rt::GameObject* sun = rt::GameObject::Create("sun");
        m_light = sun->AddComponent<rt::Light>();
        m_light->SetType(rt::kLightDirectional);
        m_light->SetShadows(rt::kShadowsSoft);
        sun->GetTransform().SetLocalEulerAngles(rt::Vector3f(90, 0, 0));  // shining straight down
    }
    // The active render texture is let go and the temporary pool emptied while the device is still
    // set; the resets then keep changed quality levels, keywords and matrices from leaking into
    // the next test.
    void TearDown() override {
        rt::GameObject::DestroyAll();
        rt::RenderTexture::SetActive(nullptr);
        rt::RenderTexture::CleanupTemporaryPool();
        rt::SetGfxDevice(nullptr);
        rt::GetQualitySettings().Reset();
        rt::GetLightmapSettings().Reset();
        rt::GetScreenManager().Reset();
        rt::ResetBuiltinShaderParams();
        rt::ResetGlobalShaderProperties();
        rt::ResetGlobalShaderKeywords();
    }
    // The texture goes back to the temporary pool before the map is returned, so callers may read
    // the sizes, planes and cascade count but must not use map.texture. EXPECT is used because
    // ASSERT cannot return from a function with a result.
    rt::ShadowMap render(const rt::AABB& bounds) {
        rt::ShadowedLight s;
        s.light = m_light;
        s.bounds = bounds;
        rt::ShadowMap map;
        EXPECT_TRUE(rt::RenderShadowMap(*m_camera, s, rt::PrepareShadowCullingParameters(*m_camera), &map));
        if (map.texture) rt::RenderTexture::ReleaseTemporary(map.texture);
        return map;
    }

    rt::RecordingGfxDevice m_device{nullptr};
    rt::Camera* m_camera = nullptr;
    rt::Light* m_light = nullptr;
};

// The bound is the smaller of the two numbers, but at least 1024. For 4096 and 2048 that is 2048;
// for 256 and 2048 the smaller is 256, which the floor raises to 1024. A zero or negative
// resolution also ends at the floor.
TEST_F(ShadowMapRules, TheSizeBound) {
    const struct {
        int size, resolution, bounded;
    } rows[] = {
        {4096, 2048, 2048}, {256, 2048, 1024}, {2048, 512, 1024}, {512, 512, 1024}, {4096, 1024, 1024},
        {4096, 8192, 4096}, {2048, 0, 1024},   {2048, -5, 1024},  {INT_MIN, INT_MAX, 1024}, {INT_MAX, INT_MAX, INT_MAX},
    };
    for (const auto& r : rows) EXPECT_EQ(BoundShadowMapSize(r.size, r.resolution), r.bounded) << r.size << " " << r.resolution;
}

TEST_F(ShadowMapRules, RenderedMapsAreBoundedAndHalvedForTwoCascades) {
    const rt::AABB box(rt::Vector3f(0, 0, 0), rt::Vector3f(2, 2, 2));
    rt::QualitySettings& q = rt::GetQualitySettings();
    // The runtime's own size here: the power of two above 640, 1024.
    ASSERT_EQ(rt::ComputeShadowMapSize(rt::kLightDirectional, 640, 480), 1024);
    // The smaller of 1024 and 512 is 512, so the floor decides and the map stays at 1024.
    q.SetShadowResolution(512);
    rt::ShadowMap m = render(box);
    EXPECT_EQ(m.width, 1024);
    EXPECT_EQ(m.height, 1024);
    // Two cascades: at a level above 4 with screen-space shadows.
    ASSERT_TRUE(q.SetCurrentIndex(5));
    // This changes the level that is current, so it has to come after the switch to level 5.
    q.GetCurrent().shadowCascades = 2;
    m_device.SetSupportsScreenSpaceShadows(true);
    m = render(box);
    EXPECT_EQ(m.cascadeCount, 2);
    EXPECT_EQ(m.width, 1024);
    // Halving comes after the bound: were it done before, the floor would lift 512 back to 1024.
    EXPECT_EQ(m.height, 512);
    // A large screen: the runtime says 4096, the bound 2048.
    rt::GetScreenManager().SetSize(4000, 2000);
    q.SetShadowResolution(2048);
    // Level 5 and screen-space shadows are still on, so without going back to one cascade the
    // height would be halved again.
    q.GetCurrent().shadowCascades = 1;
    m = render(box);
    EXPECT_EQ(m.width, 2048);
    EXPECT_EQ(m.height, 2048);
    // A point light's own size is small (512): the floor gives 1024.
    m_light->SetType(rt::kLightPoint);
    rt::GetScreenManager().SetSize(1024, 768);
    // The smaller of 256 and the resolution 2048 is 256, below the floor.
    ASSERT_EQ(rt::ComputeShadowMapSize(rt::kLightPoint, 1024, 768), 256);
    m = render(box);
    EXPECT_EQ(m.width, 1024);
}

TEST_F(ShadowMapRules, CascadesOnlyAboveQualityLevelFour) {
    const rt::AABB box(rt::Vector3f(0, 0, 0), rt::Vector3f(2, 2, 2));
    rt::QualitySettings& q = rt::GetQualitySettings();
    // Every level asks for four cascades, so a result of one can only come from the gate and not
    // from the level's own setting.
    for (int level = 0; level < q.GetQualitySettingsCount(); ++level) q.GetLevel(level).shadowCascades = 4;
    m_device.SetSupportsScreenSpaceShadows(true);
    for (int level = 0; level < q.GetQualitySettingsCount(); ++level) {
        ASSERT_TRUE(q.SetCurrentIndex(level));
        EXPECT_EQ(UseCascadedShadows(level), level > 4);
        // Level 4 still gives one cascade; level 5 is the first to give four.
        EXPECT_EQ(render(box).cascadeCount, level > 4 ? 4 : 1) << level;
    }
    // Without screen-space shadows the cascaded set-up takes one cascade.
    m_device.SetSupportsScreenSpaceShadows(false);
    // The loop left the highest level current, which passes the gate, so the missing device
    // support alone brings the count down to one.
    EXPECT_EQ(render(box).cascadeCount, 1);
    // An orthographic camera, or another light, never has cascades.
    m_device.SetSupportsScreenSpaceShadows(true);
    // Screen-space support is back on by now, leaving the orthographic projection as the only
    // reason for a single cascade.
    m_camera->SetOrthographic(true);
    EXPECT_EQ(render(box).cascadeCount, 1);
}

// P is the box's half-size along the light. The near plane is 0.1 P and the far plane 2.2 P + 5,
// but at least 20: P = 10 gives 1 and 27, P = 2 gives 0.2 and 20 because 9.4 is too small, and a
// flat box with P = 0 gives 0 and 20.
TEST_F(ShadowMapRules, TheProjectionVectorOfADirectionalFit) {
    const int params = rt::PropertyToID("_ShadowProjectionParams");
    const struct {
        rt::Vector3f extent;
        double P;
    } rows[] = {{{3, 10, 3}, 10}, {{1, 2, 1}, 2}, {{5, 0, 5}, 0}, {{0.5f, 40, 2}, 40}};
    for (const auto& r : rows) {
        // Along the light (straight down) the box's depth is its height.
        const rt::ShadowMap m = render(rt::AABB(rt::Vector3f(1, 2, 3), r.extent));
        // The vector is a global property written while the map is rendered, so it is looked up
        // again after each render.
        const auto* v = rt::GetGlobalShaderProperties().FindVector(params);
        ASSERT_NE(v, nullptr);
        const double nearPlane = 0.1 * r.P, farPlane = std::max(2.2 * r.P + 5, 20.0);
        EXPECT_EQ(v->value.x, 0.0f);
        EXPECT_NEAR(v->value.y, nearPlane, 1e-4) << r.P;
        EXPECT_NEAR(v->value.z, farPlane, 1e-4) << r.P;
        EXPECT_EQ(v->value.w, 0.0f);
        // Exact equality: the map and the shader vector must carry the same floats, or the depth
        // written and the depth compared would disagree.
        EXPECT_EQ(m.nearPlane, v->value.y);
        EXPECT_EQ(m.farPlane, v->value.z);
    }
    EXPECT_EQ(ComputeShadowProjectionParams(1.5f, 25.0f), rt::Vector4f(0, 1.5f, 25, 0));
}

TEST_F(ShadowMapRules, TheBindRule) {
    // Width and height differ so that swapped texel sizes would show.
    rt::RenderTexture* map = rt::RenderTexture::GetTemporary(1024, 512, 16, 0, 0, 1);
    ASSERT_NE(map, nullptr);
    rt::Matrix4x4f shadow;
    shadow.SetTranslate(rt::Vector3f(4, 5, 6));
    const int mapTexture = rt::PropertyToID("_ShadowMapTexture");
    const rt::BuiltinShaderParamValues& v = rt::GetBuiltinShaderParamValues();
    rt::QualitySettings& q = rt::GetQualitySettings();

    ASSERT_TRUE(q.SetCurrentIndex(5));
    // Above level 4 the matrix goes to the world-to-shadow slot and the texture to the global
    // property; the other matrix and the built-in texture slot stay untouched.
    BindShadowMap(*map, &shadow);
    EXPECT_EQ(v.GetMatrix(rt::kShaderMatWorld2Shadow), shadow);
    EXPECT_TRUE(v.GetMatrix(rt::kShaderMatShadowMatrix).IsIdentity());
    ASSERT_NE(rt::GetGlobalShaderProperties().FindTexture(mapTexture), nullptr);
    EXPECT_EQ(rt::GetGlobalShaderProperties().FindTexture(mapTexture)->texture.m_ID, map->GetTextureID().m_ID);
    EXPECT_FALSE(v.GetTexture(rt::kShaderTexShadowMap).IsValid());

    // The texture left by the first bind is removed, so finding none later proves that the level 4
    // bind did not set it.
    rt::ResetGlobalShaderProperties();
    ASSERT_TRUE(q.SetCurrentIndex(4));
    rt::Matrix4x4f other;
    other.SetTranslate(rt::Vector3f(-1, 0, 0));
    // At level 4 the targets change over: the matrix goes to the other slot and the texture to the
    // built-in one. A different translation is used so that the two matrices can be told apart.
    BindShadowMap(*map, &other);
    EXPECT_EQ(v.GetMatrix(rt::kShaderMatShadowMatrix), other);
    EXPECT_EQ(v.GetMatrix(rt::kShaderMatWorld2Shadow), shadow);  // untouched
    EXPECT_EQ(v.GetTexture(rt::kShaderTexShadowMap).m_ID, map->GetTextureID().m_ID);
    EXPECT_EQ(v.GetVector(rt::FindBuiltinVectorParam(rt::PropertyToID("greyscaleRamp_TexelSize"))),
              rt::Vector4f(1.0f / 1024, 1.0f / 512, 1024, 512));
    EXPECT_EQ(rt::GetGlobalShaderProperties().FindTexture(mapTexture), nullptr);

    // A screen-space texture comes without a matrix: both matrices stay as they were.
    BindShadowMap(*map, nullptr);
    ASSERT_TRUE(q.SetCurrentIndex(5));
    // The null case is run at level 4 and again at level 5, because each level writes a different
    // matrix.
    BindShadowMap(*map, nullptr);
    EXPECT_EQ(v.GetMatrix(rt::kShaderMatShadowMatrix), other);
    EXPECT_EQ(v.GetMatrix(rt::kShaderMatWorld2Shadow), shadow);
    rt::RenderTexture::ReleaseTemporary(map);
}

TEST_F(ShadowMapRules, TheShadowMaskKeywords) {
    // Going off, on and off again shows that each call also clears the keyword set by the one
    // before.
    for (bool mask : {false, true, false}) {
        // Mixing is switched on anew each time; otherwise finding it off below would prove
        // nothing.
        rt::EnableGlobalShaderKeyword("LIGHTMAP_SHADOW_MIXING");
        rt::GetLightmapSettings().m_UseShadowmask = mask;
        SetupShadowMaskKeywords();
        EXPECT_EQ(rt::IsGlobalShaderKeywordEnabled("SHADOWS_SHADOWMASK"), mask);
        EXPECT_EQ(rt::IsGlobalShaderKeywordEnabled("SHADOWS_OFF"), !mask);
        EXPECT_FALSE(rt::IsGlobalShaderKeywordEnabled("LIGHTMAP_SHADOW_MIXING"));
    }
    // The runtime's per-light set-up switches the mixing on with its first flag, nothing else.
    rt::ResetGlobalShaderKeywords();
    rt::SetupLightShadowKeywords(rt::kLightDirectional, rt::kShadowsSoft, false, true);
    EXPECT_EQ(rt::GetGlobalShaderKeywordMask(), 0u);
    rt::SetupLightShadowKeywords(rt::kLightDirectional, rt::kShadowsSoft, true, true);
    // The whole mask is compared, so any other keyword switched on would fail. With index 14 the
    // expected mask is 1 shifted by 14, or 16384; the one is widened to 64 bits before the shift
    // to match the mask's type.
    EXPECT_EQ(rt::GetGlobalShaderKeywordMask(), uint64_t(1) << rt::GetShaderKeywordIndex("LIGHTMAP_SHADOW_MIXING"));
}

TEST_F(ShadowMapRules, NamesRegisteredAtStartUp) {
    // The start-up registers the mixing keyword right after the fourteen built-in ones.
    EXPECT_EQ(rt::GetShaderKeywordIndex("SHADOWS_SHADOWMASK"), 13);
    // Indexes count from 0, so the fourteen built-in keywords take 0 to 13 and the next one
    // registered gets 14.
    EXPECT_EQ(rt::GetShaderKeywordIndex("LIGHTMAP_SHADOW_MIXING"), 14);
}

TEST_F(ShadowMapRules, TheBoundsGrowByAHundredthOnEverySide) {
    // The growth is a fixed 0.01 and not a share of the size: the flat y side, with half-size 0,
    // still becomes 1.99 to 2.01, and z goes from -1 to 7 out to -1.01 to 7.01.
    const rt::AABB grown = EnlargeShadowBounds(rt::AABB(rt::Vector3f(1, 2, 3), rt::Vector3f(0.5f, 0, 4)));
    EXPECT_FLOAT_EQ(grown.GetMin().x, 0.49f);
    EXPECT_FLOAT_EQ(grown.GetMax().x, 1.51f);
    EXPECT_FLOAT_EQ(grown.GetMin().y, 1.99f);
    EXPECT_FLOAT_EQ(grown.GetMax().y, 2.01f);
    EXPECT_FLOAT_EQ(grown.GetMin().z, -1.01f);
    EXPECT_FLOAT_EQ(grown.GetMax().z, 7.01f);
}

}  // namespace
