// One frame on the recording device: the render settings read from their stored form and
// loaded (fog, environment map and parameters, sky-dome material), then every camera drawn.
// The device's log shows the fog and environment rows and the sky-dome constants reaching
// what shaders read, before the draws that use them, with the camera's and the sun's rows of
// the frame; the values are worked out here from the stored fields.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderGlobals.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Light.h"
#include "platform/runtime/scene/RenderManager.h"
#include "platform/runtime/scene/Renderer.h"
#include "platform/runtime/scene/Transform.h"
#include "platform/runtime/settings/RenderSettings.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "support/SettingsLayoutWriter.h"

namespace {

// Stored settings bytes are read with a mapper that turns file references into live objects, then
// loaded, and a small scene is drawn while the recording device logs every step. The checks take
// two routes through that log: text lines for the vector rows, and call records for the shader
// passes with the constants they carried. Line numbers and call indexes are compared with each
// other, which needs one line for each call in the same order. The objects must exist before the
// mapper gets their ids, and the mapper must be filled before the settings are read.
const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

// A stored file's objects: path ids 1 and 2 of file 1 are the environment map and the
// sky-dome material.
class Level : public rt::PPtrFileMapper {
public:
    // These are instance ids, filled in once the objects exist. They have to be set before a
    // lookup, because a reference to an unfilled slot resolves to 0.
    int cube = 0, skyDome = 0;
    // An id that is neither object gets path 0 and the result false.
    bool InstanceIDToFileAndPath(int instanceID, int* fileID, int* pathID) const override {
        *fileID = 1;
        *pathID = instanceID == cube ? 1 : instanceID == skyDome ? 2 : 0;
        return *pathID != 0;
    }
    // This is the way back from a stored reference: file 1, path 2 gives the sky-dome material's
    // id, and an unknown file or path gives 0.
    int FileAndPathToInstanceID(int fileID, int pathID) const override {
        if (fileID != 1) return 0;
        return pathID == 1 ? cube : pathID == 2 ? skyDome : 0;
    }
};

// Shaders are registered by name and the registry takes ownership, so a second request for the
// same name returns the first shader instead of registering it again.
rt::Shader* plainShader(const char* name) {
    rt::Shader* found = rt::Shader::Find(name);
    if (found) return found;
    std::vector<rt::ShaderPass> passes(1);
    passes[0].channels.m_Channels = rt::kChannelMaskPosition;
    return rt::Shader::Register(
        std::make_unique<rt::Shader>(name, std::move(passes), std::vector<rt::ShaderPropertyInfo>(), 2000));
}

// Lines are matched as exact text, so each double is narrowed to float and printed with %g, giving
// six significant digits: 1.0 / 800 becomes 0.00125. snprintf cuts an overlong line short instead
// of overrunning the buffer.
std::string line(const char* row, double x, double y, double z, double w) {
    char text[160];
    std::snprintf(text, sizeof text, "SetBuiltinVectorParam %s %g,%g,%g,%g", row, float(x), float(y), float(z), float(w));
    return text;
}

TEST(RenderFrameLog, FogEnvironmentAndSkyDomeReachTheShadersInOneFrame) {
    rt::RecordingGfxDevice device(nullptr);
    rt::SetGfxDevice(&device);
    rt::GetScreenManager().SetSize(320, 200);

    // An ordinary 2D texture fills the environment-map slot; the test follows only its id.
    auto* cube = new rt::Texture2D();
    ASSERT_TRUE(cube->InitTexture(8, 8, rt::kTexFormatRGBA32));
    rt::Material* skyDome = rt::Material::CreateMaterial(plainShader("test/SkyDome"), 0);
    rt::Material* fogged = rt::Material::CreateMaterial(plainShader("test/Fogged"), 0);
    Level level;
    level.cube = cube->GetInstanceID();
    level.skyDome = skyDome->GetInstanceID();

    rt::GameObject* eye = rt::GameObject::Create("camera");
    rt::Camera* camera = eye->AddComponent<rt::Camera>();
    camera->SetNear(0.5f);
    camera->SetFar(800);
    rt::GameObject* sun = rt::GameObject::Create("sun");
    rt::Light* light = sun->AddComponent<rt::Light>();
    light->SetType(rt::kLightDirectional);
    light->SetColor(rt::ColorRGBAf(1, 0.5f, 0.5f, 1));
    light->SetIntensity(2);
    rt::GameObject* ground = rt::GameObject::CreatePrimitive(rt::kPrimitiveCube);
    // Both objects stand ahead of the camera and within its far distance of 800, so both get a
    // pass to look for in the log.
    ground->GetTransform().SetPosition(rt::Vector3f(0, 0, 10));
    ground->QueryComponent<rt::Renderer>()->SetMaterial(fogged, 0);
    rt::GameObject* dome = rt::GameObject::CreatePrimitive(rt::kPrimitiveQuad);
    dome->GetTransform().SetPosition(rt::Vector3f(0, 0, 50));
    dome->GetTransform().SetLocalScale(rt::Vector3f(40, 40, 1));
    dome->QueryComponent<rt::Renderer>()->SetMaterial(skyDome, 0);

    zvtest::RenderSettingsLayout stored;
    stored.fog = true;
    stored.fogMode = 2;
    stored.fogColor = {0.5f, 0.25f, 1.0f, 0.75f};
    stored.fogColor2 = {0.1f, 0.2f, 0.3f, 1};
    stored.fogColor3 = {0.9f, 0.8f, 0.7f, 0.5f};
    stored.ambientLight = {0.3f, 0.3f, 0.6f, 1};
    stored.fogType = 3;
    // y is already positive and z already negative, so the settings keep these numbers as stored.
    // The row sent to shaders scales the two by 0.001, giving 0.05 and -0.004.
    stored.fogInfo = {12, 50, -4, 0.75f};
    stored.envInfo = {0.25f, 0.5f, 1.5f, 2};
    // File id and path id: this pair resolves to the texture through the mapper, and the next one
    // to the material.
    stored.cubeMap = {1, 1};
    stored.skyDomeMaterial = {1, 2};
    stored.sunColor = {2, 1, 0.5f, 1};
    stored.sunDistance = 22;
    stored.moonLight = true;
    stored.moonCorona = {0.5f, 0.5f, 0.25f, 1};
    stored.moonCoronaScale = 6;
    stored.atomsphereQuality = 0.5f;
    stored.atomsphereLighting = 1.25f;
    const std::vector<uint8_t> bytes = stored.bytes();

    // The frame: the level's settings arrive, then the cameras draw.
    device.ClearCalls();
    rt::RenderSettings& settings = rt::GetRenderSettings();
    ASSERT_TRUE(settings.ReadFromBytes(bytes.data(), bytes.size(), &level));
    settings.AwakeFromLoad();
    rt::RenderCameras();

    const std::vector<std::string> lines = device.Lines();
    std::map<std::string, int> at;  // the first place of each line
    // emplace ignores a line it already has, so a repeated line keeps its earliest index.
    for (size_t i = 0; i < lines.size(); ++i) at.emplace(lines[i], static_cast<int>(i));
    // A missing line is reported by its text and gives -1, and the test goes on to check the
    // others.
    auto place = [&at, &lines](const std::string& l) {
        auto it = at.find(l);
        EXPECT_NE(it, at.end()) << "missing: " << l;
        return it == at.end() ? -1 : it->second;
    };
    const int fogInfo = place(line("FogInfo", 12, 0.05, -0.004, 0.75));
    place(line("FogColor", 0.25, 0.0625, 1, 0.75));
    // Fog colours are squared channel by channel and alpha is passed as stored: 0.1, 0.2, 0.3
    // become 0.01, 0.04, 0.09.
    place(line("FogColor2", 0.01, 0.04, 0.09, 1));
    place(line("FogColor3", 0.81, 0.64, 0.49, 0.5));
    place(line("zorv_FogColor", 0.25, 0.0625, 1, 0.75));
    place(line("AmbientColor", 0.09, 0.09, 0.36, 1));
    const int env = place(line("EnvInfo", 0.25, 0.5, 1.5, 2));
    place(line("_CameraInfo", 0.5, 800, 1.0 / 800, 2));
    // The light's green is 0.5 * 0.5 * 2 = 0.5 before the 3.14; alpha is 1 * 2 = 2.
    place(line("SunColor", 2 * 3.14, 0.5 * 3.14, 0.5 * 3.14, 2 * 3.14));
    place(line("SunDirection", 0, 0, -1, 0));
    // The stored signs were put right in the settings.
    EXPECT_EQ(settings.m_FogInfo, rt::Vector4f(12, 50, -4, 0.75f));
    // The environment map is the global texture "EnvTex".
    const auto* envTex = rt::GetGlobalShaderProperties().FindTexture(rt::PropertyToID("EnvTex"));
    ASSERT_NE(envTex, nullptr);
    EXPECT_EQ(envTex->texture.m_ID, cube->GetTextureID().m_ID);

    // The draws come after the rows, and the sky dome's pass carries its constants.
    int foggedPass = -1, domePass = -1;
    std::map<std::string, rt::Vector4f> domeValues;
    for (const rt::GfxCall& c : device.Calls()) {
        if (c.kind != rt::GfxCallKind::SetShaderPass) continue;
        // The index is the distance from the first element, which holds as long as Calls() hands
        // out the same contiguous array each time.
        const int index = static_cast<int>(&c - &device.Calls()[0]);
        if (c.name == "test/Fogged" && foggedPass < 0) foggedPass = index;
        if (c.name == "test/SkyDome" && domePass < 0) {
            domePass = index;
            // Constants are taken from the first sky-dome pass only and keyed by name, since
            // property ids are given out at run time.
            for (const auto& v : c.vectors) domeValues[rt::PropertyName(v.nameID)] = v.value;
        }
    }
    ASSERT_GE(foggedPass, 0);
    ASSERT_GE(domePass, 0);
    // The later of the two rows is the one that counts: the first fogged pass must follow both.
    EXPECT_GT(foggedPass, std::max(fogInfo, env));
    // ASSERT leaves only this lambda, so one missing constant does not stop the remaining checks.
    auto expectDome = [&domeValues](const char* name, double x, double y, double z, double w) {
        auto it = domeValues.find(name);
        ASSERT_NE(it, domeValues.end()) << name;
        const double want[4] = {x, y, z, w};
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(it->second[i], want[i], std::fabs(want[i]) * 1e-6 + 1e-7) << name << i;
    };
    expectDome("SkyDome_DaySkySunColor", 4, 1, 0.25, 2);
    expectDome("SkyDome_DaySkySunDirSize", 0.255204529, 0.377840906, 0.89000386, 22);
    expectDome("SkyDome_NightMoonOuterCoronaColorScale", 0.25, 0.25, 0.0625, 6);
    // With g = 0.43553111 and k = 1.4805582 the row is -2gk, (1 + g * g)k, about -1.28966 and
    // 1.76140, followed by the stored lighting value 1.25.
    expectDome("SkyDome_PhaseFunctionConstants", -2 * 0.43553111 * 1.4805582, (1 + 0.43553111 * 0.43553111) * 1.4805582,
               1.25, 0);
    // The moon's direction is the sun's with every sign turned round.
    expectDome("SkyDome_NightMoonDirSize", -0.255204529, -0.377840906, -0.89000386, 11.704);
    // Five constants are checked by value; the count also catches one that was added or lost.
    EXPECT_EQ(domeValues.size(), 11u);

    // Scene objects go before the materials their renderers use, and the device pointer is cleared
    // before the local device goes out of scope.
    rt::GameObject::DestroyAll();
    delete skyDome;
    delete fogged;
    delete cube;
    settings.Reset();
    rt::ResetBuiltinShaderParams();
    rt::ResetGlobalShaderProperties();
    rt::SetGfxDevice(nullptr);
    rt::GetScreenManager().Reset();
}

}  // namespace
