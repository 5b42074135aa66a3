// The node property set and the property manager that holds it: the fifteen keys with their
// defaults, show types, XML flags and help texts; a set and a get of every key on a node of
// every factory; the edge cases of the keys' text forms; a set that registers a node key of
// its own first; and the manager's sets, made fresh after a release.
#include "ui/properties/sets/UiNodePropertySet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/nodes/Label.h"
#include "support/NodeFixture.h"
#include "ui/layout/UiControlFactoryManager.h"
#include "ui/layout/UiUIBaseFactory.h"
#include "ui/properties/UiControlPropertyManager.h"
#include "ui/properties/UiProperty.h"

namespace {

class NodePropertiesTest : public zvtest::NodeFixture {
protected:
    void SetUp() override {
        zvtest::NodeFixture::SetUp();
        e2d::Director::getInstance()->setWinSize(e2d::Size(640, 480));
    }
    void TearDown() override {
        UiControlPropertyManager::releaseInstance();
        UiControlFactoryManager::releaseInstance();
        zvtest::NodeFixture::TearDown();
    }
    UiPropertySet* nodeSet() { return UiControlPropertyManager::sharePropManger()->getPropertySet(16); }
    e2d::Node* make(int type) {
        return UiControlFactoryManager::shareUiControlFactoryMgr()->getFactory(type)->CreateControl();
    }
};

TEST_F(NodePropertiesTest, TheFifteenKeysWithTheirDefaultsAndFlags) {
    struct Key {
        const char* key;
        const char* def;
        int show;
        bool xml;
    } keys[] = {
        {"Type", "0", kUiShowText, false},
        {"Zorder", "0", kUiShowText, true},
        {"GlobalZorder", "0", kUiShowText, true},
        {"ScaleX", "1.0", kUiShowText, true},
        {"ScaleY", "1.0", kUiShowText, true},
        {"Position", "{0.0, 0.0}", kUiShowText, true},
        {"SkewX", "0.0", kUiShowText, true},
        {"SkewY", "0.0", kUiShowText, true},
        {"IgnoreAnchorPoint", "false", kUiShowBool, true},
        {"AnchorPoint", "{0.5, 0.5}", kUiShowText, true},
        {"ContentSize", "{0, 0}", kUiShowText, true},
        {"Visible", "true", kUiShowBool, true},
        {"RotationX", "0.0", kUiShowText, true},
        {"RotationY", "0.0", kUiShowText, true},
        {"newRenderGroup", "false", kUiShowBool, true},
    };
    UiPropertySet* set = nodeSet();
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(15u, set->getPropertyCount());
    EXPECT_EQ(15u, set->getPropertyNameArray().size());
    for (const Key& k : keys) {
        UiProperty* p = set->getPropertyByName(k.key);
        ASSERT_NE(nullptr, p) << k.key;
        EXPECT_STREQ(k.def, p->getDefault()) << k.key;
        EXPECT_EQ(k.show, p->getShowType()) << k.key;
        EXPECT_EQ(k.xml, p->isWriteXml()) << k.key;
        EXPECT_EQ(kUiClassNode, p->getClassType()) << k.key;
        EXPECT_TRUE(p->getOptionSelect().empty()) << k.key;
        const std::string help = std::string(k.key) == "newRenderGroup" ? "Property to enableRenderGroup"
                                                                         : std::string("Property to get/set control ") + k.key;
        EXPECT_EQ(help, p->getHelp()) << k.key;
    }
}

TEST_F(NodePropertiesTest, EveryKeyRoundTripsOnANodeOfEveryFactory) {
    // Two texts per key, each read back as written.
    struct Trip {
        const char* key;
        const char* a;
        const char* b;
    } trips[] = {
        {"Zorder", "7", "-3"},
        {"GlobalZorder", "3", "-12"},
        {"ScaleX", "2.5", "-0.5"},
        {"ScaleY", "0.5", "3.0"},
        {"Position", "{10.5, -20.0}", "{0.0, 640.0}"},
        {"SkewX", "12.0", "-3.5"},
        {"SkewY", "-3.0", "45.0"},
        {"IgnoreAnchorPoint", "true", "false"},
        {"AnchorPoint", "{0.2, 0.8}", "{1.0, 0.0}"},
        {"ContentSize", "{120, 45}", "{0, 1}"},
        {"Visible", "false", "true"},
        {"RotationX", "30.0", "-90.0"},
        {"RotationY", "-45.0", "180.0"},
        {"newRenderGroup", "true", "false"},
    };
    struct Kind {
        int type;
        const char* typeText;
    } kinds[] = {{1, "UiControl"},          {16, "UiNode"},
                 {18, "UiSpriteUI"},        {3, "UiLabelTTF"},
                 {19, "UiScale9SpriteUI"},  {5, "UiControlButton"},
                 {6, "UiControlCheckButton"}, {7, "UiControlRadioButton"},
                 {8, "UiControlRadioButtonEx"}, {9, "UiEditBox"},
                 {12, ""},  // a table view, of type 25, which has no factory
                 {15, "UiControlRichLabel"}, {17, "UiLabelArtFont"}};
    UiPropertySet* set = nodeSet();
    for (const Kind& kind : kinds) {
        e2d::Node* node = make(kind.type);
        ASSERT_NE(nullptr, node) << kind.type;
        EXPECT_STREQ(kind.typeText, set->getProperty(node, "Type")) << kind.type;
        set->setProperty(node, "Type", "UiNode");  // ignored
        EXPECT_STREQ(kind.typeText, set->getProperty(node, "Type")) << kind.type;
        for (const Trip& t : trips) {
            // A label's content size is its text's, and a push button's (and so a push-button
            // radio's and an edit box's) follows its layout, a size set on it being the size it
            // asks for: a size set on them does not read back.
            const bool sized = kind.type == 3 || kind.type == 5 || kind.type == 8 || kind.type == 9;
            if (sized && std::string(t.key) == "ContentSize") continue;
            for (const char* text : {t.a, t.b}) {
                set->setProperty(node, t.key, text);
                EXPECT_STREQ(text, set->getProperty(node, t.key)) << kind.type << " " << t.key;
                EXPECT_EQ(std::string(text) == set->getPropertyDefault(t.key), set->isPropertyDefault(node, t.key))
                    << kind.type << " " << t.key;
            }
        }
    }
}

TEST_F(NodePropertiesTest, TheKeysReadAndWriteInTheirForms) {
    UiPropertySet* set = nodeSet();
    e2d::Node* node = make(16);

    set->setProperty(node, "Position", "{10.26, 20.0}");
    EXPECT_EQ(e2d::Vec2(10.26f, 20.0f), node->getPosition());
    EXPECT_STREQ("{10.3, 20.0}", set->getProperty(node, "Position"));  // one decimal
    set->setProperty(node, "Position", "10, 20");  // not a point: (0, 0)
    EXPECT_EQ(e2d::Vec2::ZERO, node->getPosition());

    node->setContentSize(e2d::Size(100.6f, 50.4f));
    EXPECT_STREQ("{101, 50}", set->getProperty(node, "ContentSize"));

    set->setProperty(node, "GlobalZorder", "3");
    EXPECT_EQ(3, node->getGlobalZOrder());
    node->setGlobalZOrder(2.7f);
    EXPECT_STREQ("2", set->getProperty(node, "GlobalZorder"));
    node->setGlobalZOrder(-2.7f);
    EXPECT_STREQ("-2", set->getProperty(node, "GlobalZorder"));
    set->setProperty(node, "GlobalZorder", "4.9");  // an integer text: 4
    EXPECT_EQ(4, node->getGlobalZOrder());

    set->setProperty(node, "ScaleX", "wide");
    EXPECT_EQ(0.0f, node->getScaleX());
    EXPECT_STREQ("0.0", set->getProperty(node, "ScaleX"));
    set->setProperty(node, "Zorder", "12abc");
    EXPECT_EQ(12, node->getLocalZOrder());
    set->setProperty(node, "Zorder", "abc");
    EXPECT_EQ(0, node->getLocalZOrder());

    set->setProperty(node, "Visible", "no");
    EXPECT_FALSE(node->isVisible());
    set->setProperty(node, "Visible", "yes");
    EXPECT_TRUE(node->isVisible());
    set->setProperty(node, "Visible", "maybe");  // no boolean at all: the fallback false
    EXPECT_FALSE(node->isVisible());
    EXPECT_STREQ("false", set->getProperty(node, "Visible"));

    set->setProperty(node, "newRenderGroup", "1");
    EXPECT_TRUE(node->isRenderGroup());
    EXPECT_STREQ("true", set->getProperty(node, "newRenderGroup"));

    set->setProperty(node, "RotationX", "15");
    set->setProperty(node, "RotationY", "25");
    EXPECT_EQ(15.0f, node->getRotationSkewX());
    EXPECT_EQ(25.0f, node->getRotationSkewY());
    set->setProperty(node, "SkewX", "1e3");
    EXPECT_EQ(1000.0f, node->getSkewX());

    // The defaults are texts: a new node's scale 1 reads "1.0" and matches.
    e2d::Node* fresh = make(16);
    EXPECT_TRUE(set->isPropertyDefault(fresh, "ScaleX"));
    EXPECT_TRUE(set->isPropertyDefault(fresh, "Visible"));
    EXPECT_FALSE(set->isPropertyDefault(fresh, "AnchorPoint"));  // a plain node's is (0, 0)
    EXPECT_FALSE(set->isPropertyDefault(fresh, "Type"));        // "UiNode", not "0"
}

TEST_F(NodePropertiesTest, TheContentSizeAlsoSizesTheChildTaggedMinusThree) {
    UiPropertySet* set = nodeSet();
    e2d::Node* parent = make(16);
    e2d::Node* tagged = e2d::Node::create();
    e2d::Node* other = e2d::Node::create();
    parent->addChild(other, 0, 5);
    parent->addChild(tagged, 0, -3);
    set->setProperty(parent, "ContentSize", "{200, 100}");
    EXPECT_EQ(e2d::Size(200, 100), parent->getContentSize());
    EXPECT_EQ(e2d::Size(200, 100), tagged->getContentSize());
    EXPECT_EQ(e2d::Size::ZERO, other->getContentSize());

    e2d::Node* alone = make(16);
    set->setProperty(alone, "ContentSize", "{30, 40}");
    EXPECT_EQ(e2d::Size(30, 40), alone->getContentSize());
    set->setProperty(alone, "ContentSize", "{30 40}");  // not a size: zero
    EXPECT_EQ(e2d::Size::ZERO, alone->getContentSize());
}

// A set that registers the node's "AnchorPoint" with a default of its own before the node
// keys, as the art-font label's does: the node key is refused, logged once.
class OwnAnchorSet : public UiNodePropertySet {
public:
    void Init() override {
        static const UiPropertyRow anchor = {"AnchorPoint", kUiShowText, "{0.0, 0.0}", nullptr,
                                             UI_PROPERTY(AnchorPointProperty), true};
        addRow(anchor, kUiClassNode);
        UiNodePropertySet::Init();
    }
};

TEST_F(NodePropertiesTest, AKeyRegisteredFirstKeepsItsDefaultAndTheNodesIsRefused) {
    android::clearLog();
    OwnAnchorSet set;
    set.Init();
    EXPECT_EQ(15u, set.getPropertyCount());
    EXPECT_STREQ("{0.0, 0.0}", set.getPropertyDefault("AnchorPoint"));
    const std::vector<android::LogEntry> log = android::logEntries();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("already exists in the PropertySet.\n", log[0].text);
    e2d::Node* node = make(16);
    EXPECT_TRUE(set.isPropertyDefault(node, "AnchorPoint"));
    set.setProperty(node, "AnchorPoint", "{0.5, 1.0}");  // the node's behaviour
    EXPECT_EQ(e2d::Vec2(0.5f, 1.0f), node->getAnchorPoint());

    android::clearLog();
    set.addProperty(nullptr);
    EXPECT_TRUE(android::logContains("The given Property object pointer is invalid."));
}

TEST_F(NodePropertiesTest, TheManagerHoldsTheNodeSetAndBuildsItAnewAfterARelease) {
    UiControlPropertyManager* manager = UiControlPropertyManager::sharePropManger();
    EXPECT_TRUE(UiControlPropertyManager::hasInstance());
    EXPECT_EQ(manager, UiControlPropertyManager::sharePropManger());
    // The sets there are so far, in the manager's order of creation.
    std::vector<int> made;
    for (int type : {1, 16, 18, 3, 19, 5, 6, 7, 8, 9, 12, 15, 17})
        if (manager->getPropertySet(type)) made.push_back(type);
    EXPECT_EQ(made, manager->getPropertySetTypes());
    EXPECT_NE(nullptr, manager->getPropertySet(16));
    for (int type : {0, 2, 4, 10, 11, 13, 14, 20, 25, 26, 27}) EXPECT_EQ(nullptr, manager->getPropertySet(type)) << type;
    UiPropertySet* first = manager->getPropertySet(16);
    ASSERT_NE(nullptr, first);
    EXPECT_FALSE(first->isPropertyPresent("TouchEnabled"));  // no control key in the node set
    first->getPropertyByName("Zorder")->setDefault("5");
    first->removeProperty("Visible");

    UiControlPropertyManager::releaseInstance();
    EXPECT_FALSE(UiControlPropertyManager::hasInstance());
    UiControlPropertyManager::releaseInstance();  // none: nothing happens
    UiPropertySet* second = UiControlPropertyManager::sharePropManger()->getPropertySet(16);
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("0", second->getPropertyDefault("Zorder"));
    EXPECT_TRUE(second->isPropertyPresent("Visible"));
    EXPECT_EQ(15u, second->getPropertyCount());
}

}  // namespace
