// The layout-document cache of the control-factory manager: files read through the 2D file
// utilities and parsed in place (a byte-order mark skipped), hits without a second read,
// names of one hash kept apart, what gives no document, and the eviction rule on the
// director's engine clock.
#include <rapidxml.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/FileNameHash.h"
#include "platform/engine2d/files/FileUtils.h"
#include "support/NodeFixture.h"
#include "support/TestFiles.h"
#include "ui/layout/UiControlFactoryManager.h"

namespace {

using testfiles::TempDir;

class LayoutCacheTest : public zvtest::NodeFixture {
protected:
    void SetUp() override {
        zvtest::NodeFixture::SetUp();
        e2d::FileUtils::getInstance()->setSearchPaths({dir.path() + "/"});
        setClock(0);
    }
    void TearDown() override {
        UiControlFactoryManager::releaseInstance();
        e2d::FileUtils::destroyInstance();
        zvtest::NodeFixture::TearDown();
    }

    UiControlFactoryManager* manager() { return UiControlFactoryManager::shareUiControlFactoryMgr(); }
    void setClock(double ms) { e2d::Director::getInstance()->setEngTime(ms / 1000.0); }
    void write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(testfiles::writeFileText(dir / name, text)) << name;
    }
    // A small layout whose root element is named `root`.
    void writeLayout(const std::string& name, const std::string& root = "Layout") {
        write(name, "<" + root + "><Window Type=\"UiNode\" Name=\"n\"/></" + root + ">");
    }
    static std::string rootName(UiControlFactoryManager::LayoutDocument* doc) {
        return doc && doc->first_node() ? doc->first_node()->name() : "<none>";
    }
    static std::string name(int i) { return "l" + std::to_string(i) + ".xml"; }

    TempDir dir;
};

TEST_F(LayoutCacheTest, AFileIsParsedOnceAndAHitReadsNothing) {
    write("a.xml",
          "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- made by hand -->\n"
          "<Layout><Window Type=\"UiControlButton\" Name=\"ok\">"
          "<Property Name=\"StateNormalTitle\" Value=\"OK &amp; go\"/><![CDATA[raw <x>]]></Window></Layout>");
    UiControlFactoryManager::LayoutDocument* doc = manager()->getLayout("a.xml");
    ASSERT_NE(nullptr, doc);
    rapidxml::xml_node<>* root = doc->first_node();
    ASSERT_NE(nullptr, root);
    EXPECT_STREQ("Layout", root->name());  // the declaration and the comment are skipped
    rapidxml::xml_node<>* window = root->first_node();
    ASSERT_NE(nullptr, window);
    EXPECT_STREQ("ok", window->first_attribute("Name")->value());
    EXPECT_STREQ("OK & go", window->first_node("Property")->first_attribute("Value")->value());
    EXPECT_EQ(rapidxml::node_cdata, window->last_node()->type());
    EXPECT_EQ(1u, manager()->getLayoutCount());

    // The file goes; the cache still has its document, and the hit refreshes its last use.
    ASSERT_EQ(0, std::remove((dir / "a.xml").c_str()));
    setClock(1234);
    EXPECT_EQ(doc, manager()->getLayout("a.xml"));
    ASSERT_NE(nullptr, manager()->findLayout("a.xml"));
    EXPECT_EQ(1234, manager()->findLayout("a.xml")->lastUse);
}

TEST_F(LayoutCacheTest, NoDocumentMeansNothingCached) {
    write("empty.xml", "");
    write("broken.xml", "<Layout><Window Type=\"UiNode\"></Layout");
    write("text.xml", "just words");
    write("nothing.xml", "<!-- only a comment -->");
    for (const char* file : {"missing.xml", "empty.xml", "broken.xml", "text.xml"})
        EXPECT_EQ(nullptr, manager()->getLayout(file)) << file;
    EXPECT_EQ(nullptr, manager()->getLayout(nullptr));
    EXPECT_EQ(0u, manager()->getLayoutCount());
    EXPECT_TRUE(android::logContains("Layout broken.xml is not well-formed XML"));
    // A document without elements is a document: the walk finds it empty.
    ASSERT_NE(nullptr, manager()->getLayout("nothing.xml"));
    EXPECT_EQ(nullptr, manager()->getLayout("nothing.xml")->first_node());

    // Once the file is mended it is read again.
    writeLayout("broken.xml");
    EXPECT_EQ("Layout", rootName(manager()->getLayout("broken.xml")));
}

TEST_F(LayoutCacheTest, ElementsNestedPastTheLimitAreRefusedBeforeTheParse) {
    auto nested = [](int levels, const std::string& inside) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += "<W a='>'>";
        text += inside;
        for (int i = 0; i < levels; ++i) text += "</W>";
        return text;
    };
    const int limit = UiControlFactoryManager::kLayoutMaxDepth;
    write("deepest.xml", nested(limit, ""));
    write("too-deep.xml", nested(limit + 1, ""));
    // What cannot nest is not counted: empty elements, comments, character data, declarations.
    write("flat.xml", nested(limit, "<P/><P Name=\"x\" /><!-- <W><W> --><![CDATA[<W><W>]]><?pi <W> ?>"));
    write("doctype.xml", "<!DOCTYPE x [ <!ELEMENT W ANY> ]>" + nested(limit, ""));
    EXPECT_NE(nullptr, manager()->getLayout("deepest.xml"));
    EXPECT_NE(nullptr, manager()->getLayout("flat.xml"));
    EXPECT_NE(nullptr, manager()->getLayout("doctype.xml"));
    EXPECT_EQ(nullptr, manager()->getLayout("too-deep.xml"));
    EXPECT_TRUE(android::logContains("Layout too-deep.xml nests elements deeper than 256 levels"));
    // Far deeper than any stack would take.
    write("abyss.xml", nested(200000, ""));
    EXPECT_EQ(nullptr, manager()->getLayout("abyss.xml"));
}

TEST_F(LayoutCacheTest, NamesOfOneHashNeverGetEachOthersDocument) {
    const char* a = "layouts/l683.xml";
    const char* b = "layouts/l104617.xml";
    ASSERT_EQ(hashFileName(a), hashFileName(b));
    writeLayout(a, "A");
    writeLayout(b, "B");
    EXPECT_EQ("A", rootName(manager()->getLayout(a)));
    EXPECT_EQ("B", rootName(manager()->getLayout(b)));  // read, not A's
    EXPECT_EQ(1u, manager()->getLayoutCount());          // the two take turns in one entry
    EXPECT_EQ(nullptr, manager()->findLayout(a));
    EXPECT_EQ("A", rootName(manager()->getLayout(a)));
}

TEST_F(LayoutCacheTest, TwentyFiveFreshLayoutsAreAllKept) {
    for (int i = 0; i < 25; ++i) {
        writeLayout(name(i));
        setClock(i * 10000.0);  // four minutes in all: none idle long enough
        ASSERT_NE(nullptr, manager()->getLayout(name(i).c_str()));
    }
    EXPECT_EQ(25u, manager()->getLayoutCount());
}

TEST_F(LayoutCacheTest, IdleLayoutsGoDownToSixteenButNeverTheNewOne) {
    for (int i = 0; i < 25; ++i) writeLayout(name(i));
    for (int i = 0; i < 24; ++i) ASSERT_NE(nullptr, manager()->getLayout(name(i).c_str()));
    // Five minutes on, five of them were used again: the other nineteen are idle.
    setClock(300000);
    for (int i = 0; i < 5; ++i) manager()->getLayout(name(i).c_str());
    setClock(300001);
    ASSERT_NE(nullptr, manager()->getLayout(name(24).c_str()));
    EXPECT_EQ(16u, manager()->getLayoutCount());
    EXPECT_NE(nullptr, manager()->findLayout(name(24).c_str()));
    for (int i = 0; i < 5; ++i) EXPECT_NE(nullptr, manager()->findLayout(name(i).c_str())) << i;
}

TEST_F(LayoutCacheTest, OnlyLayoutsIdleMoreThanFiveMinutesGo) {
    for (int i = 0; i < 27; ++i) writeLayout(name(i));
    // Three at the start, twenty-three a minute and a half later: 26 entries, none idle yet.
    for (int i = 0; i < 3; ++i) manager()->getLayout(name(i).c_str());
    setClock(90000);
    for (int i = 3; i < 26; ++i) manager()->getLayout(name(i).c_str());
    EXPECT_EQ(26u, manager()->getLayoutCount());
    // Exactly five minutes is not idle enough.
    setClock(300000);
    manager()->getLayout(name(0).c_str());  // a hit: no insertion, nothing goes
    setClock(300000);
    write("x.xml", "<X/>");
    manager()->getLayout("x.xml");
    EXPECT_EQ(27u, manager()->getLayoutCount());
    // Later only the two of the start not used again are idle: the cache stays above 24.
    setClock(300001);
    manager()->getLayout(name(26).c_str());
    EXPECT_EQ(26u, manager()->getLayoutCount());
    EXPECT_EQ(nullptr, manager()->findLayout(name(1).c_str()));
    EXPECT_EQ(nullptr, manager()->findLayout(name(2).c_str()));
    EXPECT_NE(nullptr, manager()->findLayout(name(0).c_str()));
}

TEST_F(LayoutCacheTest, TheLongestIdleGoFirst) {
    for (int i = 0; i < 25; ++i) {
        writeLayout(name(i));
        setClock(i * 1000.0);
        manager()->getLayout(name(i).c_str());
    }
    // At 400 s every entry but the newest is idle; the 8 oldest... down to 16.
    EXPECT_EQ(25u, manager()->getLayoutCount());  // all were fresh when the 25th came
    writeLayout("new.xml");
    setClock(400000);
    manager()->getLayout("new.xml");
    EXPECT_EQ(16u, manager()->getLayoutCount());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(nullptr, manager()->findLayout(name(i).c_str())) << i;
    for (int i = 10; i < 25; ++i) EXPECT_NE(nullptr, manager()->findLayout(name(i).c_str())) << i;
}

TEST_F(LayoutCacheTest, ReleasingTheManagerFreesTheDocuments) {
    for (int i = 0; i < 3; ++i) {
        writeLayout(name(i));
        manager()->getLayout(name(i).c_str());
    }
    UiControlFactoryManager::releaseInstance();  // the leak checker sees what stays
    EXPECT_EQ(0u, manager()->getLayoutCount());
}

}  // namespace
