// The per-frame vectors: "SunColor" from a light's final colour (tables of colours and
// intensities), "SunDirection" beside "_WorldSpaceLightPos0" and kept without a main light,
// "_CameraInfo" beside "_ProjectionParams" (the documented camera, clip distances of 0), all
// through the runtime's set-up calls and in a rendered frame on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/math/Quaternionf.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Light.h"
#include "platform/runtime/scene/RenderManager.h"
#include "platform/runtime/scene/Transform.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"
#include "platform/runtime/shaders/ShaderConstantSetup.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/render/FrameShaderVectors.h"

namespace {

// The tests call the runtime's light and camera set-up and read the results from one process-wide
// table of built-in shader values, or from the recording device's call log when a whole frame is
// drawn. The initialiser below installs the extensions during static initialisation, before the
// test runner starts, so the sun and camera rows are already in place for the first set-up call.
// Because the table, the current device, the screen size and the scene are global, the fixture
// puts them back around each test. Within a test the order is always scene first, then set-up or
// render, then reading.
const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

// This is a reference to the live table, so a read shows whatever the last set-up call wrote; a
// test that needs an earlier value has to copy it first.
const rt::BuiltinShaderParamValues& values() { return rt::GetBuiltinShaderParamValues(); }

// The margin is relative plus absolute because floats get coarser as they grow: a wanted 1000 may
// be off by about 3.01e-4, while a wanted 0 still has 1e-6 to spare.
void expectVec(const rt::Vector4f& got, double x, double y, double z, double w, const std::string& what) {
    const double want[4] = {x, y, z, w};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], std::fabs(want[i]) * 3e-7 + 1e-6) << what << " " << i;
}

// The device belongs to the fixture object while the runtime holds only a pointer to it, so
// TearDown has to clear that pointer before the fixture is destroyed. Objects made by the helpers
// belong to the scene and go with DestroyAll.
class FrameShaderVectors : public ::testing::Test {
protected:
    void SetUp() override {
        rt::ResetBuiltinShaderParams();
        rt::SetGfxDevice(&m_device);
        rt::GetScreenManager().SetSize(64, 48);
    }
    void TearDown() override {
        rt::GameObject::DestroyAll();
        rt::SetGfxDevice(nullptr);
        rt::ResetBuiltinShaderParams();
        rt::GetScreenManager().Reset();
    }
    // Angles are in degrees. An unrotated light shines along +z, so the direction towards it is
    // (0,0,-1); a pitch of 90 turns that to (0,1,0).
    rt::Light* light(int type, rt::ColorRGBAf colour, float intensity, rt::Vector3f euler) {
        rt::GameObject* object = rt::GameObject::Create("light");
        rt::Light* l = object->AddComponent<rt::Light>();
        l->SetType(type);
        l->SetColor(colour);
        l->SetIntensity(intensity);
        object->GetTransform().SetLocalEulerAngles(euler);
        return l;
    }
    rt::Camera* camera(float nearPlane, float farPlane) {
        rt::GameObject* object = rt::GameObject::Create("camera");
        rt::Camera* c = object->AddComponent<rt::Camera>();
        c->SetNear(nearPlane);
        c->SetFar(farPlane);
        return c;
    }
    // Other kinds of call are dropped and the recorded order is kept, so a test can compare the
    // exact sequence of vector writes without depending on matrices or draws.
    std::vector<std::string> builtinLines() const {
        std::vector<std::string> out;
        for (const rt::GfxCall& c : m_device.Calls())
            if (c.kind == rt::GfxCallKind::SetBuiltinVectorParam) out.push_back(c.ToString());
        return out;
    }

    rt::RecordingGfxDevice m_device{nullptr};
};

// The final colour is each of r, g and b squared and multiplied by the intensity, with alpha
// multiplied by the intensity but not squared. For grey 0.5 at intensity 2 this gives 0.5 * 0.5 *
// 2 * 3.14 = 1.57, and alpha gives 1 * 2 * 3.14 = 6.28.
TEST_F(FrameShaderVectors, SunColorIsTheFinalColourTimes314) {
    const struct {
        rt::ColorRGBAf colour;
        float intensity, factor;
        double sun[4];
    } rows[] = {
        {{1, 0, 0, 1}, 1, 1, {3.14, 0, 0, 3.14}},
        {{0.5f, 0.5f, 0.5f, 1}, 2, 1, {1.57, 1.57, 1.57, 6.28}},
        // The caller's factor reaches "_LightColor0" only.
        {{0.2f, 0.6f, 1, 0.5f}, 1.5f, 2, {0.04 * 1.5 * 3.14, 0.36 * 1.5 * 3.14, 1.5 * 3.14, 0.75 * 3.14}},
    };
    for (const auto& r : rows) {
        rt::Light* l = light(rt::kLightDirectional, r.colour, r.intensity, rt::Vector3f(0, 0, 0));
        rt::SetupLightColor(*l, r.factor);
        expectVec(values().GetVector(rt::kShaderVecSunColor), r.sun[0], r.sun[1], r.sun[2], r.sun[3], "SunColor");
        const rt::ColorRGBAf c = r.colour;
        const double i = r.intensity, f = r.factor;
        // The factor does count here: the third row's red is 0.2 * 0.2 * 1.5 * 2 = 0.12, while its
        // SunColor red leaves out the 2.
        expectVec(values().GetVector(rt::kShaderVecLightColor0Main), c.r * c.r * i * f, c.g * c.g * i * f,
                  c.b * c.b * i * f, c.a * i * f, "_LightColor0");
        // Each row starts with an empty scene; the light pointer is dead from here on.
        rt::GameObject::DestroyAll();
    }
    // 3.14 itself, not pi.
    EXPECT_EQ(ComputeSunColor(rt::ColorRGBAf(1, 1, 1, 1)).x, 3.14f);
}

TEST_F(FrameShaderVectors, SunDirectionFollowsTheMainDirectionalLight) {
    rt::Light* weak = light(rt::kLightDirectional, {1, 1, 1, 1}, 0.5f, rt::Vector3f(0, 90, 0));
    rt::Light* strong = light(rt::kLightDirectional, {1, 0.5f, 0.25f, 1}, 1.5f, rt::Vector3f(90, 0, 0));
    light(rt::kLightPoint, {1, 1, 1, 1}, 8, rt::Vector3f(0, 0, 0));
    // The point light has the highest intensity but is not directional, and the weaker directional
    // light was created first, so neither intensity alone nor creation order would give this
    // answer.
    EXPECT_EQ(rt::FindMainDirectionalLight(), strong);
    rt::SetupMainDirectionalLight(rt::FindMainDirectionalLight(), 1.0f);
    // Pitched down 90 degrees, the light shines down: towards it is up.
    expectVec(values().GetVector(rt::kShaderVecWorldSpaceLightPos0), 0, 1, 0, 0, "_WorldSpaceLightPos0");
    // Compared exactly, since both rows should carry the same vector and not two separately
    // rounded ones.
    EXPECT_EQ(values().GetVector(rt::kShaderVecSunDirection), values().GetVector(rt::kShaderVecWorldSpaceLightPos0));
    expectVec(values().GetVector(rt::kShaderVecSunColor), 1.5 * 3.14, 0.25 * 1.5 * 3.14, 0.0625 * 1.5 * 3.14,
              1.5 * 3.14, "SunColor");
    (void)weak;

    // No main light: "_LightColor0" is zero, the sun rows keep their values.
    const rt::Vector4f sunDirection = values().GetVector(rt::kShaderVecSunDirection);
    // Both sun rows are copied by value before the next set-up call; comparing against the live
    // table would compare it with itself.
    const rt::Vector4f sunColor = values().GetVector(rt::kShaderVecSunColor);
    rt::SetupMainDirectionalLight(nullptr, 1.0f);
    EXPECT_EQ(values().GetVector(rt::kShaderVecLightColor0Main), rt::Vector4f());
    EXPECT_EQ(values().GetVector(rt::kShaderVecSunDirection), sunDirection);
    EXPECT_EQ(values().GetVector(rt::kShaderVecSunColor), sunColor);
}

// The row holds near, far, 1/far and 1/near in that order, so near 0.5 and far 200 would give 0.5,
// 200, 0.005, 2.
TEST_F(FrameShaderVectors, CameraInfoBesideTheProjectionParameters) {
    const struct {
        float nearPlane, farPlane;
        double info[4];
    } rows[] = {
        {0.3f, 1000, {0.3, 1000, 0.001, 3.3333333}},
        {1, 50, {1, 50, 0.02, 1}},
        {0, 100, {0, 100, 0.01, 0}},  // a reciprocal of 0 is written as 0
        {0.5f, 0, {0.5, 0, 0, 2}},
    };
    for (const auto& r : rows) {
        rt::Camera* c = camera(r.nearPlane, r.farPlane);
        rt::SetupCameraShaderConstants(*c);
        const rt::Vector4f info = values().GetVector(rt::kShaderVecCameraInfo);
        expectVec(info, r.info[0], r.info[1], r.info[2], r.info[3], "_CameraInfo");
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(info[i]));
        const rt::Vector4f projection = values().GetVector(rt::kShaderVecProjectionParams);
        EXPECT_EQ(projection.y, r.nearPlane);
        EXPECT_EQ(projection.z, r.farPlane);
        // Both rows hold the same 1/far, bit for bit, also when far is 0 and both hold 0.
        EXPECT_EQ(projection.w, info.z);
        rt::GameObject::DestroyAll();
    }
}

TEST_F(FrameShaderVectors, EveryCameraOfAFrameWritesThem) {
    rt::Camera* first = camera(0.5f, 200);
    // Depth sets the drawing order: the camera at 0 writes its rows before the camera at 1.
    first->SetDepth(0);
    rt::Camera* second = camera(2, 400);
    second->SetDepth(1);
    light(rt::kLightDirectional, {1, 0, 0, 1}, 1, rt::Vector3f(0, 0, 0));
    // Clearing comes after the scene is built, so the log holds nothing but the frame.
    m_device.ClearCalls();
    rt::RenderCameras();
    const std::vector<std::string> lines = builtinLines();
    // The light rows are written again for each camera, each sun row directly after its built-in
    // counterpart. They are equal for both cameras because the light does not change within the
    // frame.
    const std::vector<std::string> perCamera = {
        "SetBuiltinVectorParam _WorldSpaceLightPos0 0,0,-1,0", "SetBuiltinVectorParam SunDirection 0,0,-1,0",
        "SetBuiltinVectorParam _LightColor0 1,0,0,1", "SetBuiltinVectorParam SunColor 3.14,0,0,3.14"};
    std::vector<std::string> expected = {"SetBuiltinVectorParam _WorldSpaceCameraPos 0,0,0,1",
                                         "SetBuiltinVectorParam _ProjectionParams 1,0.5,200,0.005",
                                         "SetBuiltinVectorParam _CameraInfo 0.5,200,0.005,2"};
    expected.insert(expected.end(), perCamera.begin(), perCamera.end());
    expected.push_back("SetBuiltinVectorParam _WorldSpaceCameraPos 0,0,0,1");
    expected.push_back("SetBuiltinVectorParam _ProjectionParams 1,2,400,0.0025");
    expected.push_back("SetBuiltinVectorParam _CameraInfo 2,400,0.0025,0.5");
    expected.insert(expected.end(), perCamera.begin(), perCamera.end());
    // The whole list is compared, so an extra, missing or reordered vector write fails as well as
    // a wrong value.
    EXPECT_EQ(lines, expected);
}

}  // namespace
