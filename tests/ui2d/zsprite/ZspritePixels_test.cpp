// Sheets drawn for real on the OpenGL ES device: frames of a zsprite sheet (stored plain,
// stored turned a quarter, and the mirrored copy of an animation) shown by UI sprites and the
// animation action, and an art-font number, each read back and compared with this test's own
// composition of the pictures it wrote into the sheets (within 2 per channel).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/Texture.h"
#include "support/UiPixelFixture.h"
#include "zsprite/ZspriteWriter.h"
#include "ui2d/artfont/LabelArtFont.h"
#include "ui2d/director/UiDirectorServices.h"
#include "ui2d/sprite/ResSpriteAnimate.h"
#include "ui2d/sprite/SpriteUI.h"
#include "ui2d/zsprite/UiResZsprite.h"
#include "ui2d/zsprite/UiResZspriteManager.h"

namespace {

using testimg::Blend;
using testimg::RGBAf;
using zspritefile::Rgba;

const int kSize = testgles::kUiTargetSize;
const RGBAf kBackground{40 / 255.0f, 60 / 255.0f, 80 / 255.0f, 1.0f};

// The sprite picture, 16 x 12, y from the top: red runs with x, green with y, a stripe of
// half-transparent texels.
const int kPw = 16, kPh = 12;
Rgba picture(int x, int y) {
    return Rgba{uint8_t(40 + x * 13), uint8_t(30 + y * 18), uint8_t((x * 7 + y * 11) % 256),
                uint8_t((x + y) % 5 == 0 ? 120 : 255)};
}

// Glyph masks 8 wide: "1" a bar, "2" three bars and two joins, "7" a top bar and a stroke.
bool glyphInk(char digit, int x, int y) {
    switch (digit) {
        case '1':
            return x >= 3 && x < 5;
        case '2':
            return y < 2 || (y >= 4 && y < 6) || y >= 8 || (y < 5 && x >= 6) || (y > 5 && x < 2);
        default:
            return y < 2 || (x >= 5 && x < 7) || (y == 6 && x >= 2);
    }
}
const int kGlyphHeight[3] = {12, 10, 12};  // '1', '2', '7'
const char kGlyphs[3] = {'1', '2', '7'};

RGBAf toF(const Rgba& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

class ZspritePixelsTest : public testgles::UiPixelFixture {
protected:
    ZspritePixelsTest() : UiPixelFixture(kBackground) {}
    void SetUp() override {
        openTarget();
        if (HasFatalFailure()) return;
        UiDirectorServices::install();
        director = e2d::Director::getInstance();
        openView();
        manager = UiResZspriteManager::getInstance();
    }
    void TearDown() override {
        for (ResObj* r : held) r->release();
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
        UiDirectorServices::uninstall();
        closeTarget();
    }

    // Presents the bytes as a sheet, waits until it is ready, and samples its texels at
    // their centres (point filtering), as the composition does.
    UiResZsprite* sheetOf(const char* name, const zspritefile::Bytes& bytes) {
        ResObj* object = nullptr;
        manager->AsyncPresent(bytes.data(), bytes.size(), name, nullptr, &object, 1, static_cast<unsigned>(-1), false);
        for (int i = 0; i < 5000 && object->GetLoadState() != kResStateReady && object->GetLoadState() != kResStateFailed;
             ++i) {
            director->stepFrame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(kResStateReady, object->GetLoadState());
        auto* sheet = static_cast<UiResZsprite*>(object);
        for (UiTexture2D* t : sheet->GetTextures()) t->getRuntimeTexture()->SetFilterMode(rt::TextureFilterMode::Point);
        sheet->retain();
        held.push_back(sheet);
        return sheet;
    }

    // Records the nodes in the director's renderer, draws them and reads the target back.
    testimg::Image draw(const std::vector<e2d::Node*>& nodes) {
        return renderFrame(GetRenderer(), [&nodes](UiRenderer* r) {
            for (e2d::Node* n : nodes) n->visit(r, e2d::Mat4(), 0);
        });
    }

    // A node placed so its origin lands on pixel (x, y) of the target, scaled.
    static void place(e2d::Node* n, int x, int y, float scale) {
        n->setScale(scale);
        n->setPosition(static_cast<float>(x - kSize / 2) + n->getAnchorPointInPoints().x * scale,
                       static_cast<float>(y - kSize / 2) + n->getAnchorPointInPoints().y * scale);
    }

    e2d::Director* director = nullptr;
    UiResZspriteManager* manager = nullptr;
    std::vector<ResObj*> held;
};

TEST_F(ZspritePixelsTest, SheetFramesPlainTurnedAndMirroredLandOnTheirPixels) {
    // One 64 x 32 image: the picture at (0, 0), and turned a quarter clockwise at (20, 0)
    // (a region 12 wide and 16 high whose right edge holds the picture's top row).
    zspritefile::Sheet1 s;
    s.images.push_back({zspritefile::tga(64, 32,
                                         [](int x, int y) {
                                             if (x < kPw && y < kPh) return picture(x, y);
                                             if (x >= 20 && x < 20 + kPh && y < kPw) return picture(y, kPh - 1 - (x - 20));
                                             return Rgba{0, 0, 0, 0};
                                         }),
                        {}});
    auto frame = [](float fx, bool rotated) {
        zspritefile::Frame1 f;
        f.fx = fx;
        f.width = kPw;
        f.height = kPh;
        f.rotated = rotated;
        return f;
    };
    zspritefile::Animation1 plain, turned, walk;
    plain.name = "plain";
    plain.frames = {frame(0, false)};
    turned.name = "turned";
    turned.frames = {frame(20 / 64.0f, true)};
    walk.name = "walk";
    walk.mirrorName = "walk_m";
    walk.frames = {frame(0, false)};
    s.animations = {plain, turned, walk};
    sheetOf("sprites.zsprite", zspritefile::writeFormat1(s));

    SpriteUI* a = SpriteUI::createWithResZSpriteLoader("sprites.zsprite", "plain", 0);
    SpriteUI* b = SpriteUI::createWithResZSpriteLoader("sprites.zsprite", "turned", 0);
    e2d::Sprite* c = e2d::Sprite::create();
    ResSpriteAnimate* mirrored = ResSpriteAnimate::create("sprites.zsprite", "walk_m");
    mirrored->retain();
    mirrored->startWithTarget(c);
    manager->update(0.0f);
    mirrored->step(0.01f);
    for (e2d::Sprite* sprite : {static_cast<e2d::Sprite*>(a), static_cast<e2d::Sprite*>(b), c}) {
        ASSERT_NE(nullptr, sprite->getTexture());
        sprite->setAnchorPoint(e2d::Vec2(0, 0));
    }
    place(a, 16, 16, 4);
    place(b, 100, 16, 4);
    place(c, 176, 16, 4);
    const testimg::Image shown = draw({a, b, c});

    testimg::Canvas canvas(kSize, kSize, kBackground);
    auto texel = [](float u, float v, bool mirror) {
        int x = std::min(kPw - 1, static_cast<int>(u * kPw)), y = std::min(kPh - 1, static_cast<int>(v * kPh));
        return toF(picture(mirror ? kPw - 1 - x : x, y));
    };
    canvas.quad(16, 16, 16 + 4 * kPw, 16 + 4 * kPh, Blend::Alpha, [&](float u, float v) { return texel(u, v, false); });
    canvas.quad(100, 16, 100 + 4 * kPw, 16 + 4 * kPh, Blend::Alpha, [&](float u, float v) { return texel(u, v, false); });
    canvas.quad(176, 16, 176 + 4 * kPw, 16 + 4 * kPh, Blend::Alpha, [&](float u, float v) { return texel(u, v, true); });
    expectPicture("zsprite-frames", canvas, shown);
    // Not the background: the top-left texel of the plain picture is where it should be.
    const uint8_t* p = shown.at(18, kSize - 1 - 62);
    EXPECT_EQ(40, p[0]);  // picture(0, 0) is 120 alpha: 40 over the background's 40
    EXPECT_NE(shown.at(18, kSize - 1 - 30)[0], shown.at(78, kSize - 1 - 30)[0]);
    mirrored->stop();
    mirrored->release();
}

TEST_F(ZspritePixelsTest, AnArtFontNumberLandsGlyphByGlyph) {
    // The glyphs '1', '2' and '7' side by side in a 32 x 16 image, white ink on nothing.
    zspritefile::Sheet2 s;
    s.image = zspritefile::tga(32, 16, [](int x, int y) {
        const int g = x / 8;
        if (g > 2 || y >= kGlyphHeight[g]) return Rgba{0, 0, 0, 0};
        return glyphInk(kGlyphs[g], x % 8, y) ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
    });
    for (int g = 0; g < 3; ++g) {
        zspritefile::Frame2 f;
        f.x = static_cast<uint16_t>(8 * g);
        f.width = 8;
        f.height = static_cast<uint16_t>(kGlyphHeight[g]);
        f.name = std::string("n_") + kGlyphs[g];
        s.frames.push_back(f);
    }
    sheetOf("digits.zsprite", zspritefile::writeFormat2(s));

    LabelArtFont* label = LabelArtFont::createWithSpriteFile("digits.zsprite");
    manager->update(0.0f);
    ASSERT_TRUE(label->IsLoaded());
    label->setFontPrefix("n_");
    label->setContentString("721");
    label->setHorzSpace(1);
    label->setAlignType(LabelArtFont::kAlignLeft);
    label->setColor(e2d::Color3B(255, 220, 0));
    label->BuildVertices();
    ASSERT_EQ(e2d::Size(27, 12), label->getContentSize());
    place(label, 20, 150, 3);
    const testimg::Image shown = draw({label});

    // '7' at x 0, '2' at 9 (10 high: one up in the 12-high line), '1' at 18; three pixels a unit.
    testimg::Canvas canvas(kSize, kSize, kBackground);
    const int order[3] = {2, 1, 0};
    const RGBAf tint{1.0f, 220 / 255.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        const int g = order[i], h = kGlyphHeight[g];
        const int x0 = 20 + 3 * 9 * i, y0 = 150 + 3 * ((12 - h) / 2);
        canvas.quad(x0, y0, x0 + 24, y0 + 3 * h, Blend::Alpha, [&](float u, float v) {
            const int x = std::min(7, static_cast<int>(u * 8)), y = std::min(h - 1, static_cast<int>(v * h));
            RGBAf c = tint;
            c.a = glyphInk(kGlyphs[g], x, y) ? 1.0f : 0.0f;
            return c;
        });
    }
    expectPicture("art-font-number", canvas, shown);
    // Ink of the '7''s top bar is there, in the label's colour.
    const uint8_t* ink = shown.at(22, kSize - 1 - 184);
    EXPECT_EQ(255, ink[0]);
    EXPECT_EQ(220, ink[1]);
    EXPECT_EQ(0, ink[2]);
}

}  // namespace
