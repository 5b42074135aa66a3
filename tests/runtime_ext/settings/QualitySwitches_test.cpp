// The system's quality switches: their defaults on a fresh manager, the shadow-resolution
// setter, the program-binary gate (a table of vertex texts, then the OpenGL ES device's real
// cache: programs built from source, stored and loaded), and the camera's culling parameter
// that leaves lightmapped renderers out of a light's shadow casters (a table of paths and
// lightmap modes, then the casters of a shadow map).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Light.h"
#include "platform/runtime/scene/MeshFilter.h"
#include "platform/runtime/scene/Renderer.h"
#include "platform/runtime/settings/LightmapSettings.h"
#include "platform/runtime/settings/QualitySettings.h"
#include "platform/runtime/shaders/ProgramBinaryCache.h"
#include "platform/runtime/shadows/ShadowMaps.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/settings/QualitySwitches.h"
#include "support/GlesTestDevice.h"
#include "support/TestFiles.h"

namespace {

// Flips the global quality settings and checks their effect twice: first in the function that
// takes the decision, then in what acts on it, which is the build and cache counters of a real
// OpenGL ES device or the caster list of a rendered shadow map. The extensions are installed
// during static initialisation, so the runtime's own questions already go through them. Settings,
// cache and texture pool are process-wide and the fixture has no SetUp, so each test relies on the
// TearDown before it for its defaults. The counters in the device test accumulate, which makes the
// order of its parts matter.
const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

class QualitySwitches : public ::testing::Test {
protected:
    void TearDown() override {
        rt::GameObject::DestroyAll();
        rt::GetQualitySettings().Reset();
        rt::GetLightmapSettings().Reset();
        rt::GetProgramBinaryCache().Reset();
        rt::RenderTexture::CleanupTemporaryPool();
        rt::GetScreenManager().Reset();
    }
};

TEST_F(QualitySwitches, DefaultsOfAFreshManager) {
    // A local manager rather than the global one, so nothing another test has set can show up in
    // the defaults.
    const rt::QualitySettings q;
    EXPECT_EQ(q.m_BufferScaleFactor, 1.0f);
    EXPECT_FALSE(q.m_AfterPostGrab);
    EXPECT_FALSE(q.m_UseDepthRT);
    EXPECT_EQ(q.m_DepthRTScale, 0.5f);
    EXPECT_TRUE(q.m_BinShaderCache);
    EXPECT_FALSE(q.m_ShaderSkin);
    EXPECT_EQ(q.m_ShadowResolution, 1024);
    EXPECT_TRUE(q.m_LightmappedShadow);
    // Another level changes none of them: they are the game's, not a level's.
    rt::QualitySettings other;
    // Set away from its default of false, so a level change that restored defaults would be
    // noticed.
    other.m_ShaderSkin = true;
    ASSERT_TRUE(other.SetCurrentIndex(0));
    EXPECT_TRUE(other.m_ShaderSkin);
    EXPECT_EQ(other.m_ShadowResolution, 1024);
}

TEST_F(QualitySwitches, TheShadowResolutionIsStoredAsGiven) {
    rt::QualitySettings& q = rt::GetQualitySettings();
    // There is no clamping and no rounding to a power of two: 3000 stays 3000, and zero, a
    // negative number and the largest int are kept too.
    for (int r : {0, -5, 512, 3000, 2147483647}) {
        q.SetShadowResolution(r);
        EXPECT_EQ(q.m_ShadowResolution, r);
    }
}

TEST_F(QualitySwitches, TheProgramBinaryGate) {
    // With the switch on, the text does not matter. With it off, a plain substring search for
    // "TANGENT" decides, not a parse of the declarations: a comment containing MY_TANGENTS is
    // enough to keep the program out, while "TANGEN T" and an empty text let it in.
    const struct {
        bool binShaderCache;
        const char* vertexText;
        bool cached;
    } rows[] = {
        {true, "attribute vec4 TANGENT;", true},
        {true, "void main() {}", true},
        {false, "attribute vec4 TANGENT;", false},
        {false, "// uses MY_TANGENTS somewhere", false},
        {false, "attribute vec4 tangent;", true},  // the search is case-sensitive
        {false, "TANGEN T", true},
        {false, "", true},
    };
    for (const auto& r : rows) {
        rt::GetQualitySettings().m_BinShaderCache = r.binShaderCache;
        EXPECT_EQ(UseProgramBinaryCacheFor(r.vertexText), r.cached) << r.binShaderCache << " " << r.vertexText;
    }
    // Through the runtime's question: a cache that is off takes no program at all.
    rt::GetQualitySettings().m_BinShaderCache = true;
    // The same text is asked about with the cache off and then on, while the switch stays on, so
    // only the cache's own state can change the answer.
    rt::GetProgramBinaryCache().SetEnabled(false);
    EXPECT_FALSE(rt::ShouldUseProgramBinaryCache("void main() {}"));
    rt::GetProgramBinaryCache().SetEnabled(true);
    EXPECT_TRUE(rt::ShouldUseProgramBinaryCache("void main() {}"));
    rt::GetQualitySettings().m_BinShaderCache = false;
    // The cache is enabled here, so this refusal comes from the switch and the text alone.
    EXPECT_FALSE(rt::ShouldUseProgramBinaryCache("attribute vec4 TANGENT;"));
}

const char* const kFragment = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n";

std::string vertexText(const char* extra) {
    // The extra text lands between the declarations and main, so it must be complete declarations
    // ending in a newline. main never reads them; they only change the text that the gate
    // searches.
    return std::string("attribute vec3 zv_Vertex;\nuniform highp mat4 zv_MatrixMVP;\n") + extra +
           "void main() { gl_Position = zv_MatrixMVP * vec4(zv_Vertex, 1.0); }\n";
}

// A new shader of these texts (a new program on the device each time).
rt::Shader* shaderOf(const std::string& vertex, int serial) {
    // The serial gives each shader its own name, and Register takes ownership through the
    // unique_ptr. Two shaders of the same text are thus separate objects, and only the binary
    // cache can spare the second one a build from source.
    rt::ShaderPass pass;
    pass.vertexSource = vertex;
    pass.fragmentSource = kFragment;
    pass.channels.m_Channels = rt::kChannelMaskPosition;
    std::vector<rt::ShaderPass> passes{pass};
    return rt::Shader::Register(std::make_unique<rt::Shader>("test/Binary" + std::to_string(serial), std::move(passes),
                                                             std::vector<rt::ShaderPropertyInfo>(), 2000));
}

TEST_F(QualitySwitches, TangentProgramsStayOutOfTheRealCacheWhileTheSwitchIsOff) {
    // Mesa hands out program binaries only with its shader disk cache on: here in a scratch
    // folder of the test, for the only device this program makes.
    testfiles::TempDir mesaCache("zv_mesa_cache");
    testgles::forceSoftwareRenderer();
    // These variables must be in place before Create, since the driver picks them up while the
    // device is being set up. The disable flag goes back to true right afterwards, so the setting
    // does not linger for the rest of the process.
    setenv("MESA_SHADER_CACHE_DISABLE", "false", 1);
    setenv("MESA_SHADER_CACHE_DIR", mesaCache.path().c_str(), 1);
    std::string error;
    std::unique_ptr<rt::GlesGfxDevice> gles = rt::GlesGfxDevice::Create(8, 8, &error);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    ASSERT_NE(gles, nullptr) << error;
    if (!gles->SupportsProgramBinaries()) GTEST_SKIP() << "the driver hands out no program binaries";
    rt::ProgramBinaryCache& cache = rt::GetProgramBinaryCache();
    cache.Reset();
    cache.SetEnabled(true);
    // Static, so the names go on counting if the test is repeated in one process.
    static int serial = 0;
    const rt::MaterialPropertyBlock none;
    // Registers a fresh shader on each call, so SetShaderPass has to create a program instead of
    // reusing an earlier one.
    auto create = [&](const std::string& vertex) { return gles->SetShaderPass(*shaderOf(vertex, ++serial), 0, none); };

    rt::GetQualitySettings().m_BinShaderCache = false;
    const std::string tangent = vertexText("attribute vec4 TANGENT;\n");
    // The device's build counter is never reset, so each part takes a new baseline and checks only
    // the difference.
    int built = gles->GetSourceBuildCount();
    ASSERT_TRUE(create(tangent));
    ASSERT_TRUE(create(tangent));
    EXPECT_EQ(gles->GetSourceBuildCount(), built + 2);  // from source on every creation
    // Zero lookups, not just zero loads: the gate is asked before the cache is, so an excluded
    // program is neither searched for nor stored.
    EXPECT_EQ(cache.GetLookupCount(), 0);
    EXPECT_EQ(cache.GetStoreCount(), 0);
    EXPECT_EQ(cache.GetBinaryCount(), 0u);

    // Without "TANGENT" the cache works as the runtime's own: built and stored once, then loaded.
    const std::string plain = vertexText("");
    built = gles->GetSourceBuildCount();
    ASSERT_TRUE(create(plain));
    EXPECT_EQ(gles->GetSourceBuildCount(), built + 1);
    EXPECT_EQ(cache.GetStoreCount(), 1);
    // The second shader has another name but the same text and is still found, so the name plays
    // no part in the match. The first creation is a lookup that misses, a build and a store; this
    // one is a lookup that hits and a load. That makes two lookups, one store and one load.
    ASSERT_TRUE(create(plain));
    EXPECT_EQ(gles->GetSourceBuildCount(), built + 1);
    EXPECT_EQ(cache.GetLoadCount(), 1);
    EXPECT_EQ(cache.GetLookupCount(), 2);

    // With the switch on (the default) the tangent program takes part too.
    rt::GetQualitySettings().m_BinShaderCache = true;
    // The first part stored nothing for the tangent text, so its first creation here still builds
    // and stores, and the second loads. The store and load totals each go from 1 to 2.
    built = gles->GetSourceBuildCount();
    ASSERT_TRUE(create(tangent));
    ASSERT_TRUE(create(tangent));
    EXPECT_EQ(gles->GetSourceBuildCount(), built + 1);
    EXPECT_EQ(cache.GetStoreCount(), 2);
    EXPECT_EQ(cache.GetLoadCount(), 2);
    // The device goes while mesaCache still exists. That object is declared first, so it also
    // outlives the device when the test is skipped.
    gles.reset();
}

TEST_F(QualitySwitches, TheLightmappedCasterParameter) {
    // The excluded rows share three things: a forward path, the lightmapped-shadow switch off, and
    // no dual lightmaps in forward. The last needs both the dual mode and its flag, so the flag
    // set in single or directional mode does not prevent the exclusion. Example: path 1, dual,
    // flag off, switch off is excluded; turning either the flag or the switch on brings the
    // casters back. Paths 0 and 2 do not exclude in any row.
    const struct {
        int path;  // -1: the player's, which is forward
        int mode;
        bool dualInForward, lightmappedShadow, excluded;
    } rows[] = {
        {1, rt::kLightmapsModeDual, false, true, false},  {1, rt::kLightmapsModeDual, false, false, true},
        {-1, rt::kLightmapsModeDual, false, false, true}, {1, rt::kLightmapsModeDual, true, false, false},
        {1, rt::kLightmapsModeSingle, true, false, true}, {1, rt::kLightmapsModeDirectional, true, false, true},
        {0, rt::kLightmapsModeSingle, false, false, false}, {2, rt::kLightmapsModeSingle, false, false, false},
        {2, rt::kLightmapsModeDual, true, true, false},
    };
    rt::GameObject* object = rt::GameObject::Create("camera");
    rt::Camera* camera = object->AddComponent<rt::Camera>();
    for (const auto& r : rows) {
        // Every row sets all four inputs, so the one camera can be reused and the order of the
        // rows does not matter.
        camera->SetRenderingPath(r.path);
        rt::GetLightmapSettings().m_LightmapsMode = r.mode;
        rt::GetLightmapSettings().m_UseDualLightmapsInForward = r.dualInForward;
        rt::GetQualitySettings().m_LightmappedShadow = r.lightmappedShadow;
        EXPECT_EQ(ExcludeLightmappedShadowCasters(*camera), r.excluded)
            << r.path << " " << r.mode << " " << r.dualInForward << " " << r.lightmappedShadow;
        // The decision must also arrive in the culling parameters, which is what the shadow map
        // rendering is given.
        EXPECT_EQ(rt::PrepareShadowCullingParameters(*camera).excludeLightmappedCasters, r.excluded);
    }
}

TEST_F(QualitySwitches, LightmappedCastersLeaveTheShadowMapOnlyWhenTheSwitchIsOff) {
    rt::GetScreenManager().SetSize(64, 48);
    rt::Camera* camera = rt::GameObject::Create("camera")->AddComponent<rt::Camera>();
    rt::GameObject* sun = rt::GameObject::Create("sun");
    rt::Light* light = sun->AddComponent<rt::Light>();
    light->SetType(rt::kLightDirectional);
    light->SetShadows(rt::kShadowsHard);
    rt::Mesh mesh;
    // Returns the instance ID because a shadow map lists its casters by ID.
    auto caster = [&](const char* name, int lightmapIndex) {
        rt::GameObject* o = rt::GameObject::Create(name);
        o->AddComponent<rt::MeshFilter>()->SetSharedMesh(&mesh);
        rt::MeshRenderer* r = o->AddComponent<rt::MeshRenderer>();
        r->SetLightmapIndex(lightmapIndex);
        return r->GetInstanceID();
    };
    const int baked = caster("baked", 0);
    // A renderer with index 0xFF is not treated as lightmapped: it stays among the casters in both
    // rounds.
    const int live = caster("live", 0xFF);
    rt::ShadowedLight shadowed;
    shadowed.light = light;
    shadowed.bounds = rt::AABB(rt::Vector3f(0, 0, 0), rt::Vector3f(1, 1, 1));
    for (bool lightmappedShadow : {true, false}) {
        rt::GetQualitySettings().m_LightmappedShadow = lightmappedShadow;
        rt::ShadowMap map;
        ASSERT_TRUE(rt::RenderShadowMap(*camera, shadowed, rt::PrepareShadowCullingParameters(*camera), &map));
        // The vectors are compared whole, so the order counts as well: baked was created first and
        // comes first.
        const std::vector<int> expected = lightmappedShadow ? std::vector<int>{baked, live} : std::vector<int>{live};
        EXPECT_EQ(map.casters, expected) << lightmappedShadow;
        // The map's texture comes from the temporary pool and the caller has to hand it back, once
        // per rendered map.
        rt::RenderTexture::ReleaseTemporary(map.texture);
    }
    // In another path it never leaves them out on this account.
    camera->SetRenderingPath(rt::kRenderingPathDeferred);
    rt::ShadowMap map;
    ASSERT_TRUE(rt::RenderShadowMap(*camera, shadowed, rt::PrepareShadowCullingParameters(*camera), &map));
    EXPECT_EQ(map.casters, (std::vector<int>{baked, live}));
    rt::RenderTexture::ReleaseTemporary(map.texture);
    // Leaves no render texture active when TearDown empties the temporary pool.
    rt::RenderTexture::SetActive(nullptr);
}

}  // namespace
