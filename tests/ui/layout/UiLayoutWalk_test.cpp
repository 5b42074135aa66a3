// The layout walk over files written by Python's xml.etree (write_layouts.py, run into a scratch
// folder): the first letter of window and property elements, duplicate names, unknown types
// and the slider, properties directly inside the root element, two root windows, properties
// after child windows, a byte-order mark with entities, comments, a DOCTYPE and CDATA, the
// root element's own name, tab and scroll-view parents, the layout type taking the place of
// the node's GUI type for properties, nesting at and past the limit, and files that give no
// document.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/engine2d/extension/TableView.h"
#include "platform/engine2d/extension/TableViewCell.h"
#include "platform/engine2d/files/FileUtils.h"
#include "support/NodeFixture.h"
#include "support/ShellCommand.h"
#include "support/TestFiles.h"
#include "ui/layout/UiControlFactoryManager.h"
#include "ui/layout/UiControlLayoutAuxiliary.h"
#include "ui/layout/UiUIBaseFactory.h"
#include "ui/properties/UiControlPropertyManager.h"

namespace {

// What the recording nodes saw, in order.
struct Event {
    const e2d::Node* node;
    std::string what;
    const e2d::Node* other;
};
std::vector<Event> g_events;

// A node that records the calls through which the walk attaches and configures it.
class RecordingNode : public e2d::Node {
public:
    static RecordingNode* create(int guiType) {
        RecordingNode* node = new RecordingNode();
        node->setGUIType(guiType);
        node->autorelease();
        return node;
    }
    using e2d::Node::addChild;
    void addChild(e2d::Node* child, int z, int tag) override {
        g_events.push_back({this, "addChild", child});
        e2d::Node::addChild(child, z, tag);
    }
    void setPosition(const e2d::Vec2& position) override {
        g_events.push_back({this, "Position", nullptr});
        e2d::Node::setPosition(position);
    }
    void setVisible(bool visible) override {
        g_events.push_back({this, visible ? "Visible=1" : "Visible=0", nullptr});
        e2d::Node::setVisible(visible);
    }
};

class RecordingFactory : public UiUIBaseFactory {
public:
    RecordingFactory(const char* name, int guiType) : UiUIBaseFactory(name), m_guiType(guiType) {}
    e2d::Node* CreateControl() override { return RecordingNode::create(m_guiType); }

private:
    int m_guiType;
};

// A table view whose cell of index 0 is in use, as a filled list has it.
class FilledListFactory : public UiUIBaseFactory {
public:
    FilledListFactory() : UiUIBaseFactory("UiTableView") {}
    e2d::Node* CreateControl() override {
        e2d::TableView* table = e2d::TableView::create(e2d::Size(100, 120), e2d::Size(100, 40), 3);
        table->updateCellAtIndex(0);
        return table;
    }
};

class LayoutWalkTest : public zvtest::NodeFixture {
protected:
    static void SetUpTestSuite() {
        s_dir = new testfiles::TempDir("zv_layout_walk");
        const std::string script = std::string(ZV_SOURCE_DIR) + "/tests/ui/layout/write_layouts.py";
        std::string out;
        s_written = zvtest::runShell("python3 '" + script + "' '" + s_dir->path() + "' 2>&1", &out) == 0;
        if (!s_written) std::fprintf(stderr, "write_layouts.py failed: %s\n", out.c_str());
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        zvtest::NodeFixture::SetUp();
        ASSERT_TRUE(s_written);
        e2d::FileUtils::getInstance()->setSearchPaths({s_dir->pathWithSlash()});
        g_events.clear();
        // In front of the plain node's factory, so "UiNode" windows record what they get.
        manager()->AddTypeFactory(16, new RecordingFactory("UiNode", 16));
    }
    void TearDown() override {
        if (registry) registry->release();
        registry = nullptr;
        g_events.clear();
        UiControlPropertyManager::releaseInstance();
        UiControlFactoryManager::releaseInstance();
        e2d::FileUtils::destroyInstance();
        zvtest::NodeFixture::TearDown();
    }

    UiControlFactoryManager* manager() { return UiControlFactoryManager::shareUiControlFactoryMgr(); }

    // Loads the file as a game does; the registry is kept until the next load or the end of
    // the test, and the autorelease pool is emptied so only real holders keep the controls.
    void load(const char* file) {
        if (registry) registry->release();
        android::clearLog();
        registry = UiControlLayoutAuxiliary::createLayoutAuxiliaryByFile(file, 0);
        ASSERT_NE(nullptr, registry);
        registry->retain();
        e2d::AutoreleasePool::getInstance()->clear();
    }

    std::string nameOf(const e2d::Node* node) const {
        for (const auto& entry : registry->getControlList())
            if (entry.node == node) return entry.name;
        return "?";
    }

    // Each control in registration order as name, '<' and where it is: its registered parent,
    // "cell<i>@<table>" for a table view's cell, '-' in no scene; '*' marks the root control.
    std::string structure() const {
        std::string out;
        for (const auto& entry : registry->getControlList()) {
            if (!out.empty()) out += ' ';
            out += entry.name;
            if (entry.node == registry->getRootCtrl()) out += '*';
            const e2d::Node* parent = entry.node->getParent();
            if (!parent) {
                if (entry.node != registry->getRootCtrl()) out += "<-";
            } else if (auto* cell = dynamic_cast<const e2d::TableViewCell*>(parent)) {
                const e2d::Node* table = cell->getParent() ? cell->getParent()->getParent() : nullptr;
                out += "<cell" + std::to_string(cell->getIdx()) + "@" + nameOf(table);
            } else {
                out += "<" + nameOf(parent);
            }
        }
        return out;
    }

    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const Event& e : g_events)
            out.push_back(nameOf(e.node) + "." + e.what + (e.other ? "(" + nameOf(e.other) + ")" : ""));
        return out;
    }

    static std::vector<std::string> layoutErrors() {
        std::vector<std::string> out;
        for (const android::LogEntry& entry : android::logEntries())
            if (entry.text.find("Parse Layout File Error!") == 0) out.push_back(entry.text);
        return out;
    }

    e2d::Node* control(const char* name) {
        e2d::Node* node = registry->getControl(name);
        EXPECT_NE(nullptr, node) << name;
        return node;
    }

    static testfiles::TempDir* s_dir;
    static bool s_written;
    UiControlLayoutAuxiliary* registry = nullptr;
};

testfiles::TempDir* LayoutWalkTest::s_dir = nullptr;
bool LayoutWalkTest::s_written = false;

std::string error(const std::string& name) { return "Parse Layout File Error!WindowName[" + name + "]"; }

TEST_F(LayoutWalkTest, WhatEachLayoutBuilds) {
    struct Case {
        const char* file;
        std::string structure;
        std::vector<std::string> errors;
    } cases[] = {
        // Only the first letter counts: Widget and W are windows, Panel and P properties;
        // lower-case elements, other elements and whatever lies inside them or inside a
        // property are skipped.
        {"first_letter.xml", "a* b<a", {}},
        // The second "dup" goes with its subtree, and so does a window reusing the root's name.
        {"duplicates.xml", "a* dup<a x<dup", {error("dup"), error("a")}},
        // Unknown names, a missing type, the slider (no factory) and the display name of the
        // table view are reported and skipped with their subtrees; type names are known by a
        // hash that folds case; a missing name is the empty name, which is then taken.
        {"unknown_types.xml",
         "a* lower_case_type<a <a",
         {error("unknown"), error("no_type"), error("slider"), error("display_name"), error("")}},
        {"root_property.xml", "a*", {}},
        // Both root windows are made; the second is the root control, the first is in no scene.
        {"two_roots.xml", "first<- first_child<first second*", {}},
        {"property_after_child.xml", "a* b<a c<a", {}},
        // Comments, the processing instruction and the CDATA section hold no windows; entities
        // and character references are translated in names.
        {"markup.xml", "a & <b> \"c\"* caf\xC3\xA9 \xC3\xBC\xE4\xB8\xAD<a & <b> \"c\" two\nlines\ttab<a & <b> \"c\" holder<a & <b> \"c\"", {}},
        // The root element is no window whatever its name; top-level elements after it are ignored.
        {"root_named_widget.xml", "inside*", {}},
        // The table view of the layout has no cell in use: the row is made and walked, not attached.
        {"scroll.xml", "a* list<a row<- row_child<row", {}},
        {"deep_257_open.xml", "", {}},
        {"malformed.xml", "", {}},
        {"no_element.xml", "", {}},
        {"missing.xml", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        load(c.file);
        EXPECT_EQ(c.structure, structure());
        EXPECT_EQ(c.errors, layoutErrors());
        if (c.structure.empty()) {
            EXPECT_EQ(0u, registry->getControlCount());
            EXPECT_EQ(nullptr, registry->getRootCtrl());
        }
    }
}

TEST_F(LayoutWalkTest, FirstLetterRuleAppliesOnlyTheRootsOwnProperties) {
    load("first_letter.xml");
    e2d::Node* a = control("a");
    EXPECT_EQ(e2d::Vec2(1, 2), a->getPosition());  // Panel
    EXPECT_TRUE(a->isVisible());                     // panel: skipped
    EXPECT_EQ(1.0f, a->getScaleX());                 // inside Group: skipped
    EXPECT_EQ(2.0f, a->getScaleY());                 // P
    for (const char* skipped : {"lower", "in_group", "in_property"}) EXPECT_FALSE(registry->isControlPresent(skipped));
}

TEST_F(LayoutWalkTest, DuplicateNamesKeepTheFirstWindow) {
    load("duplicates.xml");
    e2d::Node* dup = control("dup");
    EXPECT_EQ(1, dup->getLocalZOrder());
    EXPECT_EQ(control("x")->getParent(), dup);
    EXPECT_FALSE(registry->isControlPresent("y"));
    EXPECT_EQ(1u, dup->getChildrenCount());
}

TEST_F(LayoutWalkTest, PropertiesApplyWhereTheyStand) {
    load("property_after_child.xml");
    const std::vector<std::string> expected = {
        "a.Position", "a.addChild(b)", "b.Visible=0", "a.Visible=0", "a.addChild(c)", "a.Position",
    };
    EXPECT_EQ(expected, events());
    EXPECT_EQ(e2d::Vec2(5, 6), control("a")->getPosition());
    EXPECT_TRUE(control("c")->isVisible());

    // Inside the root element a property has no control: nothing is called for it.
    g_events.clear();
    load("root_property.xml");
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(control("a")->isVisible());
    EXPECT_EQ(4, control("a")->getLocalZOrder());

    g_events.clear();
    load("root_named_widget.xml");
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(control("inside")->isVisible());
}

TEST_F(LayoutWalkTest, TwoRootWindowsLeaveTheFirstToTheRegistryAlone) {
    load("two_roots.xml");
    e2d::Node* first = control("first");
    EXPECT_EQ(control("second"), registry->getRootCtrl());
    // The pool is empty: the registry's reference keeps the first window and its child.
    EXPECT_EQ(1u, first->getReferenceCount());
    EXPECT_EQ(16, first->getGUIType());
    EXPECT_EQ(first, control("first_child")->getParent());
    EXPECT_EQ(2u, registry->getRootCtrl()->getReferenceCount());  // as the root and by name
}

TEST_F(LayoutWalkTest, EntitiesCommentsDoctypeAndCdataAfterAByteOrderMark) {
    load("markup.xml");
    EXPECT_EQ(4u, registry->getControlCount());
    EXPECT_EQ(e2d::Vec2(7.5f, 8.0f), control("a & <b> \"c\"")->getPosition());
    EXPECT_NE(nullptr, registry->getControl("caf\xC3\xA9 \xC3\xBC\xE4\xB8\xAD"));
    EXPECT_NE(nullptr, registry->getControl("two\nlines\ttab"));
    for (const char* hidden : {"in_comment", "in_pi", "in_cdata", "x"}) EXPECT_FALSE(registry->isControlPresent(hidden));
    EXPECT_EQ(0u, control("holder")->getChildrenCount());
}

TEST_F(LayoutWalkTest, WindowsInsideATabAreMadeButNotAttached) {
    manager()->AddNameType("UiTab", 13);
    manager()->AddTypeFactory(13, new RecordingFactory("UiTab", 13));
    load("tab.xml");
    EXPECT_EQ("a* tabs<a page<- page_child<page", structure());
    EXPECT_EQ(0u, control("tabs")->getChildrenCount());
    EXPECT_EQ(1u, control("page")->getReferenceCount());
}

TEST_F(LayoutWalkTest, WindowsInsideAListGoIntoItsFirstCell) {
    manager()->AddTypeFactory(12, new FilledListFactory());
    load("scroll.xml");
    EXPECT_EQ("a* list<a row<cell0@list row_child<row", structure());
    e2d::TableView* list = dynamic_cast<e2d::TableView*>(control("list"));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(25, list->getGUIType());  // scripts see a table view
    EXPECT_EQ(list->cellAtIndex(0), control("row")->getParent());
    EXPECT_EQ(1u, list->cellAtIndex(0)->getChildrenCount());
}

TEST_F(LayoutWalkTest, TheLayoutTypeChoosesThePropertySet) {
    // A "UiNode" window whose node calls itself GUI type 99 (which has no set) still gets the
    // node properties: the walk goes by the window's type.
    manager()->AddTypeFactory(16, new RecordingFactory("UiNode", 99));
    load("layout_type.xml");
    e2d::Node* a = control("a");
    EXPECT_EQ(99, a->getGUIType());
    EXPECT_EQ(e2d::Vec2(9, 10), a->getPosition());
    const std::vector<UiControlLayoutAuxiliary::ControlEntry> list = registry->getControlList();
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(16, list[0].layoutType);
}

TEST_F(LayoutWalkTest, NestingUpToTheLimitIsWalkedAndWhatLiesBeyondIsSkipped) {
    load("deep_256.xml");
    ASSERT_EQ(255u, registry->getControlCount());  // levels 2 to 256
    EXPECT_EQ(control("n255"), control("n256")->getParent());
    EXPECT_EQ(control("n2"), registry->getRootCtrl());
    EXPECT_EQ(0u, android::logCount());

    // An empty element one level further is still parsed (the parser does not descend into
    // it), and the walk leaves it out with a log line.
    load("deep_257.xml");
    EXPECT_EQ(255u, registry->getControlCount());
    EXPECT_FALSE(registry->isControlPresent("n257"));
    EXPECT_EQ(0u, control("n256")->getChildrenCount());
    EXPECT_TRUE(android::logContains("Layout nests windows deeper than 256 levels: what lies inside [n256] is skipped"));

    // With content of its own the parser would descend past the limit: the file gives nothing.
    load("deep_257_open.xml");
    EXPECT_EQ(0u, registry->getControlCount());
    EXPECT_TRUE(android::logContains("Layout deep_257_open.xml nests elements deeper than 256 levels"));
}

TEST_F(LayoutWalkTest, MalformedXmlGivesAnEmptyRegistry) {
    load("malformed.xml");
    EXPECT_EQ(0u, registry->getControlCount());
    EXPECT_EQ(nullptr, registry->getRootCtrl());
    EXPECT_TRUE(android::logContains("Layout malformed.xml is not well-formed XML"));
    EXPECT_EQ(nullptr, manager()->findLayout("malformed.xml"));
}

}  // namespace
