// Nine-patch sprites and a pressed button drawn for real on the OpenGL ES device (a 256 x 256
// target, one design point a pixel, the design origin at its centre), each frame read back and
// compared with this test's own composition (within 2 per channel): a zsprite frame with
// insets stretched to three sizes and shown plain, and a button whose highlighted background
// shows once it is pressed, zoomed to 1.1 about its centre.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/extension/ControlButton.h"
#include "platform/engine2d/nodes/Scene.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/Texture.h"
#include "support/UiPixelFixture.h"
#include "ui/controls/Scale9SpriteUI.h"
#include "ui2d/director/UiDirectorServices.h"
#include "ui2d/zsprite/UiResZsprite.h"
#include "ui2d/zsprite/UiResZspriteManager.h"
#include "zsprite/ZspriteWriter.h"

namespace {

using testimg::Blend;
using testimg::RGBAf;
using zspritefile::Rgba;

const int kSize = testgles::kUiTargetSize;
const RGBAf kBackground{30 / 255.0f, 30 / 255.0f, 60 / 255.0f, 1.0f};

// The nine-patch picture, 20 x 16 at (0, 0), y from the top: every texel its own colour.
// Insets left 5, right 4, bottom 3, top 6: the centre is (5, 6) to (16, 13).
const int kPw = 20, kPh = 16, kLeft = 5, kRight = 4, kBottom = 3, kTop = 6;
Rgba patchTexel(int x, int y) { return Rgba{uint8_t(20 + x * 11), uint8_t(15 + y * 14), uint8_t((x * 37 + y * 53) % 256), 255}; }

// The button's pictures, 40 x 20 at (0, 24) and (0, 48), in 2 x 2 blocks: a zoom of 1.1 puts
// pixel centres on texel edges only inside a block, where both texels agree.
const int kBw = 40, kBh = 20;
Rgba buttonTexel(int x, int y, bool pressed) {
    const int bx = x / 2, by = y / 2;
    return pressed ? Rgba{uint8_t(250 - bx * 9), uint8_t(60 + by * 15), 200, 255}
                   : Rgba{uint8_t(40 + bx * 9), 200, uint8_t(30 + by * 18), 255};
}

Rgba sheetTexel(int x, int y) {
    if (x < kPw && y < kPh) return patchTexel(x, y);
    if (x < kBw && y >= 24 && y < 24 + kBh) return buttonTexel(x, y - 24, false);
    if (x < kBw && y >= 48 && y < 48 + kBh) return buttonTexel(x, y - 48, true);
    return Rgba{0, 0, 0, 0};
}

RGBAf toF(const Rgba& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

zspritefile::Bytes sheet() {
    zspritefile::Sheet2 s;
    s.image = zspritefile::tga(64, 128, sheetTexel);
    zspritefile::Frame2 patch, normal, pressed;
    patch.width = kPw;
    patch.height = kPh;
    patch.insets = {{kLeft, kRight, kBottom, kTop}};
    patch.name = "patch";
    normal.y = 24;
    normal.width = kBw;
    normal.height = kBh;
    normal.name = "up";
    pressed = normal;
    pressed.y = 48;
    pressed.name = "down";
    s.frames = {patch, normal, pressed};
    return zspritefile::writeFormat2(s);
}

class ControlPixelsTest : public testgles::UiPixelFixture {
protected:
    ControlPixelsTest() : UiPixelFixture(kBackground) {}
    void SetUp() override {
        openTarget();
        if (HasFatalFailure()) return;
        UiDirectorServices::install();
        director = e2d::Director::getInstance();
        openView();
        const zspritefile::Bytes bytes = sheet();
        ResObj* object = nullptr;
        UiResZspriteManager::getInstance()->AsyncPresent(bytes.data(), bytes.size(), "controls.zsprite", nullptr, &object,
                                                         1, static_cast<unsigned>(-1), false);
        ASSERT_NE(nullptr, object);
        for (int i = 0; i < 5000 && object->GetLoadState() != kResStateReady && object->GetLoadState() != kResStateFailed;
             ++i) {
            director->stepFrame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(kResStateReady, object->GetLoadState());
        sheetObject = static_cast<UiResZsprite*>(object);
        sheetObject->retain();
        // Texels sampled at their centres, as the composition takes them.
        for (UiTexture2D* t : sheetObject->GetTextures()) t->getRuntimeTexture()->SetFilterMode(rt::TextureFilterMode::Point);
    }
    void TearDown() override {
        if (sheetObject) sheetObject->release();
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
        UiDirectorServices::uninstall();
        closeTarget();
    }

    testimg::Image draw(e2d::Node* root) {
        return renderFrame(GetRenderer(), [root](UiRenderer* r) { root->visit(r, e2d::Mat4(), 0); });
    }

    // The picture region [tx0, tx0 + tw) x [ty0, ty0 + th) (y from the top) stretched over the
    // pixels [x0, x1) x [y0, y1) (y up), texels taken at the pixel centres.
    template <class Texel>
    static void piece(testimg::Canvas& canvas, int x0, int y0, int x1, int y1, int tx0, int ty0, int tw, int th,
                      Texel texel) {
        if (x1 <= x0 || y1 <= y0 || tw <= 0 || th <= 0) return;
        canvas.quad(x0, y0, x1, y1, Blend::Alpha, [&](float u, float v) {
            const int x = tx0 + std::min(tw - 1, static_cast<int>(u * tw));
            const int y = ty0 + std::min(th - 1, static_cast<int>(v * th));
            return toF(texel(x, y));
        });
    }

    // A nine-patch of content w x h whose bottom-left corner lands on pixel (x, y).
    static void ninePatch(testimg::Canvas& canvas, int x, int y, int w, int h) {
        const int cols[4] = {0, kLeft, w - kRight, w};  // pixel edges, left to right
        const int rows[4] = {h, h - kTop, kBottom, 0};  // pixel edges, top row first (y up)
        const int tcols[4] = {0, kLeft, kPw - kRight, kPw};
        const int trows[4] = {0, kTop, kPh - kBottom, kPh};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                piece(canvas, x + cols[c], y + rows[r + 1], x + cols[c + 1], y + rows[r], tcols[c], trows[r],
                      tcols[c + 1] - tcols[c], trows[r + 1] - trows[r], patchTexel);
    }

    e2d::Director* director = nullptr;
    UiResZsprite* sheetObject = nullptr;
};

TEST_F(ControlPixelsTest, ANinePatchStretchedToThreeSizesAndShownPlain) {
    e2d::Node* root = e2d::Node::create();
    struct Placed {
        int cx, cy, w, h;  // centre pixel, content size
    } sliced[] = {{40, 200, kPw, kPh}, {130, 200, 42, 30}, {90, 110, 70, 20}};
    for (const Placed& p : sliced) {
        Scale9SpriteUI* s = Scale9SpriteUI::createWithResZSpriteLoader("controls.zsprite", "patch");
        ASSERT_NE(nullptr, s->getBatchNode());  // the sheet is there: shown at once
        EXPECT_EQ(e2d::Rect(kLeft, kTop, kPw - kLeft - kRight, kPh - kTop - kBottom), s->getCapInsets());
        s->setPreferredSize(e2d::Size(float(p.w), float(p.h)));
        s->setPosition(float(p.cx - kSize / 2), float(p.cy - kSize / 2));
        root->addChild(s);
    }
    // Plain: the picture as it is, in the middle of a larger content size.
    Scale9SpriteUI* plain = Scale9SpriteUI::createWithResZSpriteLoader("controls.zsprite", "patch", false);
    ASSERT_NE(nullptr, plain->getPlainSprite());
    plain->setContentSize(e2d::Size(70, 40));
    plain->setPreferredSize(e2d::Size(90, 90));  // ignored
    plain->setPosition(float(200 - kSize / 2), float(110 - kSize / 2));
    root->addChild(plain);
    const testimg::Image shown = draw(root);

    testimg::Canvas canvas(kSize, kSize, kBackground);
    for (const Placed& p : sliced) ninePatch(canvas, p.cx - p.w / 2, p.cy - p.h / 2, p.w, p.h);
    piece(canvas, 200 - kPw / 2, 110 - kPh / 2, 200 + kPw / 2, 110 + kPh / 2, 0, 0, kPw, kPh, patchTexel);
    expectPicture("nine-patch-sizes", canvas, shown);
    // Not the background: the widest one's top-right corner texel and its stretched middle.
    const uint8_t* corner = shown.at(90 + 35 - 1, kSize - (110 + 10));
    EXPECT_EQ(patchTexel(kPw - 1, 0).r, corner[0]);
    EXPECT_EQ(patchTexel(kPw - 1, 0).g, corner[1]);
}

TEST_F(ControlPixelsTest, APressedButtonShowsItsPressedBackgroundZoomed) {
    e2d::Scene* scene = e2d::Scene::create();
    director->runWithScene(scene);
    e2d::ControlButton* button = nullptr;
    {
        Scale9SpriteUI* up = Scale9SpriteUI::createWithResZSpriteLoader("controls.zsprite", "up", false);
        button = e2d::ControlButton::create(up);
        button->setBackgroundSpriteForState(Scale9SpriteUI::createWithResZSpriteLoader("controls.zsprite", "down", false),
                                            e2d::Control::StateHighlighted);
    }
    // At design point (10, 6): the target's pixel (138, 134). Touches take design points.
    button->setPosition(10, 6);
    scene->addChild(button);
    director->drawScene();  // the scene runs; the button lays out
    ASSERT_EQ(e2d::Size(kBw, kBh), button->getContentSize());

    testimg::Image shown = draw(scene);
    testimg::Canvas before(kSize, kSize, kBackground);
    piece(before, 138 - kBw / 2, 134 - kBh / 2, 138 + kBw / 2, 134 + kBh / 2, 0, 0, kBw, kBh,
          [](int x, int y) { return buttonTexel(x, y, false); });
    expectPicture("button-up", before, shown);

    const intptr_t id = 1;
    float x = 10, y = 6;
    director->getOpenGLView()->handleTouchesBegin(1, &id, &x, &y);
    ASSERT_TRUE(button->isHighlighted());
    director->stepFrame(0.0f);  // the zoom's first tick
    director->stepFrame(0.05f);
    ASSERT_NEAR(1.1f, button->getScale(), 1e-5);
    shown = draw(scene);

    // 44 x 22 about the same centre.
    testimg::Canvas pressed(kSize, kSize, kBackground);
    piece(pressed, 138 - 22, 134 - 11, 138 + 22, 134 + 11, 0, 0, kBw, kBh,
          [](int x, int y) { return buttonTexel(x, y, true); });
    expectPicture("button-pressed", pressed, shown);
    EXPECT_EQ(buttonTexel(0, kBh - 1, true).r, shown.at(138 - 22, kSize - 1 - (134 - 11))[0]);

    director->getOpenGLView()->handleTouchesEnd(1, &id, &x, &y);
    director->stepFrame(0.0f);
    director->stepFrame(0.05f);
    shown = draw(scene);
    expectPicture("button-released", before, shown);
}

}  // namespace
