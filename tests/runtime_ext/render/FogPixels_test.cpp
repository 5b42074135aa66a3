// The layered fog's rows reaching a program on the OpenGL ES device: render settings read from
// their stored form (fog on, layered fog with the signs of its rates wrong), loaded, and two
// quads of one colour at 25 and at 40 in front of the camera drawn with a fog program of this
// test's own, which blends "FogColor" over the colour by clamp((depth - x) y) w of "FogInfo".
// The expected picture is this test's: a ray through each pixel's centre finds the quad, and
// the blend is worked out here from the stored fields (the fog colour squared, the rates
// taken positive and negative and scaled by 0.001) in doubles. Pixels on a quad's edge are
// left out.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/gfx/GlesGfxDevice.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderGlobals.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/RenderManager.h"
#include "platform/runtime/scene/Renderer.h"
#include "platform/runtime/scene/Transform.h"
#include "platform/runtime/settings/RenderSettings.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "support/GlesTestDevice.h"
#include "support/PngImage.h"
#include "support/SettingsLayoutWriter.h"

namespace {

const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

const int kWidth = 96, kHeight = 72;
const double kPi = 3.14159265358979323846;

struct RGB {
    double r, g, b;
};
const RGB kBackground{0.1, 0.1, 0.12};
const RGB kQuadColour{0.2, 0.45, 0.9};
const RGB kFogColour{0.8, 0.7, 0.5};  // stored; shaders get it squared
struct Quad {
    double x, y, z, size;
};
const Quad kNear{-8, 1, 25, 12}, kFar{14, -2, 40, 20};

const char* const kFogVertex = R"(
attribute vec3 zv_Vertex;
uniform highp mat4 zv_MatrixMVP;
varying highp float v_Depth;
void main() {
    gl_Position = zv_MatrixMVP * vec4(zv_Vertex, 1.0);
    v_Depth = gl_Position.w;
}
)";

const char* const kFogFragment = R"(
precision highp float;
uniform vec4 _Color;
uniform vec4 FogInfo;
uniform vec4 FogColor;
varying highp float v_Depth;
void main() {
    float f = clamp((v_Depth - FogInfo.x) * FogInfo.y, 0.0, 1.0) * FogInfo.w;
    gl_FragColor = vec4(mix(_Color.rgb, FogColor.rgb, f), 1.0);
}
)";

rt::Shader* fogShader() {
    static rt::Shader* shader = [] {
        rt::ShaderPass pass;
        pass.vertexSource = kFogVertex;
        pass.fragmentSource = kFogFragment;
        pass.channels.m_Channels = rt::kChannelMaskPosition;
        std::vector<rt::ShaderPass> passes{pass};
        return rt::Shader::Register(std::make_unique<rt::Shader>("test/LayeredFog", std::move(passes),
                                                                 std::vector<rt::ShaderPropertyInfo>(), 2000));
    }();
    return shader;
}

// Which quad the ray through pixel (px, py) (y up) meets, 0 for none: a camera at the origin
// looking along +z with a vertical field of 60 degrees.
int quadAt(double px, double py, double* depth) {
    const double tanHalf = std::tan(30.0 * kPi / 180), aspect = double(kWidth) / kHeight;
    const double dx = (px / kWidth * 2 - 1) * tanHalf * aspect, dy = (py / kHeight * 2 - 1) * tanHalf;
    const Quad* quads[2] = {&kNear, &kFar};
    for (int i = 0; i < 2; ++i) {
        const Quad& q = *quads[i];
        const double x = dx * q.z, y = dy * q.z;
        if (std::fabs(x - q.x) <= q.size / 2 && std::fabs(y - q.y) <= q.size / 2) {
            *depth = q.z;
            return i + 1;
        }
    }
    return 0;
}

class FogPixels : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        m_gles = testgles::makeDevice(kWidth, kHeight, &error);
        ASSERT_NE(m_gles, nullptr) << error;
        rt::SetGfxDevice(m_gles.get());
        rt::GetScreenManager().SetSize(kWidth, kHeight);
    }
    void TearDown() override {
        rt::GameObject::DestroyAll();
        delete m_material;
        rt::GetRenderSettings().Reset();
        rt::ResetBuiltinShaderParams();
        rt::ResetGlobalShaderProperties();
        rt::SetGfxDevice(nullptr);
        m_gles.reset();
        rt::GetScreenManager().Reset();
    }

    void quad(const Quad& q) {
        rt::GameObject* o = rt::GameObject::CreatePrimitive(rt::kPrimitiveQuad);
        o->GetTransform().SetPosition(rt::Vector3f(float(q.x), float(q.y), float(q.z)));
        o->GetTransform().SetLocalScale(rt::Vector3f(float(q.size), float(q.size), 1));
        o->QueryComponent<rt::Renderer>()->SetMaterial(m_material, 0);
    }

    std::unique_ptr<rt::GlesGfxDevice> m_gles;
    rt::Material* m_material = nullptr;
};

TEST_F(FogPixels, TheFogColourBlendsInWithDistance) {
    zvtest::RenderSettingsLayout stored;
    stored.fog = true;
    stored.fogMode = 1;
    stored.fogType = 3;
    stored.fogColor = {float(kFogColour.r), float(kFogColour.g), float(kFogColour.b), 1};
    stored.fogInfo = {20, -30, 2, 0.9f};  // the update turns the signs of y and z round
    const std::vector<uint8_t> bytes = stored.bytes();
    rt::RenderSettings& settings = rt::GetRenderSettings();
    ASSERT_TRUE(settings.ReadFromBytes(bytes.data(), bytes.size()));
    settings.AwakeFromLoad();

    m_material = rt::Material::CreateMaterial(fogShader(), 0);
    m_material->SetColor(rt::PropertyToID("_Color"),
                         rt::ColorRGBAf(float(kQuadColour.r), float(kQuadColour.g), float(kQuadColour.b), 1));
    rt::GameObject* eye = rt::GameObject::Create("camera");
    rt::Camera* camera = eye->AddComponent<rt::Camera>();
    camera->SetFov(60);
    camera->SetFar(200);
    camera->SetClearFlags(rt::kClearSolidColor);
    camera->SetBackgroundColor(rt::ColorRGBAf(float(kBackground.r), float(kBackground.g), float(kBackground.b), 1));
    quad(kNear);
    quad(kFar);
    rt::RenderCameras();

    std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4);
    ASSERT_TRUE(m_gles->ReadPixels(0, 0, kWidth, kHeight, px.data()));
    const testimg::Image shown = testimg::fromBottomUp(px.data(), kWidth, kHeight);

    // The rows as this test makes them from the stored fields.
    const double start = 20, rate = 30 * 0.001, strength = 0.9;
    const RGB fog{kFogColour.r * kFogColour.r, kFogColour.g * kFogColour.g, kFogColour.b * kFogColour.b};
    auto shade = [&](double depth) {
        const double f = std::fmin(1.0, std::fmax(0.0, (depth - start) * rate)) * strength;
        return RGB{kQuadColour.r + (fog.r - kQuadColour.r) * f, kQuadColour.g + (fog.g - kQuadColour.g) * f,
                   kQuadColour.b + (fog.b - kQuadColour.b) * f};
    };
    testimg::Image expected(kWidth, kHeight);
    testimg::Image compared = shown;
    int counts[3] = {0, 0, 0}, skipped = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            double depth = 0;
            const int what = quadAt(x + 0.5, y + 0.5, &depth);
            const RGB c = what ? shade(depth) : kBackground;
            uint8_t* e = expected.at(x, kHeight - 1 - y);
            e[0] = uint8_t(std::lround(c.r * 255));
            e[1] = uint8_t(std::lround(c.g * 255));
            e[2] = uint8_t(std::lround(c.b * 255));
            e[3] = 255;
            bool edge = false;
            for (double ox : {-0.34, 0.34})
                for (double oy : {-0.34, 0.34}) {
                    double d2 = 0;
                    edge = edge || quadAt(x + 0.5 + ox, y + 0.5 + oy, &d2) != what;
                }
            if (edge) {
                ++skipped;
                std::copy(e, e + 4, compared.at(x, kHeight - 1 - y));  // left out of the comparison
                continue;
            }
            ++counts[what];
        }
    testgles::expectPicture("layered-fog-two-distances", expected, compared);
    testimg::writePng(testgles::pictureFolder() + "/layered-fog-two-distances-shown.png", shown);
    EXPECT_GT(counts[1], 400);
    EXPECT_GT(counts[2], 400);
    EXPECT_LT(skipped, 300);
    // The two distances differ as the blend says: 0.135 and 0.54 of the fog colour.
    const RGB nearColour = shade(25), farColour = shade(40);
    EXPECT_NEAR((nearColour.b - kQuadColour.b) / (fog.b - kQuadColour.b), 0.135, 1e-12);
    EXPECT_NEAR((farColour.b - kQuadColour.b) / (fog.b - kQuadColour.b), 0.54, 1e-12);
}

}  // namespace
