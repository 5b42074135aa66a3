// "engine.ini" as the UI launch reads it: the line reader over the text in memory, the handler
// of section "system", and inih's 200-byte line buffer.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "host/app/EngineIni.h"

namespace {

// Every line the reader gives for `text` with a buffer of `size`.
std::vector<std::string> readLines(const std::string& text, int size) {
    std::vector<std::string> lines;
    const char* cursor = text.c_str();
    std::vector<char> buffer(size > 0 ? size : 1, 'X');
    for (int guard = 0; guard < 100; ++guard) {
        if (!readIniLine(buffer.data(), size, &cursor)) break;
        lines.push_back(buffer.data());
    }
    return lines;
}

TEST(EngineIni, TheLineReaderSkipsLineEndsAndSplitsLongLines) {
    struct Case {
        const char* text;
        int size;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a=1\nb=2", 200, {"a=1", "b=2"}},
        {"\r\n\r\na=1\r\n\n\nb=2\r\n", 200, {"a=1", "b=2"}},
        {"", 200, {}},
        {"\n\r\n", 200, {}},
        {"abcdefgh", 4, {"abc", "def", "gh"}},  // size - 1 characters at a time
        {"abc\ndef", 2, {"a", "b", "c", "d", "e", "f"}},
        {"abc", 1, {}},  // below 2 nothing is copied
        {"abc", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.size));
        EXPECT_EQ(c.lines, readLines(c.text, c.size));
    }
}

TEST(EngineIni, TheReaderLeavesTheCursorAfterWhatItCopied) {
    const std::string text = "key=value\nnext";
    const char* cursor = text.c_str();
    char buffer[6];
    ASSERT_NE(nullptr, readIniLine(buffer, sizeof buffer, &cursor));
    EXPECT_STREQ("key=v", buffer);
    EXPECT_EQ(text.c_str() + 5, cursor);
    ASSERT_EQ(nullptr, readIniLine(buffer, 1, &cursor));
    EXPECT_EQ(text.c_str() + 5, cursor) << "a refused call does not move the cursor";
}

TEST(EngineIni, OnlyLogAndFormatOfSystemAreTaken) {
    struct Case {
        std::string text;
        int logLevel;
        int flags;
    };
    const Case cases[] = {
        {"[system]\nformat=etcpvr\n", 0, 0xA0},
        {"[system]\nformat=DDS\n", 0, 0},  // case-sensitive
        {"[system]\nformat=etc,pvr,dds\n", 0, 0x1A0},
        {"[system]\nformat=etc\nformat=dds\n", 0, 0x180},  // OR-ed into what is there
        {"[system]\nlog=3x\n", 3, 0},
        {"[system]\nlog=x\n", 0, 0},
        {"[system]\nlog = 7 ; a comment\n", 7, 0},
        {"[system]\nlog=99999999999\n", INT_MAX, 0},  // held at the ends of the range
        {"[system]\nlog=-99999999999\n", INT_MIN, 0},
        {"log=5\nformat=etc\n", 0, 0},                // before any section
        {"[other]\nlog=5\n[system]\nvkey=abc\n", 0, 0},  // other sections and keys are refused
        {"\xEF\xBB\xBF[system]\r\nlog=2\r\nformat=pvr\r\n", 2, 0x20},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UiStartupSettings s;
        parseEngineIni(c.text.c_str(), &s);
        EXPECT_EQ(c.logLevel, s.logLevel);
        EXPECT_EQ(c.flags, s.textureFormatFlags);
    }
}

TEST(EngineIni, RefusedEntriesCountAsErrorsAndTheParseGoesOn) {
    UiStartupSettings s;
    EXPECT_EQ(2, parseEngineIni("[system]\nunknown=1\nlog=4\n", &s));  // inih names the first bad line
    EXPECT_EQ(4, s.logLevel);
    EXPECT_EQ(1, handleIniEntry(&s, "system", "log", "9"));
    EXPECT_EQ(0, handleIniEntry(&s, "System", "log", "9"));
    EXPECT_EQ(0, handleIniEntry(&s, "system", "vkey", "k"));
}

// inih reads through a 200-byte buffer: a line of more than 199 characters goes on as a line
// of its own, which is parsed again.
TEST(EngineIni, ALineLongerThanTheBufferIsSplit) {
    const std::string padding(199 - std::string("format=").size(), 'x');
    UiStartupSettings s;
    parseEngineIni(("[system]\nformat=" + padding + "log=5\n").c_str(), &s);
    EXPECT_EQ(5, s.logLevel) << "the rest after 199 characters is a line of its own";
    EXPECT_EQ(0, s.textureFormatFlags);

    UiStartupSettings t;
    parseEngineIni(("[system]\nformat=" + padding.substr(1) + "etc\n").c_str(), &t);
    EXPECT_EQ(0, t.textureFormatFlags) << "\"etc\" cut across the split is not found";
}

}  // namespace
