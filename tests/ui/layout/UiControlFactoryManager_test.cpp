// The control-factory manager: the thirteen factories and what each makes, the fourteen
// layout type names sorted by their signed name hash, the lookups both ways, equal keys in
// front, and the singleton's release.
#include "ui/layout/UiControlFactoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/FileNameHash.h"
#include "platform/engine2d/extension/Control.h"
#include "platform/engine2d/extension/ControlButton.h"
#include "platform/engine2d/extension/EditBox.h"
#include "platform/engine2d/extension/Scale9Sprite.h"
#include "platform/engine2d/extension/TableView.h"
#include "platform/engine2d/nodes/Label.h"
#include "support/NodeFixture.h"
#include "ui/controls/ControlCheckButton.h"
#include "ui/controls/ControlRadioButton.h"
#include "ui/controls/ControlRadioButtonEx.h"
#include "ui/controls/Scale9SpriteUI.h"
#include "ui/layout/UiControlFactories.h"
#include "ui/richlabel/ControlRichLabel.h"
#include "ui2d/artfont/LabelArtFont.h"
#include "ui2d/sprite/SpriteUI.h"

namespace {

// Each test starts from a manager with only its built-in factories, because the one before it was
// released. Without that, the extra types and names some tests register, or a built-in factory
// they remove, would carry over into the next test.
class FactoryManagerTest : public zvtest::NodeFixture {
protected:
    // The manager goes first, so that its factories are destroyed while everything the base
    // fixture set up still exists.
    void TearDown() override {
        UiControlFactoryManager::releaseInstance();
        zvtest::NodeFixture::TearDown();
    }
    // The manager is built on the first call and again on the first call after a release, so a
    // pointer taken before releaseInstance must not be used after it.
    UiControlFactoryManager* manager() { return UiControlFactoryManager::shareUiControlFactoryMgr(); }
};

// A factory that counts its controls and its own end.
class CountingFactory : public UiUIBaseFactory {
public:
    // The counter is borrowed and written in the destructor. It is usually a local of the test, so
    // the factory has to be removed or the manager released before the test body returns; TearDown
    // would be too late.
    CountingFactory(const char* name, int* destroyed) : UiUIBaseFactory(name), m_destroyed(destroyed) {}
    ~CountingFactory() override { ++*m_destroyed; }
    e2d::Node* CreateControl() override { return e2d::Node::create(); }

private:
    int* m_destroyed;
};

// Signed order puts hashes with the top bit set in front: 0x805A0B99 is -2141582439 and leads the
// table, while 0x009A410A, the smallest unsigned, comes seventh, right after 0xDEB742E8.
TEST_F(FactoryManagerTest, LayoutTypeNamesAreSortedByTheirSignedNameHash) {
    // Hashes worked out from the name hash's definition; the first line checks it against a
    // value known from its definition.
    ASSERT_EQ(0x1245B642u, hashFileName("name"));
    // Rows stand in the order the table must have, so one index serves both. A new layout name has
    // to be inserted at its signed place, not appended.
    struct Name {
        const char* name;
        uint32_t hash;
        int type;
    } sorted[] = {
        {"UiControlCheckButton", 0x805A0B99u, 6},   {"UiControlSlider", 0x8E9C23BDu, 11},
        {"UiControlRadioButton", 0xA0A1A90Bu, 7},   {"UiLabelArtFont", 0xA3304659u, 17},
        {"UiEditBox", 0xA45927C4u, 9},              {"UiNode", 0xDEB742E8u, 16},
        {"UiControlRichLabel", 0x009A410Au, 15},    {"UiLabelTTF", 0x07F1C05Cu, 3},
        {"UiControlButton", 0x22845368u, 5},        {"UiScale9SpriteUI", 0x2B032C66u, 19},
        {"UiControlScrollView", 0x3D519A8Eu, 12},   {"UiControl", 0x5CB2751Au, 1},
        {"UiSpriteUI", 0x6729570Cu, 18},            {"UiControlRadioButtonEx", 0x6F5708ADu, 8},
    };
    const auto& table = manager()->getTypeNames();
    // This has to stop the test on failure, since the loop below runs to the table's size and
    // would read past the expected rows if the table were longer.
    ASSERT_EQ(14u, table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(sorted[i].hash, hashFileName(sorted[i].name)) << sorted[i].name;
        // The table keeps its keys as signed values, so the unsigned hash is cast before
        // comparing.
        EXPECT_EQ(static_cast<int32_t>(sorted[i].hash), table[i].first) << i;
        EXPECT_EQ(sorted[i].type, table[i].second) << i;
        EXPECT_EQ(sorted[i].type, manager()->getTypeByName(sorted[i].name)) << sorted[i].name;
    }
}

// The two directions use different data: a name is found by its hash among the layout names, a
// type's name comes from its factory. They need not be inverse: "UiControlScrollView" gives 12, 12
// gives "UiTableView", and that name gives 0.
TEST_F(FactoryManagerTest, NamesAndTypesLookBothWays) {
    UiControlFactoryManager* m = manager();
    EXPECT_EQ(12, m->getTypeByName("UiControlScrollView"));
    EXPECT_STREQ("UiTableView", m->getNameByType(12));
    EXPECT_EQ(0, m->getTypeByName("UiTableView"));  // display names are not layout names
    // Type 11 has a layout name but no factory, so a name that resolves does not promise a
    // control; the factory still has to be checked for null.
    EXPECT_EQ(11, m->getTypeByName("UiControlSlider"));
    EXPECT_EQ(nullptr, m->getFactory(11));
    EXPECT_EQ(nullptr, m->getNameByType(11));
    EXPECT_EQ(0, m->getTypeByName("UiSlider"));
    // Empty and null names give 0, the same answer as an unknown name, and 0 has no factory.
    EXPECT_EQ(0, m->getTypeByName(""));
    EXPECT_EQ(0, m->getTypeByName(nullptr));
    // Names are known by their hash, which folds A to Z.
    EXPECT_EQ(5, m->getTypeByName("uicontrolbutton"));

    // The types come back in ascending order. They are the fourteen layout types without 11.
    const std::vector<int> types = m->getRegisterTypeArray();
    EXPECT_EQ((std::vector<int>{1, 3, 5, 6, 7, 8, 9, 12, 15, 16, 17, 18, 19}), types);
    for (int type : {0, 2, 4, 10, 11, 13, 14, 20, 21, 22, 23, 24, 25, 26, 27}) EXPECT_EQ(nullptr, m->getFactory(type)) << type;
    struct Display {
        int type;
        const char* name;
    } display[] = {{1, "UiControl"},          {16, "UiNode"},
                   {18, "UiSpriteUI"},        {3, "UiLabelTTF"},
                   {19, "UiScale9SpriteUI"},  {5, "UiControlButton"},
                   {6, "UiControlCheckButton"}, {7, "UiControlRadioButton"},
                   {8, "UiControlRadioButtonEx"}, {9, "UiEditBox"},
                   {12, "UiTableView"},       {15, "UiControlRichLabel"},
                   {17, "UiLabelArtFont"}};
    for (const Display& d : display) {
        EXPECT_STREQ(d.name, m->getNameByType(d.type)) << d.type;
        // Every display name but the table view's is its type's layout name.
        if (d.type != 12) {
            EXPECT_EQ(d.type, m->getTypeByName(d.name)) << d.name;
        }
    }
}

TEST_F(FactoryManagerTest, EachFactoryMakesItsControl) {
    UiControlFactoryManager* m = manager();
    // The type must have a factory, as the result is used unchecked. Each call makes a new
    // control, so a cast and a type check on separate calls look at two objects. EXPECT is used
    // because gtest's ASSERT cannot return from a lambda that yields a value.
    auto make = [m](int type) {
        e2d::Node* node = m->getFactory(type)->CreateControl();
        EXPECT_NE(nullptr, node) << type;
        return node;
    };
    EXPECT_NE(nullptr, dynamic_cast<e2d::Control*>(make(1)));
    EXPECT_EQ(1, make(1)->getGUIType());
    EXPECT_EQ(16, make(16)->getGUIType());
    EXPECT_NE(nullptr, dynamic_cast<SpriteUI*>(make(18)));
    auto* label = dynamic_cast<e2d::Label*>(make(3));
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("demo", label->getString());
    EXPECT_EQ(24.0f, label->getSystemFontSize());
    EXPECT_EQ("", label->getSystemFontName());
    EXPECT_EQ(e2d::Size::ZERO, label->getDimensions());
    EXPECT_EQ(e2d::TextHAlignment::LEFT, label->getHorizontalAlignment());
    EXPECT_EQ(e2d::TextVAlignment::TOP, label->getVerticalAlignment());
    EXPECT_NE(nullptr, dynamic_cast<Scale9SpriteUI*>(make(19)));
    EXPECT_EQ(19, make(19)->getGUIType());
    auto* button = dynamic_cast<e2d::ControlButton*>(make(5));
    ASSERT_NE(nullptr, button);
    EXPECT_NE(nullptr, dynamic_cast<e2d::Label*>(button->getTitleLabel()));
    EXPECT_NE(nullptr, button->getBackgroundSprite());
    EXPECT_NE(nullptr, dynamic_cast<ControlCheckButton*>(make(6)));
    EXPECT_EQ(6, make(6)->getGUIType());
    EXPECT_NE(nullptr, dynamic_cast<ControlRadioButton*>(make(7)));
    EXPECT_EQ(7, make(7)->getGUIType());
    EXPECT_NE(nullptr, dynamic_cast<ControlRadioButtonEx*>(make(8)));
    EXPECT_EQ(8, make(8)->getGUIType());
    auto* box = dynamic_cast<e2d::EditBox*>(make(9));
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(e2d::Size::ZERO, box->getContentSize());
    // The background reports type 4, for which no factory is registered: a node's GUI type is not
    // always a key for getFactory.
    EXPECT_EQ(4, box->getBackgroundSprite()->getGUIType());
    // The scroll-view type makes a table view of type 25 with the fixed-size data, no cells.
    auto* table = dynamic_cast<e2d::TableView*>(make(12));
    ASSERT_NE(nullptr, table);
    // The control's own type differs from the 12 it was made under, so looking up its factory by
    // getGUIType would find none.
    EXPECT_EQ(25, table->getGUIType());
    ASSERT_NE(nullptr, table->getDataSource());
    EXPECT_EQ(0, table->getCellNum());
    EXPECT_EQ(e2d::Size::ZERO, table->getCellSize());
    EXPECT_EQ(e2d::Size::ZERO, table->getViewSize());
    EXPECT_NE(nullptr, dynamic_cast<ControlRichLabel*>(make(15)));
    EXPECT_EQ(15, make(15)->getGUIType());
    auto* art = dynamic_cast<LabelArtFont*>(make(17));
    ASSERT_NE(nullptr, art);
    EXPECT_EQ("", art->getContentString());
    // Each control is autoreleased: the pool holds the only reference.
    EXPECT_EQ(1u, make(16)->getReferenceCount());
}

// The child can still be asked for its parent after DestroyControl because the autorelease pool
// holds a reference of its own from creation.
TEST_F(FactoryManagerTest, DestroyControlTakesTheControlOutOfItsParent) {
    e2d::Node* parent = e2d::Node::create();
    UiUIBaseFactory* factory = manager()->getFactory(16);
    e2d::Node* child = factory->CreateControl();
    parent->addChild(child);
    factory->DestroyControl(child);
    EXPECT_EQ(nullptr, child->getParent());
    EXPECT_EQ(0u, parent->getChildrenCount());
    factory->DestroyControl(nullptr);
}

// With "first" and then "second" added under 30, the list holds "second" before "first". Lookups
// and removal both take the front one, so removing 30 once uncovers "first" again.
TEST_F(FactoryManagerTest, EqualKeysGoInFrontAndRemovalDestroysTheFirst) {
    UiControlFactoryManager* m = manager();
    int destroyed = 0;
    // The manager owns the factory from here on and deletes it on removal or release; the caller
    // must not.
    m->AddTypeFactory(30, new CountingFactory("first", &destroyed));
    m->AddTypeFactory(30, new CountingFactory("second", &destroyed));
    // A null factory is accepted, and looking up its type gives null, just as for a type never
    // added.
    m->AddTypeFactory(2, nullptr);
    EXPECT_EQ(nullptr, m->getFactory(2));
    EXPECT_STREQ("second", m->getNameByType(30));
    std::vector<int> types = m->getRegisterTypeArray();
    // Equal keys are not merged in the list of types, so it can name a type twice.
    EXPECT_EQ(2, std::count(types.begin(), types.end(), 30));
    m->RemoveFactory(30);
    EXPECT_EQ(1, destroyed);
    EXPECT_STREQ("first", m->getNameByType(30));
    m->RemoveFactory(31);  // none: nothing happens
    m->RemoveFactory(30);
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(nullptr, m->getFactory(30));

    // Two layout names of one hash: the later registered is found.
    ASSERT_EQ(hashFileName("T6548"), hashFileName("T71799"));
    // Names may be given types that have no factory, as 40 and 41 here. Only hashes are compared,
    // so after the second call even "T6548" gives 41 and 40 can no longer be reached by name.
    m->AddNameType("T6548", 40);
    m->AddNameType("T71799", 41);
    EXPECT_EQ(41, m->getTypeByName("T6548"));
    EXPECT_EQ(41, m->getTypeByName("T71799"));
}

TEST_F(FactoryManagerTest, ReleaseDestroysTheFactoriesAndAFreshManagerFollows) {
    int destroyed = 0;
    UiControlFactoryManager* first = manager();
    first->AddTypeFactory(30, new CountingFactory("extra", &destroyed));
    // One built-in factory is taken out and one added, so that the second manager can be told from
    // the first by both changes being gone.
    first->RemoveFactory(1);
    EXPECT_TRUE(UiControlFactoryManager::hasInstance());
    UiControlFactoryManager::releaseInstance();
    EXPECT_FALSE(UiControlFactoryManager::hasInstance());
    // Releasing the manager destroys the factories still registered, including those added from
    // outside.
    EXPECT_EQ(1, destroyed);
    UiControlFactoryManager::releaseInstance();  // none: nothing happens
    UiControlFactoryManager* second = manager();
    EXPECT_NE(nullptr, second->getFactory(1));  // built anew
    EXPECT_EQ(nullptr, second->getFactory(30));
    // Thirteen again: type 1 is back and 30 is not, so nothing passes from one manager to the
    // next.
    EXPECT_EQ(13u, second->getRegisterTypeArray().size());
}

}  // namespace
