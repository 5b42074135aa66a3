// The picture nodes' property sets: the nine-patch set (type 19) and the sprite set (type 18),
// each over the node keys, with their defaults and flags; round trips on factory-made nodes;
// cap insets, colour and opacity forms; and "Image" rebinding the node itself to sheets and
// files, its text read back (the two getters differing for a text that begins with ':').
#include <gtest/gtest.h>

#include "support/PropertySetFixture.h"
#include "ui/controls/Scale9SpriteUI.h"
#include "ui/properties/sets/UiScale9SpritePropertySet.h"
#include "ui/properties/sets/UiSpritePropertySet.h"
#include "ui2d/sprite/SpriteUI.h"

namespace {

// Builds a sheet of one 32 by 32 picture with two frames of 16 by 8. Frame b starts at y 16, which
// gives it the rectangle (0, 16, 16, 8) that the rebinding test looks for.
zspritefile::Bytes sheet() {
    zspritefile::Sheet2 s;
    s.image = zspritefile::tgaFilled(32, 32, zspritefile::Rgba{10, 20, 30, 255});
    zspritefile::Frame2 a, b;
    a.width = b.width = 16;
    a.height = b.height = 8;
    b.y = 16;
    a.name = "a";
    b.name = "b";
    s.frames = {a, b};
    return zspritefile::writeFormat2(s);
}

class SpritePropertiesTest : public zvtest::PropertySetFixture {
protected:
    // Both files hold the same sheet, so only the resource name and the frame can tell which
    // picture a node is bound to.
    void SetUp() override {
        zvtest::PropertySetFixture::SetUp();
        file("pics.zsprite", sheet());
        file("other.zsprite", sheet());
    }
};

TEST_F(SpritePropertiesTest, TheNinePatchSetsFiveKeys) {
    UiPropertySet* set = setOf(19);
    ASSERT_NE(nullptr, set);
    // Five keys of its own and 15 node keys make 20; the sprite set has six of its own over the
    // same 15, hence 21.
    EXPECT_EQ(20u, set->getPropertyCount());
    const zvtest::KeyRow rows[] = {
        {"CapInsets", "{{0, 0},{0, 0}}", kUiShowText, true, nullptr},
        {"OpacityModifyRGB", "false", kUiShowText, true, nullptr},
        {"Opacity", "255", kUiShowText, true, nullptr},
        {"Color", "FFFFFFFF", kUiShowText, true, nullptr},
        {"Image", "", kUiShowImage, true, nullptr},
    };
    // Only the set's own keys are listed and checked as kUiClassSpecific; the node keys enter
    // through the count alone.
    expectKeys(set, rows, kUiClassSpecific);
    EXPECT_FALSE(set->isPropertyPresent("TouchEnabled"));
}

TEST_F(SpritePropertiesTest, TheSpriteSetsSixKeys) {
    UiPropertySet* set = setOf(18);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(21u, set->getPropertyCount());
    // "OpacityModifyRGB" is shown as a bool here but as text in the nine-patch set, although both
    // have the default "false".
    const zvtest::KeyRow rows[] = {
        {"FlipX", "false", kUiShowBool, true, nullptr},
        {"FlipY", "false", kUiShowBool, true, nullptr},
        {"OpacityModifyRGB", "false", kUiShowBool, true, nullptr},
        {"Color", "FFFFFFFF", kUiShowText, true, nullptr},
        {"Opacity", "255", kUiShowText, true, nullptr},
        {"Image", "", kUiShowImage, true, nullptr},
    };
    expectKeys(set, rows, kUiClassSpecific);
}

TEST_F(SpritePropertiesTest, NinePatchKeysOnAFactoryMadeSprite) {
    UiPropertySet* set = setOf(19);
    // The cast is unchecked, so the type number given to make must be the one of this class: 19
    // here, 18 for SpriteUI.
    auto* s = static_cast<Scale9SpriteUI*>(make(19));
    // The test holds a reference of its own while pumpUntil runs, and gives it back at the end.
    s->retain();
    EXPECT_EQ("{{10, 12},{20, 8}}", trip(set, s, "CapInsets", "{{10, 12},{20, 8}}"));
    // The text has no decimals, so each number comes back rounded: 10.4 as 10, 12.6 as 13, 20.6 as
    // 21 and 7.9 as 8.
    EXPECT_EQ("{{10, 13},{21, 8}}", trip(set, s, "CapInsets", "{{10.4, 12.6},{20.6, 7.9}}"));
    EXPECT_EQ("true", trip(set, s, "OpacityModifyRGB", "true"));
    // Any text without a true prefix means false. Coming after "true", the change shows that the
    // value was written and not ignored.
    EXPECT_EQ("false", trip(set, s, "OpacityModifyRGB", "other"));

    // Colour and opacity need a sliced picture.
    set->setProperty(s, "Image", "pics.zsprite:a");
    // Setting "Image" does not finish the load, so the test waits for it; the pieces read below
    // exist only once the picture is sliced.
    ASSERT_TRUE(pumpUntil([s] { return s->isUISourceLoaded(); }));
    ASSERT_NE(nullptr, s->getBatchNode());
    // A frame without insets of its own keeps the ones the key gave.
    EXPECT_EQ("{{10, 13},{21, 8}}", std::string(set->getProperty(s, "CapInsets")));
    // Only the low eight bits count: 256 leaves 0, and 300 leaves 300 - 256 = 44.
    EXPECT_EQ("0", trip(set, s, "Opacity", "256"));
    EXPECT_EQ("44", trip(set, s, "Opacity", "300"));
    // The alpha digits are dropped on reading and written as FF, so 00FF0000 comes back as
    // FFFF0000.
    EXPECT_EQ("FFFF0000", trip(set, s, "Color", "00FF0000"));
    EXPECT_EQ(e2d::Color3B(255, 0, 0), s->getPiece(e2d::Scale9Sprite::Centre)->getDisplayedColor());
    // Still the 44 set before the colour: the 00 alpha in the colour text did not touch the
    // opacity.
    EXPECT_EQ(44, s->getPiece(e2d::Scale9Sprite::Centre)->getDisplayedOpacity());
    // A node key works through the same set, here with one decimal for each number.
    EXPECT_EQ("{5.0, 6.0}", trip(set, s, "Position", "{5, 6}"));
    s->release();
}

TEST_F(SpritePropertiesTest, ImageRebindsTheNodeItself) {
    UiPropertySet* nine = setOf(19);
    UiPropertySet* sprites = setOf(18);
    auto* patch = static_cast<Scale9SpriteUI*>(make(19));
    auto* sprite = static_cast<SpriteUI*>(make(18));
    patch->retain();
    sprite->retain();
    // The two getters part only at ":a". The nine-patch joins whenever there is a frame, while the
    // sprite needs both resource and frame and otherwise gives the resource alone, here "". An
    // empty frame drops its colon, so "pics.zsprite:" reads "pics.zsprite".
    struct Case {
        const char* text;
        const char* patchReads;
        const char* spriteReads;
    } cases[] = {
        {"pics.zsprite:a", "pics.zsprite:a", "pics.zsprite:a"},
        {"pics.zsprite", "pics.zsprite", "pics.zsprite"},
        {":a", ":a", ""},
        {"pics.zsprite:", "pics.zsprite", "pics.zsprite"},
        {"", "", ""},
    };
    // The same two nodes go through all the cases, so each text must fully replace the one before,
    // down to the empty text that clears both.
    for (const Case& k : cases) {
        nine->setProperty(patch, "Image", k.text);
        sprites->setProperty(sprite, "Image", k.text);
        EXPECT_STREQ(k.patchReads, nine->getProperty(patch, "Image")) << k.text;
        EXPECT_STREQ(k.spriteReads, sprites->getProperty(sprite, "Image")) << k.text;
    }
    // Twice: one node, bound to the second picture.
    e2d::Node* parent = e2d::Node::create();
    parent->retain();
    parent->addChild(sprite);
    sprites->setProperty(sprite, "Image", "pics.zsprite:a");
    // Set again without waiting for the first picture; the checks below accept only the second
    // one's name and frame.
    sprites->setProperty(sprite, "Image", "other.zsprite:b");
    ASSERT_TRUE(pumpUntil([sprite] { return sprite->getTexture() != nullptr; }));
    // One child means the picture was changed on the node itself, with no second node added beside
    // it.
    EXPECT_EQ(1u, parent->getChildrenCount());
    EXPECT_EQ("other.zsprite", sprite->getResName());
    EXPECT_EQ(e2d::Rect(0, 16, 16, 8), sprite->getTextureRect());
    // The sprite getter reads "" for a node that is no UI sprite.
    EXPECT_STREQ("", sprites->getProperty(patch, "Image"));
    // The parent goes first; the sprite outlives it through the reference taken at the top, which
    // is released last.
    parent->release();
    patch->release();
    sprite->release();
}

// Unlike the nine-patch, a sprite takes its colour and opacity with no picture loaded, so nothing
// is pumped here.
TEST_F(SpritePropertiesTest, SpriteKeysOnAFactoryMadeSprite) {
    UiPropertySet* set = setOf(18);
    auto* s = static_cast<SpriteUI*>(make(18));
    EXPECT_EQ("true", trip(set, s, "FlipX", "yes"));
    EXPECT_TRUE(s->isFlippedX());
    EXPECT_EQ("false", trip(set, s, "FlipX", "sideways"));
    EXPECT_EQ("true", trip(set, s, "FlipY", "1"));
    EXPECT_EQ("false", trip(set, s, "OpacityModifyRGB", "false"));
    EXPECT_FALSE(s->isOpacityModifyRGB());
    EXPECT_EQ("FF00FF00", trip(set, s, "Color", "0000FF00"));
    EXPECT_EQ("0", trip(set, s, "Opacity", "256"));
    // All the low eight bits of -1 are set, which makes 255, while 256 above has none of them and
    // makes 0.
    EXPECT_EQ("255", trip(set, s, "Opacity", "-1"));
}

}  // namespace
