/*
 * Reads particle scripts written to a temporary directory and checks which of them become
 * templates. A script travels through the mounted file layer to the shared data manager and its
 * reader, which registers the result under the name the caller gave. The cases cover caching by
 * name, files that are missing or malformed, and the limit on nested elements. One test skips the
 * files and hands text straight to the reader.
 */
#include "effects/particle/UiParticleSystemReader.h"

#include <gtest/gtest.h>

#include <string>

#include "effects/particle/MyParticleSystem.h"
#include "effects/particle/UiParticleDataManager.h"
#include "platform/android/AndroidLog.h"
#include "storage/vfs/Vfs.h"
#include "support/ParticleFixture.h"
#include "support/TestFiles.h"

namespace {

using Mgr = UiParticleDataManager;
using testfiles::TempDir;

// A small but complete script with one technique, enough for the reader to build a template from.
const char kTemplate[] =
    "<?xml version=\"1.0\"?>\n"
    "<ParticleSystem is_cycle=\"false\">\n"
    "  <cycle_total_time>2.00</cycle_total_time>\n"
    "  <Technique><name>spark</name></Technique>\n"
    "</ParticleSystem>\n";

// Builds depth start tags followed by as many end tags: nested(2) is "<e><e></e></e>". The
// attribute text goes into each start tag and must begin with its own space.
std::string nested(int depth, const char* attribute = "") {
    std::string text;
    for (int i = 0; i < depth; ++i) text += std::string("<e") + attribute + ">";
    for (int i = 0; i < depth; ++i) text += "</e>";
    return text;
}

class UiParticleSystemReaderTest : public zvtest::ParticleFixture {
protected:
    void SetUp() override {
        ParticleFixture::SetUp();
        // The file table is global, so it is reset before the temporary directory is mounted, and
        // again at teardown so that later tests do not find this mount.
        vfsInit(&vfsTable2D);
        ASSERT_EQ(1, vfsMount(&vfsTable2D, (dir.path() + "/").c_str(), true, "", false, false));
    }
    void TearDown() override {
        ParticleFixture::TearDown();
        vfsInit(&vfsTable2D);
    }
    void write(const std::string& name, const std::string& text) {
        // A failed assertion here leaves just this helper; the test that called it carries on.
        ASSERT_TRUE(testfiles::writeFileText(dir.path() + "/assets/effect/script/" + name, text));
    }
    MyParticleSystem* parse(const char* file, const char* name) {
        return Mgr::SharedParticleDataMgr()->ParseScript((std::string("assets/effect/script/") + file).c_str(), name);
    }
    TempDir dir;
};

TEST_F(UiParticleSystemReaderTest, ReadsThroughTheFileLayerOncePerName) {
    write("fire.xml", kTemplate);
    MyParticleSystem* fire = parse("fire.xml", "fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_TRUE(fire->IsTemplate());
    EXPECT_STREQ(fire->GetTemplateName(), "fire");
    // Templates are found without regard to letter case.
    EXPECT_EQ(Mgr::SharedParticleDataMgr()->GetTemplate("FIRE"), fire);
    // The name is cached: the same template, whatever the file says now.
    write("fire.xml", "<Other/>");
    EXPECT_EQ(parse("fire.xml", "fire"), fire);
    // The test has parsed one script, so the count of 2 includes a template it did not add itself.
    // A second entry for "fire" would raise it to 3.
    EXPECT_EQ(Mgr::SharedParticleDataMgr()->GetTemplateCount(), 2u);

    // A new manager reads the file again.
    Mgr::PurgeParticleDataMgr();
    MyParticleSystem* again = parse("fire.xml", "fire");
    ASSERT_NE(again, nullptr);
    // The file now holds nothing but an Other element, so this read also shows that the root need
    // not be named ParticleSystem.
    EXPECT_TRUE(again->IsTemplate());
}

TEST_F(UiParticleSystemReaderTest, FilesThatGiveNoTemplate) {
    write("empty.xml", "");
    write("broken.xml", "<ParticleSystem><Technique></ParticleSystem");
    write("comment.xml", "<!-- nothing but a comment -->");
    // One level past the limit; the next test reads the same text at exactly the limit.
    write("deep.xml", nested(UiParticleSystemReader::MAX_NESTING + 1));
    // An empty file is reported like a missing one. The file with just a comment gives no template
    // either, but no message is expected for it.
    struct Case {
        const char* file;
        const char* log;
    } cases[] = {
        {"missing.xml", "cannot read"},
        {"empty.xml", "cannot read"},
        {"broken.xml", "not well-formed"},
        {"comment.xml", nullptr},
        {"deep.xml", "nested deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Clearing the log for each case keeps a message of an earlier file from satisfying the
        // check.
        android::clearLog();
        EXPECT_EQ(parse(c.file, c.file), nullptr);
        if (c.log) {
            EXPECT_TRUE(android::logContains(c.log));
        }
        // A failed read must not leave its name behind, or a later request would find an entry
        // with no template.
        EXPECT_FALSE(Mgr::SharedParticleDataMgr()->IsParticleTemplateExist(c.file));
    }
    EXPECT_EQ(Mgr::SharedParticleDataMgr()->ParseScript(nullptr, "x"), nullptr);
    EXPECT_EQ(Mgr::SharedParticleDataMgr()->ParseScript("", "x"), nullptr);
    // A template needs a name.
    write("fine.xml", kTemplate);
    EXPECT_EQ(parse("fine.xml", ""), nullptr);
}

TEST_F(UiParticleSystemReaderTest, WhatStillReads) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"other_root", "<Effect><cycle_total_time>1</cycle_total_time></Effect>"},
        {"bom", "\xEF\xBB\xBF" + std::string(kTemplate)},
        {"at_the_limit", nested(UiParticleSystemReader::MAX_NESTING)},
        // Quoted "/>" and ">" and comments do not fool the nesting count.
        {"quoted", nested(UiParticleSystemReader::MAX_NESTING, " a=\"/>\" b='>'")},
        {"commented", "<!-- <a><b><c> -->" + nested(UiParticleSystemReader::MAX_NESTING) +
                          "<![CDATA[<x><y>]]>"},
        {"self_closing", "<r>" + std::string(3000, ' ') + [] {
             // The leaves are siblings, so the depth stays at two. A self-closing tag has to leave
             // the count where it was, or a thousand of them would add up like nested elements.
             std::string s;
             for (int i = 0; i < 1000; ++i) s += "<leaf a='1'/>";
             return s;
         }() + "</r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(std::string(c.name) + ".xml", c.text);
        MyParticleSystem* t = parse((std::string(c.name) + ".xml").c_str(), c.name);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->IsTemplate());
    }
    // A quoted "/>" does not hide a nesting that is too deep.
    write("hidden.xml", nested(UiParticleSystemReader::MAX_NESTING + 1, " a=\"/>\""));
    EXPECT_EQ(parse("hidden.xml", "hidden"), nullptr);
    EXPECT_TRUE(android::logContains("nested deeper"));
}

TEST_F(UiParticleSystemReaderTest, ParseBufferOnTheCallersText) {
    UiParticleSystemReader reader;
    std::string text = kTemplate;
    // The reader takes a pointer to writable text and its length, so it gets a local copy instead
    // of the constant. The result is registered with the shared manager just as a file's would be.
    MyParticleSystem* t = reader.ParseBuffer(&text[0], "from_buffer", text.size());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Mgr::SharedParticleDataMgr()->GetTemplate("from_buffer"), t);
    EXPECT_EQ(reader.ParseBuffer(nullptr, "x", 0), nullptr);
}

}  // namespace
