// The UI's nine-patch sprite over real zsprite sheets loaded in the background: the cap insets
// of every nine-slice mode (from the frame's slice rectangles or its insets, through both
// sheet formats), plain against sliced sprites from the creators, an effect set before the
// picture, rebinding; and with a button: a background arriving late lays the button out
// again, but never one it has left or one that is gone.
#include "ui/controls/Scale9SpriteUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine2d/extension/ControlButton.h"
#include "platform/engine2d/nodes/Scene.h"
#include "platform/engine2d/nodes/Sprite.h"
#include "platform/engine2d/nodes/SpriteBatchNode.h"
#include "platform/engine2d/nodes/SpriteFramePod.h"
#include "support/ZspriteFixture.h"

namespace {

using e2d::Rect;
using e2d::Size;
using zspritefile::Animation1;
using zspritefile::Rgba;

zspritefile::Frame1 frame1(float fx, float fy, int16_t w, int16_t h) {
    zspritefile::Frame1 f;
    f.fx = fx;
    f.fy = fy;
    f.width = w;
    f.height = h;
    return f;
}

// A 64 x 64 image with one-frame animations "bar" (40 x 20 at 0, 0) and "panel" (30 x 30 at
// 0.5, 0.5), the bar sliced by a hit record of mode 1 without the flag.
zspritefile::Bytes firstFormatSheet() {
    zspritefile::Sheet1 s;
    s.images.push_back({zspritefile::tgaFilled(64, 64, Rgba{90, 120, 150, 255}), {}});
    Animation1 bar;
    bar.name = "bar";
    bar.frames = {frame1(0, 0, 40, 20)};
    Animation1 panel;
    panel.name = "panel";
    panel.frames = {frame1(0.5f, 0.5f, 30, 30)};
    s.animations = {bar, panel};
    s.hits = {{"bar", 1, 0, {{{0, 0, 4, 20}}, {{4, 5, 20, 30}}}}};
    return zspritefile::writeFormat1(s);
}

// A 64 x 64 image with the frames "box" (60 x 40, insets left 10, right 12, bottom 6, top 8),
// "plain" (16 x 16, no insets) and "odd" (20 x 20 with an inset of -1, read unsigned).
zspritefile::Bytes secondFormatSheet() {
    zspritefile::Sheet2 s;
    s.image = zspritefile::tgaFilled(64, 64, Rgba{200, 40, 40, 255});
    zspritefile::Frame2 box;
    box.width = 60;
    box.height = 40;
    box.insets = {{10, 12, 6, 8}};
    box.name = "box";
    zspritefile::Frame2 plain;
    plain.width = 16;
    plain.height = 16;
    plain.name = "plain";
    zspritefile::Frame2 odd;
    odd.width = 20;
    odd.height = 20;
    odd.insets = {{2, -1, 2, 2}};
    odd.name = "odd";
    s.frames = {box, plain, odd};
    return zspritefile::writeFormat2(s);
}

// A button that counts its layouts.
class CountingButton : public e2d::ControlButton {
public:
    static CountingButton* create(e2d::Scale9Sprite* background) {
        CountingButton* b = new CountingButton();
        b->initWithBackgroundSprite(background);
        b->autorelease();
        return b;
    }
    void layout() override {
        e2d::ControlButton::layout();
        ++layouts;
    }
    int layouts = 0;
};

class Scale9SpriteUITest : public zvtest::ZspriteFixture {
protected:
    void SetUp() override {
        zvtest::ZspriteFixture::SetUp();
        file("first.zsprite", firstFormatSheet());
        file("second.zsprite", secondFormatSheet());
        scene = e2d::Scene::create();
        director->runWithScene(scene);
        director->drawScene();
    }
    void TearDown() override {
        for (e2d::Ref* r : held) r->release();
        held.clear();
        zvtest::ZspriteFixture::TearDown();
    }
    template <class T>
    T* hold(T* r) {
        r->retain();
        held.push_back(r);
        return r;
    }
    // Steps frames (drawing each) until the sprite's picture is there.
    bool loaded(Scale9SpriteUI* s) {
        return pumpUntil([&] {
            director->drawScene();
            return s->isUISourceLoaded();
        });
    }

    e2d::Scene* scene = nullptr;
    std::vector<e2d::Ref*> held;
};

TEST_F(Scale9SpriteUITest, CapInsetsOfEveryNineSliceMode) {
    const std::vector<Rect> rects = {Rect(0, 0, 4, 20), Rect(4, 5, 20, 30), Rect(1, 1, 1, 1), Rect(2, 2, 2, 2),
                                     Rect(7, 6, 9, 8)};
    struct Case {
        int mode;
        bool flag;
        std::vector<Rect> slices;
        Rect expected;
    } cases[] = {
        {0, true, rects, Rect::ZERO},
        {1, true, rects, Rect(4, 5, 20, 30)},
        {1, false, rects, Rect(24, 5, 0, 30)},
        {2, true, rects, Rect(4, 5, 20, 30)},
        {2, false, rects, Rect(4, 35, 20, 0)},
        {3, false, rects, Rect(7, 6, 9, 8)},
        {3, true, {rects[0], rects[1]}, Rect::ZERO},  // no fifth rectangle
        {1, false, {rects[0]}, Rect::ZERO},           // no second one
        {7, false, rects, Rect::ZERO},                // no such mode
    };
    for (const Case& k : cases) {
        e2d::SpriteFramePod pod;
        pod.kind = k.mode;
        pod.hitFlag = k.flag;
        pod.hitRects = k.slices;
        EXPECT_EQ(k.expected, Scale9SpriteUI::capInsetsOf(pod)) << k.mode << " " << k.flag << " " << k.slices.size();
    }
    e2d::SpriteFramePod insets;
    insets.kind = 4;
    insets.originalSize = Size(60, 40);
    const int16_t lrbt[4] = {10, 12, 6, 8};
    std::copy(lrbt, lrbt + 4, insets.insets);
    EXPECT_EQ(Rect(10, 8, 38, 26), Scale9SpriteUI::capInsetsOf(insets));
    EXPECT_TRUE(android::logContains("Scale9SpriteUI: frame of nine-slice mode 3 with 2 slice rectangles"));

    // Through the sheets: the first format's slice rectangles, the second's insets.
    Scale9SpriteUI* bar = hold(Scale9SpriteUI::createWithResZSpriteLoader("first.zsprite", "bar"));
    Scale9SpriteUI* box = hold(Scale9SpriteUI::createWithResZSpriteLoader("second.zsprite", "box"));
    Scale9SpriteUI* plain = hold(Scale9SpriteUI::createWithResZSpriteLoader("second.zsprite", "plain"));
    Scale9SpriteUI* odd = hold(Scale9SpriteUI::createWithResZSpriteLoader("second.zsprite", "odd"));
    // Insets given before the picture: a frame with insets of its own replaces them, a frame
    // without keeps them.
    box->setCapInsets(Rect(1, 1, 1, 1));
    plain->setCapInsets(Rect(2, 2, 4, 4));
    for (Scale9SpriteUI* s : {bar, box, plain, odd}) ASSERT_TRUE(loaded(s));
    EXPECT_EQ(Rect(24, 5, 0, 30), bar->getCapInsets());
    EXPECT_EQ(Rect(10, 8, 38, 26), box->getCapInsets());
    EXPECT_EQ(Rect(2, 2, 4, 4), plain->getCapInsets());
    EXPECT_EQ(Rect(2, 2, 4, 4), plain->getPiece(e2d::Scale9Sprite::Centre)->getTextureRect());
    // The inset of -1 reads 65535: a rectangle far outside, cut to the picture.
    EXPECT_EQ(Rect(2, 2, 20 - 65535 - 2, 16), odd->getCapInsets());
    ASSERT_NE(nullptr, odd->getPiece(e2d::Scale9Sprite::Centre));
    EXPECT_EQ(1.0f, odd->getPiece(e2d::Scale9Sprite::Centre)->getTextureRect().size.width);
    // The box's centre piece is its cap insets' rectangle.
    EXPECT_EQ(Rect(10, 8, 38, 26), box->getPiece(e2d::Scale9Sprite::Centre)->getTextureRect());
    EXPECT_EQ(Size(60, 40), box->getContentSize());
    EXPECT_EQ(19, box->getGUIType());
}

TEST_F(Scale9SpriteUITest, TheCreatorsMakePlainOrSlicedSprites) {
    Scale9SpriteUI* slicedTwo = hold(Scale9SpriteUI::createWithResZSpriteLoader("second.zsprite", "box"));
    Scale9SpriteUI* plainThree = hold(Scale9SpriteUI::createWithResZSpriteLoader("second.zsprite", "box", false));
    Scale9SpriteUI* slicedThree = hold(Scale9SpriteUI::createWithResZSpriteLoader("second.zsprite", "box", true));
    Scale9SpriteUI* wholeFile = hold(Scale9SpriteUI::createWithFile("second.zsprite"));
    Scale9SpriteUI* plainFile = hold(Scale9SpriteUI::createWithFile("second.zsprite", false));
    plainThree->setEffect(1);  // before the picture
    for (Scale9SpriteUI* s : {slicedTwo, plainThree, slicedThree, wholeFile, plainFile}) ASSERT_TRUE(loaded(s));
    EXPECT_NE(nullptr, slicedTwo->getBatchNode());
    EXPECT_EQ(nullptr, slicedTwo->getPlainSprite());
    EXPECT_EQ(nullptr, plainThree->getBatchNode());
    ASSERT_NE(nullptr, plainThree->getPlainSprite());
    EXPECT_EQ(1, plainThree->getPlainSprite()->getEffect());
    EXPECT_EQ(Rect(0, 0, 60, 40), plainThree->getPlainSprite()->getTextureRect());
    EXPECT_NE(nullptr, slicedThree->getBatchNode());
    // The whole sheet is its first frame.
    EXPECT_NE(nullptr, wholeFile->getBatchNode());
    EXPECT_EQ("second.zsprite", wholeFile->getResName());
    EXPECT_STREQ("", wholeFile->getImageName());
    EXPECT_NE(nullptr, plainFile->getPlainSprite());

    // Bound to nothing: empty, never loaded.
    Scale9SpriteUI* empty = hold(Scale9SpriteUI::createWithFile(""));
    step();
    EXPECT_FALSE(empty->isUISourceLoaded());
    EXPECT_EQ(nullptr, empty->getBatchNode());
    EXPECT_EQ(nullptr, empty->getPlainSprite());

    // Bound again: the same node shows the second picture.
    slicedTwo->setResZsprite("first.zsprite", "panel");
    EXPECT_TRUE(pumpUntil([&] { return slicedTwo->getPiece(e2d::Scale9Sprite::Centre) &&
                                       slicedTwo->getResName() == "first.zsprite" &&
                                       slicedTwo->getPiece(e2d::Scale9Sprite::Centre)->getTextureRect() ==
                                           Rect(32 + 10, 32 + 10, 10, 10); }));
    EXPECT_EQ(1u, slicedTwo->getChildrenCount());  // one batch
    slicedTwo->setResFile("");
    EXPECT_EQ("", slicedTwo->getResName());
}

TEST_F(Scale9SpriteUITest, ALateBackgroundLaysItsButtonOutAgain) {
    // No size asked, not adjusting, plain: the button is as large as the picture once it is in.
    Scale9SpriteUI* background = hold(Scale9SpriteUI::createWithResZSpriteLoader("second.zsprite", "box", false));
    ASSERT_TRUE(background->waitsForPicture());
    CountingButton* b = CountingButton::create(background);
    scene->addChild(b);
    director->drawScene();
    const int before = b->layouts;
    EXPECT_EQ(1, before);
    EXPECT_EQ(Size::ZERO, b->getContentSize());
    ASSERT_TRUE(loaded(background));
    EXPECT_EQ(before + 1, b->layouts);  // once, at the visit after the picture
    EXPECT_EQ(Size(60, 40), b->getContentSize());

    // Sliced with a size asked: the picture takes the button's size.
    Scale9SpriteUI* sized = hold(Scale9SpriteUI::createWithResZSpriteLoader("first.zsprite", "bar"));
    CountingButton* c = CountingButton::create(Scale9SpriteUI::create());
    c->setScale9Enabled(true);
    c->setPreferredSize(Size(100, 30));
    c->setBackgroundSpriteForState(sized, e2d::Control::StateNormal);
    scene->addChild(c);
    ASSERT_TRUE(loaded(sized));
    director->drawScene();
    EXPECT_NE(nullptr, sized->getBatchNode());
    EXPECT_EQ(Size(100, 30), sized->getContentSize());
    EXPECT_EQ(Size(100, 30), c->getContentSize());
}

TEST_F(Scale9SpriteUITest, ALatePictureNeverReachesAButtonItLeftOrOneThatIsGone) {
    // Replaced before its picture came: the old background's arrival lays nothing out.
    Scale9SpriteUI* first = hold(Scale9SpriteUI::createWithResZSpriteLoader("second.zsprite", "box"));
    CountingButton* b = CountingButton::create(first);
    scene->addChild(b);
    director->drawScene();
    b->setBackgroundSpriteForState(Scale9SpriteUI::create(), e2d::Control::StateNormal);
    director->drawScene();
    const int layouts = b->layouts;
    ASSERT_TRUE(loaded(first));
    director->drawScene();
    EXPECT_EQ(layouts, b->layouts);

    // The button is gone while a background held elsewhere still waits: its arrival finds
    // nothing to reach.
    Scale9SpriteUI* orphan = hold(Scale9SpriteUI::createWithResZSpriteLoader("first.zsprite", "panel"));
    CountingButton* gone = CountingButton::create(orphan);
    scene->addChild(gone);
    gone->removeFromParent();
    e2d::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(nullptr, orphan->getParent());
    ASSERT_TRUE(loaded(orphan));
    EXPECT_NE(nullptr, orphan->getPlainSprite());  // the button had turned its slicing off
}

}  // namespace
