/*
 * Checks splitting text at a set of delimiter characters and trimming a string in place, each
 * through a table whose rows carry the text, the options and the expected result.
 */
#include "ui2d/StrUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Words;

TEST(StrUtil, Split) {
    struct Case {
        const char* text;
        const char* delims;
        // Zero means no limit. With 1, "x,y,z" is cut once and the rest stays whole as "y,z".
        unsigned maxSplits;
        // Keeps each run of delimiters as one entry of its own, so "a,,b" gives "a", ",,", "b".
        bool preserve;
        Words expected;
    } cases[] = {
        {"a  b", " ", 0, false, {"a", "b"}},
        {"a,,b", ",", 0, true, {"a", ",,", "b"}},
        {"x,y,z", ",", 1, false, {"x", "y,z"}},
        {"x,y,z", ",", 2, false, {"x", "y", "z"}},
        {"", ",", 0, false, {""}},
        {",,a,b", ",", 0, false, {"a", "b"}},       // leading delimiters are skipped
        {"a,", ",", 0, false, {"a", ""}},           // a trailing delimiter ends with an empty entry
        {"a,,", ",", 0, false, {"a", ""}},
        {"a,,", ",", 0, true, {"a", ",,", ""}},
        {",", ",", 0, false, {""}},
        {"a\tb c", " \t", 0, false, {"a", "b", "c"}},
        {"abc", "", 0, false, {"abc"}},
        {"a;b;c;d", ";", 0, true, {"a", ";", "b", ";", "c", ";", "d"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrUtil::split(c.text, c.delims, c.maxSplits, c.preserve), c.expected)
            << '"' << c.text << "\" max " << c.maxSplits << (c.preserve ? " preserving" : "");
}

TEST(StrUtil, Trim) {
    struct Case {
        const char* text;
        bool left, right;
        const char* expected;
    } cases[] = {
        {" \t a \t\r", true, true, "a"},
        {"\t\t\t", true, true, ""},
        {"", true, true, ""},
        {"  a b  ", true, false, "a b  "},
        {"  a b  ", false, true, "  a b"},
        {"\na\n", true, true, "\na\n"},  // line feeds are not trimmed
    };
    // The string is changed in place, so each row works on a fresh copy. Trimming stops at the
    // first character that is not a blank, tab or carriage return.
    for (const Case& c : cases) {
        std::string s = c.text;
        StrUtil::trim(s, c.left, c.right);
        EXPECT_EQ(s, c.expected) << '"' << c.text << '"';
    }
}

TEST(StrUtil, BlankIsEmpty) { EXPECT_TRUE(StrUtil::BLANK.empty()); }

}  // namespace
