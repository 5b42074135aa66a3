// The property framework: sets made from rows (help texts, show and class types, options,
// the text a getter returns), lookups by exact key, the two log lines of a refused property,
// removal and replacement, the queries for keys a set does not hold, and isDefault's
// comparison of texts.
#include "ui/properties/UiPropertySet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/FileNameHash.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/nodes/Node.h"
#include "support/NodeFixture.h"
#include "ui/properties/UiProperty.h"
#include "ui/properties/UiPropertyForms.h"

namespace {

// Each CountedProperty destructor adds one. SetUp zeroes it before every test, because the
// fixture's set may still destroy properties after the previous test's body has ended.
int g_destroyed = 0;

// A property that counts its end.
class CountedProperty : public UiProperty {
public:
    // The default "d" differs from every default in kRows, so getPropertyDefault tells whether a
    // key is held by this property or by a row's.
    explicit CountedProperty(const char* name) : UiProperty(name, "help", "d", true, kUiShowText, kUiClassNode) {}
    ~CountedProperty() override { ++g_destroyed; }
    const char* get(e2d::Node*) override { return "d"; }
    void set(e2d::Node*, const char*) override {}
};

// The node's setter and getter are template arguments, so these forms keep no state; whatever is
// written lives in the node alone.
struct TagProperty : UiIntForm<e2d::Node, &e2d::Node::setTag, &e2d::Node::getTag> {};
struct ScaleProperty : UiRealForm<e2d::Node, &e2d::Node::setScale, &e2d::Node::getScale> {};
struct NameProperty : UiTextForm<e2d::Node, &e2d::Node::setName, &e2d::Node::getName> {};
// Written by hand because it translates between option texts and indexes. It stores the index in
// the node's tag, the same field TagProperty uses, so writing "Side" also changes what "Tag"
// reads.
struct SideProperty {
    static void set(e2d::Node* node, const char* text) {
        const int i = UiOptionIndex(text, kSides);
        // UiOptionIndex gives -1 for a text that matches no option. Without this check a wrong
        // text would overwrite the tag with -1.
        if (i >= 0) node->setTag(i);
    }
    static const char* get(e2d::Node* node) { return UiOptionText(kSides, node->getTag()); }
    static const char* const kSides[];
};
// The position is the stored value: kLeft is 0 and kRight is 1. The closing nullptr is the only
// mark of the end, as no length is passed along with the list.
const char* const SideProperty::kSides[] = {"kLeft", "kRight", nullptr};

// Only "Scale" brings a help text; the others get one made from their key. "Scale" is also the one
// row not written to XML, and its default "1" is not the text its getter gives for a scale of 1.
const UiPropertyRow kRows[] = {
    {"Tag", kUiShowText, "-1", nullptr, UI_PROPERTY(TagProperty), true},
    {"Scale", kUiShowText, "1", nullptr, UI_PROPERTY(ScaleProperty), false, "How big"},
    {"Name", kUiShowText, "", nullptr, UI_PROPERTY(NameProperty), true},
    {"Side", kUiShowOptions, "kLeft", SideProperty::kSides, UI_PROPERTY(SideProperty), true},
};

class TestSet : public UiPropertySet {
public:
    // The class type is given once for the whole table, so every row becomes kUiClassSpecific.
    void Init() override { addRows(kRows, kUiClassSpecific); }
    using UiPropertySet::addRow;
};

class PropertySetTest : public zvtest::NodeFixture {
protected:
    // The base fixture comes first, before any node is created. Init has to be called here, since
    // it is what fills the set.
    void SetUp() override {
        zvtest::NodeFixture::SetUp();
        g_destroyed = 0;
        set.Init();
        node = e2d::Node::create();
    }
    TestSet set;
    e2d::Node* node = nullptr;
};

TEST_F(PropertySetTest, RowsBecomePropertiesWithTheirMetadata) {
    EXPECT_EQ(4u, set.getPropertyCount());
    UiProperty* tag = set.getPropertyByName("Tag");
    ASSERT_NE(nullptr, tag);
    EXPECT_STREQ("Tag", tag->getName());
    EXPECT_STREQ("Property to get/set control Tag", tag->getHelp());
    EXPECT_STREQ("-1", tag->getDefault());
    EXPECT_TRUE(tag->isWriteXml());
    EXPECT_EQ(kUiShowText, tag->getShowType());
    EXPECT_EQ(kUiClassSpecific, tag->getClassType());
    // A row with a null option list gives an empty list, while "Side" below gets its two texts
    // without the closing nullptr.
    EXPECT_TRUE(tag->getOptionSelect().empty());
    EXPECT_STREQ("How big", set.getPropertyHelp("Scale"));
    EXPECT_FALSE(set.isPropertyWriteXml("Scale"));
    EXPECT_EQ((std::vector<std::string>{"kLeft", "kRight"}), set.getPropertyByName("Side")->getOptionSelect());
    EXPECT_EQ(kUiShowOptions, set.getPropertyByName("Side")->getShowType());

    // Sorted before the comparison, so the test asks nothing of the order in which the set hands
    // out its names.
    std::vector<std::string> names;
    for (const auto& n : set.getPropertyNameArray()) names.push_back(n.c_str());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"Name", "Scale", "Side", "Tag"}), names);
}

TEST_F(PropertySetTest, SetAndGetGoThroughTheNode) {
    set.setProperty(node, "Tag", "42");
    EXPECT_EQ(42, node->getTag());
    EXPECT_STREQ("42", set.getProperty(node, "Tag"));
    // 2.25 has an exact binary form, so the float can be compared with EXPECT_EQ, and its
    // one-decimal text is a true tie between 2.2 and 2.3.
    set.setProperty(node, "Scale", "2.25");
    EXPECT_EQ(2.25f, node->getScaleX());
    EXPECT_STREQ("2.2", set.getProperty(node, "Scale"));  // "%.1f" rounds to even here
    set.setProperty(node, "Name", "hero <1>");
    EXPECT_EQ("hero <1>", node->getName());
    EXPECT_STREQ("hero <1>", set.getProperty(node, "Name"));
    // This replaces the tag 42 set above with 1, the index of kRight; the refused text below must
    // leave that 1 in place.
    set.setProperty(node, "Side", "kRight");
    EXPECT_STREQ("kRight", set.getProperty(node, "Side"));
    set.setProperty(node, "Side", "Right");  // no option: nothing changes
    EXPECT_EQ(1, node->getTag());
    node->setTag(7);
    EXPECT_STREQ("", set.getProperty(node, "Side"));  // no option of that value
    set.setProperty(node, "Name", nullptr);         // a null value is the empty text
    EXPECT_EQ("", node->getName());
}

TEST_F(PropertySetTest, KeysAreExactAndUnknownOnesAnswerNothing) {
    // "tag" hashes like "Tag" (the hash folds case) but is no key of the set.
    ASSERT_EQ(hashFileName("tag"), hashFileName("Tag"));
    // Cleared here so that the count at the end covers only the lookups of this test.
    android::clearLog();
    // Any value other than 9 would do: a write that reached "Tag" through a wrong key would turn
    // the 5 into 9.
    node->setTag(5);
    for (const char* key : {"tag", "TAG", "Tag ", "", "Missing"}) {
        EXPECT_FALSE(set.isPropertyPresent(key)) << key;
        EXPECT_EQ(nullptr, set.getPropertyByName(key)) << key;
        EXPECT_STREQ("", set.getProperty(node, key)) << key;
        // Both the value and the default of an unknown key read "", so comparing the two texts
        // alone would say true. The missing key has to be noticed first.
        EXPECT_FALSE(set.isPropertyDefault(node, key)) << key;
        EXPECT_FALSE(set.isPropertyWriteXml(key)) << key;
        EXPECT_STREQ("", set.getPropertyHelp(key)) << key;
        EXPECT_STREQ("", set.getPropertyDefault(key)) << key;
        set.setProperty(node, key, "9");
        EXPECT_EQ(5, node->getTag()) << key;
    }
    EXPECT_FALSE(set.isPropertyPresent(nullptr));
    EXPECT_STREQ("", set.getProperty(node, nullptr));
    // As the hashes are equal, removal must compare the key's text too, or "Tag" would be lost
    // here.
    set.removeProperty("tag");  // nothing happens
    EXPECT_TRUE(set.isPropertyPresent("Tag"));
    EXPECT_EQ(0u, android::logCount());  // none of it is logged
}

TEST_F(PropertySetTest, ARefusedPropertyIsLoggedAndTheFirstStays) {
    android::clearLog();
    set.addProperty(nullptr);
    EXPECT_TRUE(android::logContains("The given Property object pointer is invalid."));
    // addProperty takes ownership even when it refuses: the duplicate is destroyed before the call
    // returns, so a caller must not use the pointer afterwards.
    set.addProperty(new CountedProperty("Tag"));
    EXPECT_EQ(1, g_destroyed);  // the refused one is not kept anywhere
    // Entry 0 is the null pointer's line and entry 1 the duplicate's, one line for each refusal.
    const std::vector<android::LogEntry> log = android::logEntries();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("already exists in the PropertySet.\n", log[1].text);
    EXPECT_EQ(android::LOG_DEBUG, log[1].priority);
    EXPECT_STREQ("-1", set.getPropertyDefault("Tag"));  // still the row's

    // A set replaces a key by removing it first.
    set.removeProperty("Tag");
    EXPECT_FALSE(set.isPropertyPresent("Tag"));
    set.addProperty(new CountedProperty("Tag"));
    EXPECT_STREQ("d", set.getPropertyDefault("Tag"));
    // Clearing destroys what the set owns. The count goes from 1 to 2 for the second
    // CountedProperty; the row's "Tag" removed earlier is of another class and does not count.
    set.clearProperties();
    EXPECT_EQ(2, g_destroyed);
    EXPECT_EQ(0u, set.getPropertyCount());
}

// isPropertyDefault compares the getter's text with the default's text, not the values behind
// them, so a default must be spelled exactly as the getter prints it.
TEST_F(PropertySetTest, DefaultsAreComparedAsTexts) {
    EXPECT_TRUE(set.isPropertyDefault(node, "Tag"));  // a new node's tag -1 reads "-1"
    EXPECT_TRUE(set.isPropertyDefault(node, "Name"));
    EXPECT_TRUE(set.isPropertyDefault(node, "Side") == false);  // tag -1 has no option
    // A scale of 1 reads "1.0", which never equals the default "1".
    EXPECT_STREQ("1.0", set.getProperty(node, "Scale"));
    EXPECT_FALSE(set.isPropertyDefault(node, "Scale"));
    // Only the property's default changes; the node's scale stays 1 and its text "1.0" now
    // matches.
    set.getPropertyByName("Scale")->setDefault("1.0");
    EXPECT_TRUE(set.isPropertyDefault(node, "Scale"));
    // A null default is kept as the empty text, so getPropertyDefault still returns a string.
    set.getPropertyByName("Scale")->setDefault(nullptr);
    EXPECT_STREQ("", set.getPropertyDefault("Scale"));
    node->setTag(3);
    EXPECT_FALSE(set.isPropertyDefault(node, "Tag"));
}

TEST_F(PropertySetTest, LongKeysAndTextsLeaveTheInlineRoom) {
    const std::string key(100, 'k');
    const std::string help(200, 'h');
    // The row only points into key and help, so both strings must outlive the addRow call. It uses
    // NameProperty again, so the long key reads and writes the node's name just as "Name" does.
    const UiPropertyRow row = {key.c_str(), kUiShowText, "", nullptr, UI_PROPERTY(NameProperty), true, help.c_str()};
    set.addRow(row, kUiClassNode);
    ASSERT_TRUE(set.isPropertyPresent(key.c_str()));
    EXPECT_EQ(help, set.getPropertyHelp(key.c_str()));
    // A key cut short when stored would be found by its first 63 characters; this one answers only
    // to all 100.
    EXPECT_FALSE(set.isPropertyPresent(key.substr(0, 63).c_str()));
    const std::string text(1000, 't');
    set.setProperty(node, key.c_str(), text.c_str());
    EXPECT_EQ(text, set.getProperty(node, key.c_str()));
}

}  // namespace
