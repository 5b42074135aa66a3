// Scripts drawing through the OpenGL ES device: a quad made, textured and coloured from Lua
// and seen by a camera set up from Lua; a camera drawing into a render texture that another
// quad then shows; and a blit. The pictures read back are compared with this test's own
// composition of what the script asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/gfx/GlesGfxDevice.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/RenderManager.h"
#include "support/GlesTestDevice.h"
#include "support/PixelCompositor.h"
#include "support/TbxStateFixture.h"

namespace {

using testimg::Blend;
using testimg::RGBAf;

const int kWidth = 160, kHeight = 120;

class TbxRenderingPixelsTest : public zvtest::TbxStateTest {
protected:
    void SetUp() override {
        zvtest::TbxStateTest::SetUp();
        std::string error;
        m_gles = testgles::makeDevice(kWidth, kHeight, &error);
        ASSERT_NE(m_gles, nullptr) << error;
        rt::SetGfxDevice(m_gles.get());
        rt::GetScreenManager().SetSize(kWidth, kHeight);
    }
    void TearDown() override {
        zvtest::TbxStateTest::TearDown();  // the scene's objects go while the device is there
        rt::SetGfxDevice(nullptr);
        m_gles.reset();
        rt::GetScreenManager().Reset();
    }

    // Renders the frame's cameras and reads the device's own target back (top row first).
    testimg::Image renderAndRead(const std::string& picture) {
        rt::RenderCameras();
        std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4);
        EXPECT_TRUE(m_gles->ReadPixels(0, 0, kWidth, kHeight, px.data()));
        testimg::Image shown = testimg::fromBottomUp(px.data(), kWidth, kHeight);
        testimg::writePng(testgles::pictureFolder() + "/" + picture, shown);
        return shown;
    }

    void expectMatches(const testimg::Image& expected, const testimg::Image& shown, const std::string& picture) {
        testimg::writePng(testgles::pictureFolder() + "/" + picture, expected);
        const testimg::Difference d = testimg::compare(expected, shown);
        EXPECT_LE(d.worst, 2) << d.describe(expected, shown);
    }

    std::unique_ptr<rt::GlesGfxDevice> m_gles;
};

// An orthographic camera 5 units behind the origin, 2 units high: 60 pixels a unit.
const char* const kCamera = R"lua(
    local camObject = GameObject.New("cam")
    camObject.transform.position = Vector3.New(0, 0, -5)
    cam = camObject:AddComponent("Camera")
    cam.orthographic = true
    cam.orthographicSize = 1
    cam.clearFlags = 2
    cam.backgroundColor = Color.New(0.1, 0.2, 0.3, 1)
)lua";

RGBAf background() { return {0.1f, 0.2f, 0.3f, 1.0f}; }

// The bytes a colour component becomes in an RGBA32 texture, as a float again.
float stored(float v) { return std::lround(v * 255.0f) / 255.0f; }

TEST_F(TbxRenderingPixelsTest, AQuadWithAScriptMadeMaterialAndTexture) {
    ASSERT_EQ(run(kCamera), "");
    // A quad 2 x 1 units (120 x 60 pixels) in the middle, with a 4 x 2 texture drawn point
    // sampled, tinted through the material's colour, and a second one to the upper left whose
    // property block overrides the tint.
    ASSERT_EQ(run(R"lua(
        local maker = GameObject.New("maker")
        local quad = maker:CreatePrimitive(5)
        quad.transform.localScale = Vector3.New(2, 1, 1)
        local tex = ZVNEngine.Texture2D.New(4, 2, 4, false)
        tex.filterMode = 0
        for y = 0, 1 do
            for x = 0, 3 do tex:SetPixel(x, y, Color.New(x / 3, y, 1 - x / 3, 1)) end
        end
        local mat = Material.New(Shader.Find("zvn/Alpha-UVOffset"))
        mat:SetTexture("_MainTex", tex)
        mat:SetColor("_Color", Color.New(1, 1, 0.5, 1))
        quad:GetComponent("Renderer").material = mat

        local small = maker:CreatePrimitive(5)
        small.transform.position = Vector3.New(-0.9, 0.75, 1)
        small.transform.localScale = Vector3.New(0.4, 0.4, 1)
        local r = small:GetComponent("Renderer")
        r.sharedMaterial = mat
        local block = MaterialPropertyBlock.New()
        block:AddColor("_Color", Color.New(0, 1, 0, 1))
        r:SetPropertyBlock(block)
    )lua"),
              "");
    const testimg::Image shown = renderAndRead("script-quad.png");

    testimg::Canvas canvas(kWidth, kHeight, background());
    // Texel (x, y) of the 4 x 2 texture, row 0 at the bottom (v from 0 at the top in `quad`).
    auto texel = [](float u, float v, const RGBAf& tint) {
        const int x = std::min(3, static_cast<int>(u * 4.0f)), y = std::min(1, static_cast<int>((1.0f - v) * 2.0f));
        return RGBAf{stored(x / 3.0f) * tint.r, stored(static_cast<float>(y)) * tint.g,
                     stored(1.0f - x / 3.0f) * tint.b, tint.a};
    };
    // The small quad: centre (-0.9, 0.75) -> pixel (26, 105), 24 pixels square.
    canvas.quad(14, 93, 38, 117, Blend::Alpha, [&](float u, float v) { return texel(u, v, {0, 1, 0, 1}); });
    canvas.quad(20, 30, 140, 90, Blend::Alpha, [&](float u, float v) { return texel(u, v, {1, 1, 0.5f, 1}); });
    expectMatches(canvas.image(), shown, "script-quad-expected.png");
}

TEST_F(TbxRenderingPixelsTest, ACameraDrawsIntoARenderTextureThatAQuadThenShows) {
    ASSERT_EQ(run(kCamera), "");
    // The first camera (depth -1) sees only layer 8: a white quad over the left half of a
    // 32 x 32 render texture cleared to red. The main camera shows that texture on a quad.
    ASSERT_EQ(run(R"lua(
        local target = RenderTexture.New(32, 32, 24)
        local offObject = GameObject.New("offscreen")
        offObject.transform.position = Vector3.New(0, 0, -5)
        local off = offObject:AddComponent("Camera")
        off.orthographic = true off.orthographicSize = 1 off.depth = -1
        off.cullingMask = 256 off.clearFlags = 2 off.backgroundColor = Color.New(1, 0, 0, 1)
        off.targetTexture = target
        cam.cullingMask = -1 - 256

        local maker = GameObject.New("maker")
        local inside = maker:CreatePrimitive(5)
        inside.layer = 8
        inside.transform.position = Vector3.New(-0.5, 0, 0)
        inside.transform.localScale = Vector3.New(1, 2, 1)
        local shown = maker:CreatePrimitive(5)
        local mat = Material.New(Shader.Find("Default"))
        mat:SetTexture("_MainTex", target)
        target.filterMode = 0
        shown:GetComponent("Renderer").material = mat
    )lua"),
              "");
    const testimg::Image shown = renderAndRead("render-texture-quad.png");
    testimg::Canvas canvas(kWidth, kHeight, background());
    // The shown quad: 1 x 1 unit = 60 pixels square in the middle; its left half white.
    canvas.quad(50, 30, 110, 90, Blend::Alpha,
                [](float u, float) { return u < 0.5f ? RGBAf{1, 1, 1, 1} : RGBAf{1, 0, 0, 1}; });
    expectMatches(canvas.image(), shown, "render-texture-quad-expected.png");
}

TEST_F(TbxRenderingPixelsTest, ABlitCopiesATextureOverTheWholeTarget) {
    ASSERT_EQ(run(R"lua(
        local tex = ZVNEngine.Texture2D.New(2, 1, 4, false)
        tex.filterMode = 0
        tex:SetPixel(0, 0, Color.New(0, 0, 1, 1))
        tex:SetPixel(1, 0, Color.New(1, 1, 0, 1))
        Graphics.Blit(tex, nil)
    )lua"),
              "");
    std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4);
    ASSERT_TRUE(m_gles->ReadPixels(0, 0, kWidth, kHeight, px.data()));
    const testimg::Image shown = testimg::fromBottomUp(px.data(), kWidth, kHeight);
    testimg::writePng(testgles::pictureFolder() + "/blit.png", shown);
    testimg::Canvas canvas(kWidth, kHeight, {0, 0, 0, 0});
    canvas.quad(0, 0, kWidth, kHeight, Blend::Alpha,
                [](float u, float) { return u < 0.5f ? RGBAf{0, 0, 1, 1} : RGBAf{1, 1, 0, 1}; });
    expectMatches(canvas.image(), shown, "blit-expected.png");
}

}  // namespace
