// The button property set (type 5): the control keys less the node's "ContentSize", then the
// eighteen button keys with their defaults, flags and help texts; round trips on a
// factory-made button; the preferred size, margins, titles, the state backgrounds bound to
// sheets (exact state, no fall-back; the highlighted one removed by ""), the scale-9 switch
// taken as each background is set, an image title, the title outline and dimensions.
#include "ui/properties/sets/UiButtonPropertySet.h"

#include <gtest/gtest.h>

#include "platform/engine2d/nodes/Label.h"
#include "support/PropertySetFixture.h"
#include "ui/controls/Scale9SpriteUI.h"

namespace {

using e2d::Control;
using e2d::ControlButton;

// Builds in memory the sheet the tests bind to: a 32 by 32 image in one flat colour, with a single
// 16 by 16 frame. The frame's name is the part after the colon in "ui.zsprite:btn", so a change
// here must be matched in the tests' texts.
zspritefile::Bytes sheet() {
    zspritefile::Sheet2 s;
    s.image = zspritefile::tgaFilled(32, 32, zspritefile::Rgba{10, 20, 30, 255});
    zspritefile::Frame2 f;
    f.width = 16;
    f.height = 16;
    f.name = "btn";
    s.frames = {f};
    return zspritefile::writeFormat2(s);
}

// Every test starts from a new type 5 button and the type 5 set, so values set in one test do not
// reach the next. The tests write through the set's text keys and then check both the text read
// back and the button's own getters.
class ButtonPropertiesTest : public zvtest::PropertySetFixture {
protected:
    void SetUp() override {
        zvtest::PropertySetFixture::SetUp();
        file("ui.zsprite", sheet());
        set = setOf(5);
        button = static_cast<ControlButton*>(make(5));
        // The fixture takes a reference of its own, so the pointer stays valid for the whole test;
        // TearDown gives it back.
        button->retain();
    }
    void TearDown() override {
        // Released before the base TearDown, so the fixture's reference is gone before the things
        // the base set up are taken down.
        button->release();
        zvtest::PropertySetFixture::TearDown();
    }
    UiPropertySet* set = nullptr;
    ControlButton* button = nullptr;
};

TEST_F(ButtonPropertiesTest, EighteenKeysOverTheControlKeys) {
    ASSERT_NE(nullptr, set);
    // The control set has 24 keys; without the node's "ContentSize" that leaves 23, and the
    // eighteen rows below, which bring a "ContentSize" of their own, make 41.
    EXPECT_EQ(41u, set->getPropertyCount());
    const zvtest::KeyRow rows[] = {
        {"ContentSize", "{0, 0}", kUiShowText, true, "Property to get/set control PreferredSize"},
        {"AdjustBackgroundImage", "false", kUiShowBool, true, nullptr},
        {"EnabledScale9", "false", kUiShowBool, true, "Property to get/set Scale9Enabled"},
        {"ZoomOnTouchDown", "true", kUiShowBool, true, nullptr},
        {"LabelAnchorPoint", "{0.5, 0.5}", kUiShowText, true, nullptr},
        {"HorizontalMargin", "8", kUiShowText, true, nullptr},
        {"VerticalMargin", "2", kUiShowText, true, nullptr},
        {"StateNormalTitle", "", kUiShowText, true, nullptr},
        {"StateNormalTitleColor", "FFFFFFFF", kUiShowText, true, nullptr},
        {"StateNormalTitleSize", "", kUiShowText, true, nullptr},
        {"StateNormalBackgroundSprite", "", kUiShowImage, true, nullptr},
        {"StateNormalResTitle", "", kUiShowImage, true, nullptr},
        {"StateSelectedBackgroundSprite", "", kUiShowImage, true, nullptr},
        {"StateHighlightedBackgroundSprite", "", kUiShowImage, true, nullptr},
        {"StateDisabledBackgroundSprite", "", kUiShowImage, true, nullptr},
        {"TitleStrokeColor", "00000000", kUiShowText, true, "Property to get/set control StrokeColor"},
        {"TitleStrokeEnable", "false", kUiShowBool, true, "Property to get/set control StrokeEnable"},
        {"Dimensions", "{0, 0}", kUiShowText, true, nullptr},
    };
    expectKeys(set, rows, kUiClassSpecific);
    // The control set by itself has "false" here, so this shows that the override belongs to that
    // set and is not inherited by the button's.
    EXPECT_STREQ("true", set->getPropertyDefault("TouchEnabled"));
    EXPECT_EQ(kUiClassControl, set->getPropertyByName("Enabled")->getClassType());

    // Every key on a new button reads its default except the title size (whose default is
    // empty) and the outline colour (a label's is opaque black).
    for (const zvtest::KeyRow& k : rows) {
        const std::string key = k.key;
        const bool isDefault = key != "StateNormalTitleSize" && key != "TitleStrokeColor";
        // The comparison is between texts, so a value that differs from its default only in form
        // would count as changed. The streamed text shows what was actually read when a key fails.
        EXPECT_EQ(isDefault, set->isPropertyDefault(button, k.key)) << k.key << " = " << set->getProperty(button, k.key);
    }
    EXPECT_STREQ("32.0", set->getProperty(button, "StateNormalTitleSize"));
    EXPECT_STREQ("FF000000", set->getProperty(button, "TitleStrokeColor"));
}

TEST_F(ButtonPropertiesTest, SizesMarginsAndTitlesRoundTrip) {
    // Each text is in the exact form the getter writes: whole numbers for sizes, one decimal for
    // the anchor point and the font size, eight hex digits for colours. Another spelling of the
    // same value would not read back equal.
    struct Trip {
        const char* key;
        const char* text;
    } trips[] = {
        {"ContentSize", "{200, 60}"},      {"AdjustBackgroundImage", "true"}, {"EnabledScale9", "true"},
        {"ZoomOnTouchDown", "false"},      {"LabelAnchorPoint", "{0.0, 1.0}"}, {"HorizontalMargin", "12"},
        {"VerticalMargin", "5"},           {"StateNormalTitle", "Start"},      {"StateNormalTitleColor", "FF80FF00"},
        {"StateNormalTitleSize", "24.0"},  {"TitleStrokeEnable", "true"},      {"TitleStrokeColor", "FF102030"},
        {"Dimensions", "{120, 40}"},
    };
    // The button is not reset between rows, so the getters below see all the values together, and
    // a key that undid an earlier one would show up there.
    for (const Trip& t : trips) EXPECT_EQ(t.text, trip(set, button, t.key, t.text)) << t.key;
    // On a button "ContentSize" writes the preferred size, not the node's content size.
    EXPECT_EQ(e2d::Size(200, 60), button->getPreferredSize());
    EXPECT_FALSE(button->getZoomOnTouchDown());
    EXPECT_EQ(e2d::Vec2(0, 1), button->getLabelAnchorPoint());
    EXPECT_EQ("Start", button->getTitleForState(Control::StateNormal));
    auto* label = dynamic_cast<e2d::Label*>(button->getTitleLabelForState(Control::StateNormal));
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("Start", label->getString());
    // The colour text puts alpha first: "FF80FF00" is alpha FF, red 80, green FF, blue 00.
    EXPECT_EQ(e2d::Color3B(0x80, 0xFF, 0), label->getColor());
    EXPECT_EQ(24.0f, label->getSystemFontSize());
    EXPECT_EQ(e2d::Size(120, 40), label->getDimensions());
}

TEST_F(ButtonPropertiesTest, ThePreferredSizeAndEachMarginKeepTheRest) {
    set->setProperty(button, "ContentSize", "{150, 44}");
    EXPECT_STREQ("{150, 44}", set->getProperty(button, "ContentSize"));
    button->layout();
    // The content size comes from the layout: the empty title and a background of no size.
    EXPECT_EQ(e2d::Size::ZERO, button->getContentSize());
    set->setProperty(button, "HorizontalMargin", "12");
    EXPECT_EQ(12, button->getHorizontalMargin());
    // Writing one margin has to carry the other over: the horizontal one goes from 8 to 12 while
    // the vertical one stays at its default 2. The next pair checks the opposite direction, with
    // 12 kept.
    EXPECT_EQ(2, button->getVerticalMargin());
    set->setProperty(button, "VerticalMargin", "5");
    EXPECT_EQ(12, button->getHorizontalMargin());
    EXPECT_EQ(5, button->getVerticalMargin());
}

TEST_F(ButtonPropertiesTest, StateBackgroundsBindNinePatchesToSheets) {
    set->setProperty(button, "StateNormalBackgroundSprite", "ui.zsprite:btn");
    EXPECT_STREQ("ui.zsprite:btn", set->getProperty(button, "StateNormalBackgroundSprite"));
    auto* normal = dynamic_cast<Scale9SpriteUI*>(button->getBackgroundSpriteForState(Control::StateNormal));
    ASSERT_NE(nullptr, normal);
    EXPECT_FALSE(normal->isScale9Enabled());  // the button's switch when it was set

    // The switch as it is when a background key is applied.
    set->setProperty(button, "EnabledScale9", "true");
    // A sheet name without a frame is accepted too, and reads back without a colon.
    set->setProperty(button, "StateSelectedBackgroundSprite", "ui.zsprite");
    EXPECT_STREQ("ui.zsprite", set->getProperty(button, "StateSelectedBackgroundSprite"));
    // The find call returns only a state's own background, or null, whereas the get call falls
    // back to the normal one. Tests for a missing background therefore need find.
    auto* selected = dynamic_cast<Scale9SpriteUI*>(button->findBackgroundSpriteForState(Control::StateSelected));
    ASSERT_NE(nullptr, selected);
    EXPECT_TRUE(selected->isScale9Enabled());
    // Turning the switch on later leaves a background that is already in place as it was.
    EXPECT_FALSE(normal->isScale9Enabled());

    // Exactly the state's own: the disabled state draws the normal one but reads "".
    EXPECT_STREQ("", set->getProperty(button, "StateDisabledBackgroundSprite"));
    EXPECT_EQ(normal, button->getBackgroundSpriteForState(Control::StateDisabled));

    // "" removes the highlighted background, and gives the others an unbound nine-patch.
    set->setProperty(button, "StateHighlightedBackgroundSprite", "ui.zsprite:btn");
    EXPECT_NE(nullptr, button->findBackgroundSpriteForState(Control::StateHighlighted));
    set->setProperty(button, "StateHighlightedBackgroundSprite", "");
    EXPECT_EQ(nullptr, button->findBackgroundSpriteForState(Control::StateHighlighted));
    EXPECT_STREQ("", set->getProperty(button, "StateHighlightedBackgroundSprite"));
    set->setProperty(button, "StateNormalBackgroundSprite", "");
    auto* empty = dynamic_cast<Scale9SpriteUI*>(button->findBackgroundSpriteForState(Control::StateNormal));
    ASSERT_NE(nullptr, empty);
    EXPECT_NE(normal, empty);
    EXPECT_STREQ("", set->getProperty(button, "StateNormalBackgroundSprite"));

    // A frame name with a colon in it stays whole; a name with an empty frame reads alone.
    set->setProperty(button, "StateDisabledBackgroundSprite", "ui.zsprite:a:b");
    // The sheet has no such frame, so the text reads back whether or not the frame exists.
    EXPECT_STREQ("ui.zsprite:a:b", set->getProperty(button, "StateDisabledBackgroundSprite"));
    set->setProperty(button, "StateDisabledBackgroundSprite", "ui.zsprite:");
    EXPECT_STREQ("ui.zsprite", set->getProperty(button, "StateDisabledBackgroundSprite"));
    // A plain nine-patch put there by code reads "".
    button->setBackgroundSpriteForState(e2d::Scale9Sprite::create(), Control::StateDisabled);
    EXPECT_STREQ("", set->getProperty(button, "StateDisabledBackgroundSprite"));
}

TEST_F(ButtonPropertiesTest, AnImageTitleTurnsTheLabelKeysOff) {
    set->setProperty(button, "TitleStrokeEnable", "true");
    auto* label = dynamic_cast<e2d::Label*>(button->getTitleLabelForState(Control::StateNormal));
    ASSERT_NE(nullptr, label);
    // Enabling the stroke gives an outline of size 1, and the colour change below must keep that
    // size.
    EXPECT_EQ(1, label->getOutlineSize());
    EXPECT_EQ(e2d::LabelEffect::OUTLINE, label->getLabelEffectType());
    set->setProperty(button, "TitleStrokeColor", "FF336699");
    EXPECT_EQ(1, label->getOutlineSize());
    EXPECT_EQ(e2d::Color3B(0x33, 0x66, 0x99), label->getOutlineColor());
    EXPECT_STREQ("FF336699", set->getProperty(button, "TitleStrokeColor"));
    set->setProperty(button, "TitleStrokeEnable", "false");
    EXPECT_STREQ("false", set->getProperty(button, "TitleStrokeEnable"));
    EXPECT_EQ(e2d::LabelEffect::NORMAL, label->getLabelEffectType());
    // A negative side becomes 0 and a fraction is cut off, not rounded: -20 gives 0 and 30.7 gives
    // 30.
    set->setProperty(button, "Dimensions", "{-20, 30.7}");
    EXPECT_EQ(e2d::Size(0, 30), label->getDimensions());
    EXPECT_STREQ("{0, 30}", set->getProperty(button, "Dimensions"));

    set->setProperty(button, "StateNormalResTitle", "ui.zsprite:btn");
    EXPECT_STREQ("ui.zsprite:btn", set->getProperty(button, "StateNormalResTitle"));
    auto* image = dynamic_cast<Scale9SpriteUI*>(button->getTitleLabelForState(Control::StateNormal));
    ASSERT_NE(nullptr, image);
    // The image title is a scale-9 one although the button's own "EnabledScale9" is still "false"
    // in this test.
    EXPECT_TRUE(image->isScale9Enabled());
    EXPECT_EQ(nullptr, label->getParent());
    // With no label to ask, these keys read their defaults, even though "{0, 30}" and "FF336699"
    // were set on the label before.
    for (const char* key : {"Dimensions", "TitleStrokeEnable", "TitleStrokeColor"}) {
        const std::string before = set->getProperty(button, key);
        EXPECT_TRUE(set->isPropertyDefault(button, key)) << key << " " << before;
    }
    // Without a label these writes are dropped and not stored for later, as the reads below show.
    set->setProperty(button, "Dimensions", "{50, 50}");
    set->setProperty(button, "TitleStrokeEnable", "true");
    EXPECT_STREQ("{0, 0}", set->getProperty(button, "Dimensions"));
    EXPECT_STREQ("false", set->getProperty(button, "TitleStrokeEnable"));
    // The size reads as zero here, which is not its empty default, so it is left out of the loop
    // above.
    EXPECT_STREQ("0.0", set->getProperty(button, "StateNormalTitleSize"));
    // The title itself keeps its text for a label that comes later.
    set->setProperty(button, "StateNormalTitle", "Go");
    EXPECT_STREQ("Go", set->getProperty(button, "StateNormalTitle"));
    set->setProperty(button, "StateNormalResTitle", "");
    EXPECT_STREQ("", set->getProperty(button, "StateNormalResTitle"));
    // Clearing the image does not bring a label back: the title is still a nine-patch, now without
    // a binding.
    EXPECT_NE(nullptr, dynamic_cast<Scale9SpriteUI*>(button->getTitleLabelForState(Control::StateNormal)));
}

}  // namespace
