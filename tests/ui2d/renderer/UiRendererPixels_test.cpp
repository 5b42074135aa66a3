// The 2D renderer drawing for real: a frame of textured quads recorded, batched and drawn on
// the OpenGL ES device into a 256 x 256 target, read back and compared with this test's own
// composition of the same quads (within 2 per channel). The scissored quad is drawn with the
// scissor test and with the viewport emulation of renderer kinds 1 and 2; both must give the
// same picture.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/Texture.h"
#include "support/UiPixelFixture.h"

using testimg::Blend;
using testimg::RGBAf;

namespace {

const int kSize = testgles::kUiTargetSize;
const RGBAf kBackground{40 / 255.0f, 60 / 255.0f, 80 / 255.0f, 1.0f};

struct Texel {
    uint8_t r, g, b, a;
};
typedef std::function<Texel(int x, int y)> TexelFn;

RGBAf toF(const Texel& t) { return {t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, t.a / 255.0f}; }
RGBAf mul(const RGBAf& a, const RGBAf& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The test's textures; each draws with point sampling so texels map to whole pixels.
struct TestTexture {
    UiTexture2D* tex = nullptr;
    TexelFn texel;
    int w = 0, h = 0;
};

class UiRendererPixels : public testgles::UiPixelFixture {
public:
    UiRendererPixels() : UiPixelFixture(kBackground) {}
    void TearDown() override {
        ReleaseRender();
        e2d::Director::destroyInstance();
        for (TestTexture& t : textures) t.tex->release();
        textures.clear();
        closeTarget();
    }

    TestTexture& makeTexture(int w, int h, UiTexture2D::PixelFormat format, TexelFn texel) {
        const bool a8 = format == UiTexture2D::PixelFormat::A8;
        std::vector<uint8_t> data;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Texel t = texel(x, y);
                if (a8) {
                    data.push_back(t.a);
                } else {
                    data.insert(data.end(), {t.r, t.g, t.b, t.a});
                }
            }
        TestTexture t;
        t.tex = new UiTexture2D();
        EXPECT_TRUE(t.tex->initWithData(data.data(), static_cast<int>(data.size()), format, w, h,
                                        e2d::Size(float(w), float(h))));
        t.tex->getRuntimeTexture()->SetFilterMode(rt::TextureFilterMode::Point);
        t.texel = texel;
        t.w = w;
        t.h = h;
        textures.push_back(t);
        return textures.back();
    }

    // A quad over pixels [x0, x1) x [y0, y1) (y up), texture coordinates v0..v1 from top to
    // bottom, in the 2D world whose origin is the target's centre.
    const e2d::VertexQuad* quad(int x0, int y0, int x1, int y1, e2d::Color4B c, float v1 = 1.0f) {
        quadStore.emplace_back(1);
        e2d::VertexQuad& q = quadStore.back()[0];
        const float h = kSize / 2.0f;
        q.tl.position = e2d::Vec3(x0 - h, y1 - h, 0);
        q.bl.position = e2d::Vec3(x0 - h, y0 - h, 0);
        q.tr.position = e2d::Vec3(x1 - h, y1 - h, 0);
        q.br.position = e2d::Vec3(x1 - h, y0 - h, 0);
        q.tl.uv = {0, 0};
        q.bl.uv = {0, v1};
        q.tr.uv = {1, 0};
        q.br.uv = {1, v1};
        q.tl.colour = q.bl.colour = q.tr.colour = q.br.colour = c;
        return quadStore.back().data();
    }

    static int texelOf(float f, int n) { return std::min(n - 1, static_cast<int>(f * n)); }

    // Records the frame, draws it on the device and returns what was read back; the same
    // frame is composed into `expected`.
    testimg::Image drawFrame(int rendererKind, testimg::Canvas* expected) {
        gles->SetRendererKind(rendererKind);
        UiRenderer* renderer = CreateRender();
        renderer->init();
        const e2d::Mat4 identity;
        const e2d::Color4B white(255, 255, 255, 255);

        // The composition follows the recording, quad for quad.
        const testimg::Image shown = renderFrame(renderer, [&](UiRenderer* r) {
            // Alpha blending, tinted.
            TestTexture& a = makeTexture(16, 16, UiTexture2D::PixelFormat::RGBA8888, [](int x, int y) {
                return Texel{uint8_t(x * 17), uint8_t(255 - y * 17), 60, uint8_t(40 + (x + y) * 6)};
            });
            const e2d::Color4B tint(255, 200, 100, 230);
            r->drawQuads(a.tex, gGUITextureMat, 1, identity, 1, quad(16, 160, 80, 224, tint), 0, nullptr);
            // Additive over it, with a vertex alpha.
            TestTexture& b = makeTexture(16, 16, UiTexture2D::PixelFormat::RGBA8888, [](int x, int y) {
                return Texel{200, uint8_t(x * 16), uint8_t(y * 16), uint8_t(((x ^ y) & 1) ? 228 : 128)};
            });
            const e2d::Color4B fade(255, 255, 255, 200);
            r->drawQuads(b.tex, gGUITextureMat, 3, identity, 1, quad(48, 128, 112, 192, fade), 1, nullptr);
            // Premultiplied colour.
            TestTexture& p = makeTexture(16, 16, UiTexture2D::PixelFormat::RGBA8888, [](int x, int y) {
                const int alpha = 64 + x * 12;
                auto pm = [alpha](int c) { return uint8_t((c * alpha + 127) / 255); };
                return Texel{pm(x * 17), pm(y * 17), pm(200), uint8_t(alpha)};
            });
            r->drawQuads(p.tex, gGUITextureMat, 2, identity, 1, quad(144, 160, 208, 224, white), 2, nullptr);
            // A quad clipped by a scissor rectangle, then the full frame again.
            TestTexture& s = makeTexture(16, 16, UiTexture2D::PixelFormat::RGBA8888, [](int x, int y) {
                return Texel{uint8_t(255 - x * 10), 230, uint8_t(y * 15), 255};
            });
            r->setScissorRect(140, 40, 40, 30, 10);
            r->drawQuads(s.tex, gGUITextureMat, 1, identity, 1, quad(128, 16, 224, 112, white), 11, nullptr);
            r->setScissorRect(0, 0, kSize, kSize, 12);
            // The gray effect.
            TestTexture& g = makeTexture(16, 16, UiTexture2D::PixelFormat::RGBA8888, [](int x, int y) {
                return Texel{uint8_t(x * 17), uint8_t(y * 17), uint8_t(255 - x * 8), uint8_t(((x + y) % 3) ? 255 : 120)};
            });
            r->drawQuads(g.tex, gGUITextureMatGray, 1, identity, 1, quad(16, 16, 80, 80, white), 20, nullptr);
            // A separate alpha texture (its red channel).
            TestTexture& colour = makeTexture(16, 16, UiTexture2D::PixelFormat::RGBA8888, [](int x, int y) {
                return Texel{uint8_t(y * 17), 90, uint8_t(x * 17), 255};
            });
            TestTexture& alphaTex = makeTexture(16, 16, UiTexture2D::PixelFormat::RGBA8888, [](int x, int) {
                return Texel{uint8_t(x * 17), uint8_t(x * 17), uint8_t(x * 17), 255};
            });
            alphaTex.tex->retain();  // the colour texture takes one reference
            colour.tex->setAlphaTexture(alphaTex.tex);
            r->drawQuads(colour.tex, gGUITextureAlphaTexMat, 1, identity, 1, quad(96, 72, 128, 104, white), 21, nullptr);
            // Colour and alpha in one image: colour in the upper half, alpha as grey below it.
            TestTexture& combined = makeTexture(16, 32, UiTexture2D::PixelFormat::RGBA8888, [](int x, int y) {
                if (y < 16) return Texel{250, uint8_t(x * 16), uint8_t(y * 16), 255};
                const uint8_t al = uint8_t(255 - (y - 16) * 15);
                return Texel{al, al, al, 255};
            });
            combined.tex->setCombineAlpha(true);
            r->drawQuads(combined.tex, gGUITextureRGBAlphaMat, 1, identity, 1, quad(16, 88, 48, 120, white, 0.5f), 22,
                         nullptr);
            // Text: the vertex colour with the glyph atlas's alpha.
            TestTexture& glyphs = makeTexture(16, 16, UiTexture2D::PixelFormat::A8, [](int x, int y) {
                return Texel{0, 0, 0, uint8_t(((x / 4 + y / 4) & 1) ? 255 : x * 10)};
            });
            r->drawQuads(glyphs.tex, gGUITextMat, 1, identity, 1, quad(216, 130, 248, 162, e2d::Color4B(255, 220, 0, 255)),
                         23, nullptr);

            if (expected) {
                auto sample = [](const TestTexture& t, float u, float v) {
                    return toF(t.texel(texelOf(u, t.w), texelOf(v, t.h)));
                };
                auto vc = [](e2d::Color4B c) { return RGBAf{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; };
                testimg::Canvas& e = *expected;
                e.quad(16, 160, 80, 224, Blend::Alpha, [&](float u, float v) { return mul(sample(a, u, v), vc(tint)); });
                e.quad(48, 128, 112, 192, Blend::Additive, [&](float u, float v) { return mul(sample(b, u, v), vc(fade)); });
                e.quad(144, 160, 208, 224, Blend::Premultiplied, [&](float u, float v) { return sample(p, u, v); });
                const int clip[4] = {140, 40, 40, 30};
                e.quad(128, 16, 224, 112, Blend::Alpha, [&](float u, float v) { return sample(s, u, v); }, clip);
                e.quad(16, 16, 80, 80, Blend::Alpha, [&](float u, float v) { return testimg::gray(sample(g, u, v)); });
                e.quad(96, 72, 128, 104, Blend::Alpha, [&](float u, float v) {
                    RGBAf c = sample(colour, u, v);
                    c.a = sample(alphaTex, u, v).r;
                    return c;
                });
                e.quad(16, 88, 48, 120, Blend::Alpha, [&](float u, float v) {
                    RGBAf c = sample(combined, u, v * 0.5f);
                    c.a = sample(combined, u, v * 0.5f + 0.5f).r;
                    return c;
                });
                e.quad(216, 130, 248, 162, Blend::Alpha, [&](float u, float v) {
                    RGBAf c = vc(e2d::Color4B(255, 220, 0, 255));
                    c.a *= sample(glyphs, u, v).a;
                    return c;
                });
            }
        });
        return shown;
    }

    std::deque<TestTexture> textures;  // references to entries stay valid
    std::vector<std::vector<e2d::VertexQuad>> quadStore;
};

}  // namespace

TEST_F(UiRendererPixels, BlendModesScissorGrayAndAlphaLayoutsMatchTheComposition) {
    testimg::Canvas canvas(kSize, kSize, kBackground);
    const testimg::Image shown = drawFrame(0, &canvas);
    expectPicture("ui-frame", canvas, shown);

    // Not a frame of background: every quad left its mark.
    int changed = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) changed += shown.at(x, y)[0] != 40 || shown.at(x, y)[1] != 60;
    EXPECT_GT(changed, 64 * 64 * 3);
}

TEST_F(UiRendererPixels, TheViewportEmulationOfTheScissorDrawsTheSamePicture) {
    testimg::Canvas canvas(kSize, kSize, kBackground);
    const testimg::Image withScissor = drawFrame(0, &canvas);
    for (TestTexture& t : textures) t.tex->release();
    textures.clear();
    ReleaseRender();
    const testimg::Image emulated = drawFrame(1, nullptr);
    testimg::writePng(testgles::pictureFolder() + "/ui-frame-viewport-scissor.png", emulated);
    ASSERT_TRUE(GetRenderer()->isViewportScissor());
    const testimg::Difference d = testimg::compare(canvas.image(), emulated);
    EXPECT_LE(d.worst, 2) << d.describe(canvas.image(), emulated);
    EXPECT_LE(testimg::compare(withScissor, emulated).worst, 1);
}
