// The named-control registry: its name table (first name wins, null and empty names, removal),
// the root control, the references it holds (controls stay alive after their parent, the
// first of two roots, or an unattached list row let them go, and go once the registry lets
// them go), layouts from a caller's bytes (copied, exactly `length` of them), and the walk of a
// document made by code past the nesting limit and under a given parent.
#include <rapidxml.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/engine2d/extension/TableView.h"
#include "platform/engine2d/nodes/Node.h"
#include "support/NodeFixture.h"
#include "ui/layout/UiControlFactoryManager.h"
#include "ui/layout/UiControlLayoutAuxiliary.h"
#include "ui/properties/UiControlPropertyManager.h"

namespace {

class LayoutRegistryTest : public zvtest::NodeFixture {
protected:
    void SetUp() override {
        zvtest::NodeFixture::SetUp();
        registry = UiControlLayoutAuxiliary::create();
        ASSERT_NE(nullptr, registry);
        registry->retain();
    }
    void TearDown() override {
        if (registry) registry->release();
        UiControlPropertyManager::releaseInstance();
        UiControlFactoryManager::releaseInstance();
        zvtest::NodeFixture::TearDown();
    }

    // The layout from bytes of exactly that length (no terminator after them).
    bool loadBytes(const std::string& text) {
        std::vector<unsigned char> bytes(text.begin(), text.end());
        return registry->createLayoutAuxiliaryByData(bytes.data(), static_cast<int>(bytes.size()));
    }
    static void drain() { e2d::AutoreleasePool::getInstance()->clear(); }

    UiControlLayoutAuxiliary* registry = nullptr;
};

TEST_F(LayoutRegistryTest, NamesAreExactAndTheFirstNodeKeepsItsName) {
    e2d::Node* a = e2d::Node::create();
    e2d::Node* b = e2d::Node::create();
    registry->addControl("a", a);
    registry->addControl("a", b);  // taken: b is not registered
    registry->addControl(nullptr, b);
    EXPECT_EQ(a, registry->getControl("a"));
    EXPECT_EQ(nullptr, registry->getControl("A"));  // names are case-sensitive
    EXPECT_EQ(b, registry->getControl(""));
    EXPECT_EQ(b, registry->getControl(nullptr));
    EXPECT_TRUE(registry->isControlPresent(""));
    EXPECT_FALSE(registry->isControlPresent(nullptr));
    EXPECT_EQ(nullptr, registry->getControl("never"));
    EXPECT_FALSE(registry->isControlPresent("never"));
    EXPECT_EQ(2u, a->getReferenceCount());  // the pool's and the registry's
    EXPECT_EQ(2u, b->getReferenceCount());  // once: the refused name took nothing

    registry->removeControl("a");
    registry->removeControl("a");  // nothing there any more
    EXPECT_FALSE(registry->isControlPresent("a"));
    EXPECT_EQ(1u, a->getReferenceCount());
    registry->removeAllControl();
    EXPECT_EQ(0u, registry->getControlCount());
    EXPECT_EQ(1u, b->getReferenceCount());
    EXPECT_EQ(nullptr, registry->getRootCtrl());
}

TEST_F(LayoutRegistryTest, TheRootControlIsHeldUntilReplaced) {
    e2d::Node* a = e2d::Node::create();
    e2d::Node* b = e2d::Node::create();
    registry->setRootCtrl(a);
    registry->setRootCtrl(a);  // the current root: nothing changes
    EXPECT_EQ(2u, a->getReferenceCount());
    registry->setRootCtrl(b);
    EXPECT_EQ(1u, a->getReferenceCount());
    EXPECT_EQ(2u, b->getReferenceCount());
    EXPECT_EQ(b, registry->getRootCtrl());
    registry->setRootCtrl(nullptr);
    EXPECT_EQ(1u, b->getReferenceCount());
}

TEST_F(LayoutRegistryTest, ControlsStayValidUntilTheRegistryLetsThemGo) {
    ASSERT_TRUE(loadBytes(
        "<Layout>"
        "<Window Type='UiNode' Name='first'><Window Type='UiNode' Name='first_child'/></Window>"
        "<Window Type='UiNode' Name='root'>"
        "  <Window Type='UiNode' Name='a'><Window Type='UiNode' Name='a_child'/></Window>"
        "  <Window Type='UiControlScrollView' Name='list'><Window Type='UiNode' Name='row'/></Window>"
        "</Window></Layout>"));
    drain();
    const int32_t liveBefore = e2d::Node::getLiveNodeCount();
    e2d::Node* root = registry->getControl("root");
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(root, registry->getRootCtrl());
    root->removeAllChildren();  // the scene lets "a" and "list" go

    // Everything the registry names is still there, as the layout made it.
    for (const char* name : {"first", "first_child", "root", "a", "a_child", "row"}) {
        e2d::Node* node = registry->getControl(name);
        ASSERT_NE(nullptr, node) << name;
        EXPECT_EQ(16, node->getGUIType()) << name;
    }
    EXPECT_EQ(nullptr, registry->getControl("a")->getParent());
    EXPECT_EQ(registry->getControl("a"), registry->getControl("a_child")->getParent());
    EXPECT_EQ(1u, registry->getControl("a")->getReferenceCount());
    EXPECT_EQ(1u, registry->getControl("first")->getReferenceCount());
    EXPECT_EQ(1u, registry->getControl("row")->getReferenceCount());  // never attached
    EXPECT_EQ(25, registry->getControl("list")->getGUIType());
    EXPECT_EQ(liveBefore, e2d::Node::getLiveNodeCount());

    // Let go by the registry, "a" goes, and with it its child's scene reference.
    registry->removeControl("a");
    EXPECT_EQ(1u, registry->getControl("a_child")->getReferenceCount());
    EXPECT_EQ(nullptr, registry->getControl("a_child")->getParent());
    EXPECT_EQ(liveBefore - 1, e2d::Node::getLiveNodeCount());

    registry->release();
    registry = nullptr;
    drain();
    EXPECT_EQ(0, e2d::Node::getLiveNodeCount());
}

TEST_F(LayoutRegistryTest, BytesAreCopiedAndReadToTheirLengthOnly) {
    std::string text =
        "\xEF\xBB\xBF<L><W Type=\"UiNode\" Name=\"a &amp; b\"><P Name=\"Position\" Value=\"{1, 2}\"/></W></L>";
    const std::size_t full = text.size();
    text += "<broken";  // past the length: never read
    std::vector<unsigned char> bytes(text.begin(), text.end());
    const std::vector<unsigned char> before = bytes;
    ASSERT_TRUE(registry->createLayoutAuxiliaryByData(bytes.data(), static_cast<int>(full)));
    EXPECT_EQ(before, bytes);  // parsed in a copy: entities and terminators never touch the caller's bytes
    ASSERT_NE(nullptr, registry->getControl("a & b"));
    EXPECT_EQ(e2d::Vec2(1, 2), registry->getControl("a & b")->getPosition());
    // Names already here are taken on a second call: "a & b" is reported, "c" is added.
    android::clearLog();
    EXPECT_TRUE(loadBytes("<L><W Type='UiNode' Name='a &amp; b'/><W Type='UiNode' Name='c'/></L>"));
    EXPECT_TRUE(android::logContains("Parse Layout File Error!WindowName[a & b]"));
    EXPECT_EQ(2u, registry->getControlCount());
    EXPECT_EQ(registry->getControl("c"), registry->getRootCtrl());

    struct Refused {
        const char* text;
        int length;  // -1: the text's own
        const char* log;
    } refused[] = {
        {"<L><W Type='UiNode' Name='d'/></L>", 20, "is not well-formed XML"},  // cut inside
        {"<!-- only a comment -->", -1, nullptr},
        {"  \n ", -1, nullptr},
        {"just words", -1, "is not well-formed XML"},
        {"", -1, nullptr},
        {"<L/>", -5, "Layout data of a negative length (-5) is refused"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.text);
        android::clearLog();
        std::vector<unsigned char> b(r.text, r.text + std::strlen(r.text));
        const int length = r.length == -1 ? static_cast<int>(b.size()) : r.length;
        EXPECT_FALSE(registry->createLayoutAuxiliaryByData(b.data(), length));
        if (r.log) {
            EXPECT_TRUE(android::logContains(r.log));
        }
    }
    EXPECT_FALSE(registry->createLayoutAuxiliaryByData(nullptr, 10));
    EXPECT_FALSE(registry->isControlPresent("d"));
    EXPECT_EQ(2u, registry->getControlCount());
}

TEST_F(LayoutRegistryTest, AWalkOfADocumentMadeByCodeStopsAtTheLimit) {
    rapidxml::xml_document<char> document;
    rapidxml::xml_node<char>* parent = document.allocate_node(rapidxml::node_element, "Layout");
    document.append_node(parent);
    std::vector<std::string> names;
    for (int level = 2; level <= 300; ++level) names.push_back("n" + std::to_string(level));
    for (const std::string& name : names) {
        rapidxml::xml_node<char>* window = document.allocate_node(rapidxml::node_element, "Window");
        window->append_attribute(document.allocate_attribute("Type", "UiNode"));
        window->append_attribute(document.allocate_attribute("Name", name.c_str()));
        parent->append_node(window);
        parent = window;
    }
    EXPECT_FALSE(ParseLayoutRecursive(registry, nullptr, nullptr));
    EXPECT_TRUE(ParseLayoutRecursive(registry, document.first_node(), nullptr));
    EXPECT_EQ(255u, registry->getControlCount());  // levels 2 to 256
    EXPECT_TRUE(registry->isControlPresent("n256"));
    EXPECT_FALSE(registry->isControlPresent("n257"));
    EXPECT_TRUE(android::logContains("Layout nests windows deeper than 256 levels: what lies inside [n256] is skipped"));
}

TEST_F(LayoutRegistryTest, AWalkUnderAGivenParentAttachesToIt) {
    std::string text = "<W><P Name='Position' Value='{3, 4}'/><W Type='UiNode' Name='child'/></W>";
    rapidxml::xml_document<char> document;
    document.parse<0>(&text[0]);
    e2d::Node* parent = e2d::Node::create();
    EXPECT_TRUE(ParseLayoutRecursive(registry, document.first_node(), parent));
    EXPECT_EQ(e2d::Vec2(3, 4), parent->getPosition());  // the parent's own set (GUI type 16)
    ASSERT_NE(nullptr, registry->getControl("child"));
    EXPECT_EQ(parent, registry->getControl("child")->getParent());
    EXPECT_EQ(nullptr, registry->getRootCtrl());
}

}  // namespace
