// The shadow-mask step of the lightmapped pass, in frames rendered on the recording device
// (a camera, a lightmapped cube, a plain one, the main directional light): with the shadow
// mask off no map is rendered; with it on the light's map is rendered over the pass's bounds
// grown by 0.01, the camera's set-up comes back, the map is bound and the mixing keyword is
// on before the lightmapped cube draws; no light, a light without shadows, and a screen-space
// shadow texture handed in take their own ways; the rendered map goes back to the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/ShaderGlobals.h"
#include "platform/runtime/gfx/ShaderKeywords.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Light.h"
#include "platform/runtime/scene/RenderManager.h"
#include "platform/runtime/scene/Renderer.h"
#include "platform/runtime/scene/Transform.h"
#include "platform/runtime/settings/LightmapSettings.h"
#include "platform/runtime/settings/QualitySettings.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/render/ShadowMaskPass.h"

namespace {

const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

class ShadowMaskPass : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetGfxDevice(&m_device);
        rt::GetScreenManager().SetSize(320, 240);
        rt::ResetGlobalShaderKeywords();
        rt::GameObject* eye = rt::GameObject::Create("camera");
        m_camera = eye->AddComponent<rt::Camera>();
        m_camera->SetClearFlags(rt::kClearSolidColor);
        m_baked = rt::GameObject::CreatePrimitive(rt::kPrimitiveCube);
        m_baked->GetTransform().SetPosition(rt::Vector3f(0, 0, 6));
        m_baked->QueryComponent<rt::MeshRenderer>()->SetLightmapIndex(0);
        m_plain = rt::GameObject::CreatePrimitive(rt::kPrimitiveCube);
        m_plain->GetTransform().SetPosition(rt::Vector3f(2, 0, 8));
        rt::GameObject* sun = rt::GameObject::Create("sun");
        m_sun = sun->AddComponent<rt::Light>();
        m_sun->SetType(rt::kLightDirectional);
        m_sun->SetShadows(rt::kShadowsHard);
        sun->GetTransform().SetLocalEulerAngles(rt::Vector3f(90, 0, 0));
        ASSERT_TRUE(rt::GetQualitySettings().SetCurrentIndex(3));
    }
    void TearDown() override {
        rt::GameObject::DestroyAll();
        rt::RenderTexture::CleanupTemporaryPool();
        rt::SetGfxDevice(nullptr);
        rt::GetQualitySettings().Reset();
        rt::GetLightmapSettings().Reset();
        rt::GetScreenManager().Reset();
        rt::ResetBuiltinShaderParams();
        rt::ResetGlobalShaderProperties();
        rt::ResetGlobalShaderKeywords();
    }

    // The frame's calls as lines, and where the first line starting so is (-1 for none).
    void frame() {
        m_device.ClearCalls();
        rt::RenderCameras();
        m_lines = m_device.Lines();
    }
    int find(const std::string& start, int from = 0) const {
        for (size_t i = static_cast<size_t>(from); i < m_lines.size(); ++i)
            if (m_lines[i].compare(0, start.size(), start) == 0) return static_cast<int>(i);
        return -1;
    }
    int count(const std::string& start) const {
        return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&](const std::string& l) {
            return l.compare(0, start.size(), start) == 0;
        }));
    }
    // The draw of the cube baked into the lightmap: the second cube drawn in the frame.
    int bakedDraw() const {
        int seen = 0;
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].rfind("SetShaderPass Default", 0) == 0 && ++seen == 2) return static_cast<int>(i);
        return -1;
    }

    rt::RecordingGfxDevice m_device{nullptr};
    rt::Camera* m_camera = nullptr;
    rt::GameObject* m_baked = nullptr;
    rt::GameObject* m_plain = nullptr;
    rt::Light* m_sun = nullptr;
    std::vector<std::string> m_lines;
};

TEST_F(ShadowMaskPass, WithTheShadowMaskOffNoMapIsRendered) {
    frame();
    EXPECT_EQ(count("SetShaderPass Hidden/Shadow-Caster"), 0);
    EXPECT_EQ(count("SetRenderTarget"), 0);
    EXPECT_EQ(count("SetBuiltinTextureParam"), 0);
    EXPECT_EQ(count("SetShaderPass Default"), 2);  // both cubes drawn
    EXPECT_TRUE(rt::IsGlobalShaderKeywordEnabled("SHADOWS_OFF"));
    EXPECT_FALSE(rt::IsGlobalShaderKeywordEnabled("SHADOWS_SHADOWMASK"));
    EXPECT_FALSE(rt::IsGlobalShaderKeywordEnabled("LIGHTMAP_SHADOW_MIXING"));
    EXPECT_TRUE(rt::IsGlobalShaderKeywordEnabled("LIGHTMAP_ON"));
    EXPECT_FALSE(rt::IsGlobalShaderKeywordEnabled("LIGHTMAP_OFF"));
}

TEST_F(ShadowMaskPass, WithTheShadowMaskOnTheLightsMapIsRenderedAndBound) {
    rt::GetLightmapSettings().m_UseShadowmask = true;
    rt::EnableGlobalShaderKeyword("LIGHTMAP_OFF");
    frame();
    const int target = find("SetRenderTarget id=");
    ASSERT_GE(target, 0);
    EXPECT_NE(m_lines[static_cast<size_t>(target)].find("1024x1024 depth=16"), std::string::npos)
        << m_lines[static_cast<size_t>(target)];
    // The map holds both cubes (casters), drawn with the depth program.
    EXPECT_EQ(count("SetShaderPass Hidden/Shadow-Caster"), 2);
    // Back to the camera's target and viewport, then bound at quality level 3: row 6 and
    // "_ShadowMatrix".
    const int back = find("SetRenderTarget id=0", target + 1);
    ASSERT_GT(back, target);
    const int viewport = find("SetViewport", back);
    ASSERT_GT(viewport, back);
    EXPECT_EQ(m_lines[static_cast<size_t>(viewport)], "SetViewport 0,0,320,240");
    const int matrix = find("SetBuiltinMatrixParam _ShadowMatrix", back);
    const int texture = find("SetBuiltinTextureParam _ShadowMapTexture", back);
    ASSERT_GT(matrix, back);
    ASSERT_GT(texture, back);
    EXPECT_EQ(count("SetBuiltinMatrixParam _World2Shadow"), 0);
    EXPECT_GT(bakedDraw(), std::max(matrix, texture));
    EXPECT_EQ(count("SetShaderPass Default"), 2);
    EXPECT_TRUE(rt::IsGlobalShaderKeywordEnabled("SHADOWS_SHADOWMASK"));
    EXPECT_FALSE(rt::IsGlobalShaderKeywordEnabled("SHADOWS_OFF"));
    EXPECT_TRUE(rt::IsGlobalShaderKeywordEnabled("LIGHTMAP_SHADOW_MIXING"));
    EXPECT_TRUE(rt::IsGlobalShaderKeywordEnabled("LIGHTMAP_ON"));
    EXPECT_FALSE(rt::IsGlobalShaderKeywordEnabled("LIGHTMAP_OFF"));
    // The bound texture is the pool's, handed back after the pass: the next frame takes it again.
    const rt::TextureID bound = rt::GetBuiltinShaderParamValues().GetTexture(rt::kShaderTexShadowMap);
    const int pooled = rt::RenderTexture::GetTemporaryPoolSize();
    frame();
    EXPECT_EQ(rt::RenderTexture::GetTemporaryPoolSize(), pooled);
    EXPECT_EQ(rt::GetBuiltinShaderParamValues().GetTexture(rt::kShaderTexShadowMap).m_ID, bound.m_ID);
}

TEST_F(ShadowMaskPass, AboveQualityLevelFourTheMapIsTheGlobalTexture) {
    rt::GetLightmapSettings().m_UseShadowmask = true;
    ASSERT_TRUE(rt::GetQualitySettings().SetCurrentIndex(5));
    frame();
    EXPECT_EQ(count("SetBuiltinMatrixParam _World2Shadow"), 1);
    EXPECT_EQ(count("SetBuiltinTextureParam"), 0);
    EXPECT_NE(rt::GetGlobalShaderProperties().FindTexture(rt::PropertyToID("_ShadowMapTexture")), nullptr);
}

TEST_F(ShadowMaskPass, NoLightOrNoShadowsRenderNoMap) {
    rt::GetLightmapSettings().m_UseShadowmask = true;
    for (int round = 0; round < 3; ++round) {
        if (round == 0) m_sun->SetShadows(rt::kShadowsNone);
        if (round == 1) {
            m_sun->SetShadows(rt::kShadowsHard);
            rt::GetQualitySettings().GetCurrent().shadows = 0;  // the level has no shadows
        }
        if (round == 2) m_sun->GetGameObject()->SetActive(false);
        rt::EnableGlobalShaderKeyword("LIGHTMAP_SHADOW_MIXING");
        frame();
        EXPECT_EQ(count("SetShaderPass Hidden/Shadow-Caster"), 0) << round;
        EXPECT_EQ(count("SetBuiltinTextureParam"), 0) << round;
        EXPECT_TRUE(rt::IsGlobalShaderKeywordEnabled("SHADOWS_SHADOWMASK")) << round;
        EXPECT_FALSE(rt::IsGlobalShaderKeywordEnabled("LIGHTMAP_SHADOW_MIXING")) << round;
        EXPECT_EQ(count("SetShaderPass Default"), 2) << round;
    }
}

TEST_F(ShadowMaskPass, AScreenSpaceShadowTextureIsBoundAsItIs) {
    rt::GetLightmapSettings().m_UseShadowmask = true;
    m_device.SetSupportsScreenSpaceShadows(true);
    rt::RenderTexture* collected = rt::RenderTexture::GetTemporary(320, 240, 0, 0, 0, 1);
    rt::Matrix4x4f before;
    before.SetTranslate(rt::Vector3f(3, 3, 3));
    rt::GetBuiltinShaderParamValues().SetMatrix(rt::kShaderMatShadowMatrix, before);
    rt::LightmappedPass pass;
    pass.camera = m_camera;
    pass.mainLight = m_sun;
    pass.mainLightHasShadows = true;
    pass.screenSpaceShadows = collected;
    int restored = 0;
    pass.restoreCameraSetup = [&restored] { ++restored; };
    m_device.ClearCalls();
    const ShadowMaskStepResult r = RunShadowMaskStep(pass);
    EXPECT_EQ(r.boundMap, collected);
    EXPECT_EQ(r.renderedMap, nullptr);
    EXPECT_EQ(m_device.CountOf(rt::GfxCallKind::SetRenderTarget), 0);
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(rt::GetBuiltinShaderParamValues().GetTexture(rt::kShaderTexShadowMap).m_ID, collected->GetTextureID().m_ID);
    EXPECT_EQ(rt::GetBuiltinShaderParamValues().GetMatrix(rt::kShaderMatShadowMatrix), before);
    EXPECT_TRUE(rt::IsGlobalShaderKeywordEnabled("LIGHTMAP_SHADOW_MIXING"));

    // Without the device's support the handed-in texture is not used: the map is rendered.
    m_device.SetSupportsScreenSpaceShadows(false);
    const ShadowMaskStepResult own = RunShadowMaskStep(pass);
    EXPECT_NE(own.renderedMap, nullptr);
    EXPECT_NE(own.boundMap, collected);
    rt::RenderTexture::ReleaseTemporary(own.renderedMap);

    // The shadow mask off: the runtime's own rule hands the texture on only with support.
    rt::GetLightmapSettings().m_UseShadowmask = false;
    EXPECT_EQ(RunShadowMaskStep(pass).screenSpaceShadows, nullptr);
    m_device.SetSupportsScreenSpaceShadows(true);
    const ShadowMaskStepResult runtime = RunShadowMaskStep(pass);
    EXPECT_EQ(runtime.screenSpaceShadows, collected);
    EXPECT_EQ(runtime.boundMap, nullptr);
    rt::RenderTexture::ReleaseTemporary(collected);
    rt::RenderTexture::SetActive(nullptr);
}

TEST_F(ShadowMaskPass, TheMapCoversThePassBoundsGrownByAHundredth) {
    rt::GetLightmapSettings().m_UseShadowmask = true;
    rt::LightmappedPass pass;
    pass.camera = m_camera;
    pass.mainLight = m_sun;
    pass.mainLightHasShadows = true;
    pass.bounds = rt::AABB(rt::Vector3f(0, 0, 6), rt::Vector3f(0.5f, 1.0f, 0.5f));
    const ShadowMaskStepResult r = RunShadowMaskStep(pass);
    ASSERT_NE(r.renderedMap, nullptr);
    // Straight down, the depth of the volume is the box's height: P = 1 + 0.01.
    EXPECT_NEAR(r.rendered.nearPlane, 0.101, 1e-6);
    EXPECT_EQ(r.rendered.farPlane, 20.0f);
    // Its corners reach the map's edges: the shadow matrix takes the grown box to 0 .. 1.
    const rt::Vector4f corner = r.rendered.shadowMatrix.Multiply(rt::Vector4f(0.51f, 0, 6.51f, 1));
    EXPECT_NEAR(corner.x, 1.0, 1e-5);
    EXPECT_NEAR(std::min(corner.y, 1.0f - corner.y), 0.0, 1e-5);
    rt::RenderTexture::ReleaseTemporary(r.renderedMap);
    rt::RenderTexture::SetActive(nullptr);
}

}  // namespace
