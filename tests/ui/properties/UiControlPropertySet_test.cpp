// The control property set (type 1): its nine keys over the node keys, their defaults and
// flags (the manager's "false" for "TouchEnabled" in this set alone), round trips on controls
// the factories make, the value forms' edge cases, and that a layout's "TouchEnabled" is what
// makes a plain control take touches.
#include "ui/properties/sets/UiControlPropertySet.h"

#include <gtest/gtest.h>

#include "platform/engine2d/events/Touch.h"
#include "platform/engine2d/extension/Control.h"
#include "support/PropertySetFixture.h"

namespace {

using e2d::Control;

class ControlPropertiesTest : public zvtest::PropertySetFixture {};

TEST_F(ControlPropertiesTest, NineKeysOverTheNodeKeys) {
    UiPropertySet* set = setOf(1);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(24u, set->getPropertyCount());
    const zvtest::KeyRow rows[] = {
        {"TouchEnabled", "false", kUiShowBool, true, nullptr},
        {"TouchSwallow", "true", kUiShowBool, true, nullptr},
        {"TouchPriority", "0", kUiShowText, false, nullptr},
        {"Highlighted", "false", kUiShowBool, true, nullptr},
        {"Selected", "false", kUiShowBool, true, nullptr},
        {"Enabled", "true", kUiShowBool, true, "Property to get/set control enabled"},
        {"OpacityModifyRGB", "true", kUiShowBool, true, nullptr},
        {"Color", "FFFFFFFF", kUiShowText, true, nullptr},
        {"Opacity", "255", kUiShowText, true, nullptr},
    };
    expectKeys(set, rows, kUiClassControl);
    // The node keys are there with their own defaults; other sets keep "true".
    EXPECT_STREQ("{0, 0}", set->getPropertyDefault("ContentSize"));
    EXPECT_EQ(kUiClassNode, set->getPropertyByName("Zorder")->getClassType());
    EXPECT_STREQ("true", setOf(5)->getPropertyDefault("TouchEnabled"));
    EXPECT_NE(set->getPropertyByName("Zorder"), setOf(16)->getPropertyByName("Zorder"));
}

TEST_F(ControlPropertiesTest, KeysRoundTripOnFactoryMadeControls) {
    UiPropertySet* set = setOf(1);
    struct Trip {
        const char* key;
        const char* a;
        const char* b;
    } trips[] = {
        {"TouchEnabled", "true", "false"}, {"TouchSwallow", "false", "true"},  {"Highlighted", "true", "false"},
        {"Selected", "true", "false"},     {"Enabled", "false", "true"},       {"OpacityModifyRGB", "false", "true"},
        {"Color", "FF102030", "FFFFFFFF"}, {"Opacity", "17", "255"},           {"Position", "{3.5, 4.0}", "{0.0, 0.0}"},
    };
    // The control of "UiControl", and the controls of the sets built on this one.
    for (int type : {1, 5}) {
        e2d::Node* node = make(type);
        for (const Trip& t : trips)
            for (const char* text : {t.a, t.b}) EXPECT_EQ(text, trip(set, node, t.key, text)) << type << " " << t.key;
    }
    auto* c = static_cast<Control*>(make(1));
    EXPECT_STREQ("false", set->getProperty(c, "TouchEnabled"));  // a new control takes no touches
    set->setProperty(c, "TouchEnabled", "yes");
    EXPECT_TRUE(c->isTouchEnabled());
    EXPECT_EQ(e2d::Touch::DispatchMode::ONE_BY_ONE, c->getTouchMode());
    set->setProperty(c, "TouchSwallow", "0");
    EXPECT_FALSE(c->isSwallowsTouches());
    set->setProperty(c, "Enabled", "false");
    EXPECT_EQ(Control::StateDisabled, c->getState());
    set->setProperty(c, "Enabled", "true");
    EXPECT_EQ(Control::StateNormal, c->getState());
}

TEST_F(ControlPropertiesTest, TheValueFormsEdgeCases) {
    UiPropertySet* set = setOf(1);
    auto* c = static_cast<Control*>(make(1));
    EXPECT_EQ("0", trip(set, c, "TouchPriority", "5"));
    set->setProperty(c, "Color", "80FF8000");
    EXPECT_EQ(e2d::Color3B(255, 128, 0), c->getColor());
    EXPECT_STREQ("FFFF8000", set->getProperty(c, "Color"));
    EXPECT_EQ("FF000000", trip(set, c, "Color", ""));
    struct Opacity {
        const char* text;
        int value;
    } opacities[] = {{"300", 44}, {"-1", 255}, {"none", 0}, {"256", 0}, {"128", 128}};
    for (const Opacity& o : opacities) {
        set->setProperty(c, "Opacity", o.text);
        EXPECT_EQ(o.value, c->getOpacity()) << o.text;
    }
    EXPECT_TRUE(set->isPropertyDefault(c, "TouchEnabled"));
    set->setProperty(c, "Highlighted", "maybe");  // neither true nor false: false
    EXPECT_FALSE(c->isHighlighted());
    // Names are case-sensitive.
    set->setProperty(c, "touchenabled", "true");
    EXPECT_FALSE(c->isTouchEnabled());
}

}  // namespace
