// The rich label's markup parser: a table of markup texts and the segments they give (breaks,
// nesting, self-closing tags, blanks and tabs, escaped terminators, "</>" closers, duplicate
// attributes, texts that stay text, failure rollback and the order of the text before a
// tag); the same segments as the plain recursive reading of the grammar on thousands of
// generated texts; unclosed and too deep nesting; the string pool; the free helpers.
#include "ui/richlabel/UiMiniHtmlParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/MarkupReference.h"

using markupref::describe;
using markupref::fromParser;

namespace {

std::string parsed(UiMiniHtmlParser& parser, const std::string& text) {
    return describe(fromParser(parser.Parse(text.c_str())));
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(UiMiniHtmlParser, MarkupGivesItsSegments) {
    struct Case {
        const char* markup;
        const char* segments;
    } cases[] = {
        // breaks
        {"a<br>b", R"("a" | br"<br>" | "b")"},
        {"a<br/>b", R"("a" | br"<br/>" | "b")"},
        {"<br><br>", R"(br"<br>" | br"<br>")"},
        {"<u>1<br>2</u>", R"("1"{u} | br"<br>"{u} | "2"{u})"},  // a break carries the open tags
        {"<BR>x", R"("<BR>x")"},                                // only lower case breaks
        // tags and nesting
        {"<f c='1'>x</f>y", R"("x"{f c=1} | "y")"},
        {"<u><f size='30'>big</f>rest</u>", R"("big"{u}{f size=30} | "rest"{u})"},
        {"x<a>y<b>z</b>w</a>v", R"("x" | "y"{a} | "z"{a}{b} | "w"{a} | "v")"},
        {"q<a></a>r", R"("q" | "r")"},  // an empty body makes no segment
        {"<my_tag x_y=\"1\">t</my_tag>", R"("t"{my_tag x_y=1})"},
        {"<a x='1'y=\"2\">t</a>", R"("t"{a x=1 y=2})"},  // no blank needed between attributes
        {"<f c='1' c='2'>x</f>", R"("x"{f c=1 c=2})"},   // duplicates kept, in order
        // self-closing tags
        {"pre<i c='3'/>post", R"("pre" | null{i c=3} | "post")"},
        {"<a/>", R"(null{a})"},
        {"<u>a<i c='1'/>b</u>", R"("a"{u} | null{u}{i c=1} | "b"{u})"},
        {"<a / >", R"("<a / >")"},
        // closers: any name or none, not compared; blanks only after the name
        {"<f>x</g>", R"("x"{f})"},
        {"<a>x</>", R"("x"{a})"},
        {"<a>x</a \t>", R"("x"{a})"},
        {"<a>x</ a>", R"("<a>x</ a>")"},
        {"<a><b>x</></>", R"("x"{a}{b})"},
        // blanks and tabs
        {"<f \t c \t= \t'1' \t size\t=\t\"2\"\t>x</f>", R"("x"{f c=1 size=2})"},
        {"<f c=\n'1'>x</f>", "\"<f c=\n'1'>x</f>\""},  // a line feed is no blank
        // values
        {"<f c=''>x</f>", R"("x"{f c=})"},
        {"<f c=\"\" d='2'>x</f>", R"("x"{f c= d=2})"},
        {"<f c='a\\'b'>x</f>", R"("x"{f c=a\'b})"},
        {"<f c=\"x\\\"y\">z</f>", R"("z"{f c=x\"y})"},
        {"<f c='say \"hi\"' d=\"it's\">z</f>", R"("z"{f c=say "hi" d=it's})"},
        {"<f c='<b>x</b>'>z</f>", R"("z"{f c=<b>x</b>})"},  // no tags inside a value
        // a break inside a value still cuts the text there
        {"<f c='a<br>b'>x</f>", R"("a"{f} | br"<br>"{f} | "x"{f c=b})"},
        {"<f c='<br>'>x</f>", R"(br"<br>"{f} | "x"{f c=})"},
        // escaped body terminators: the backslash stays
        {"<a>x\\</b>y</a>", R"("x\</b>y"{a})"},
        {"<a>\\</a>", R"("<a>\</a>")"},
        // texts that stay text
        {"a < b", R"("a < b")"},
        {"<", R"("<")"},
        {"<>x</>", R"("<>x</>")"},
        {"<h1>x</h1>", R"("<h1>x</h1>")"},
        {"<f c=1>x</f>", R"("<f c=1>x</f>")"},
        {"<f c '1'>x</f>", R"("<f c '1'>x</f>")"},
        {"<a x='1>t</a>", R"("<a x='1>t</a>")"},
        {"<f c='1'>never closed", R"("<f c='1'>never closed")"},
        {"</f>", R"("</f>")"},
        {"", ""},
        // failure rollback: a failed tag leaves no segment, and tags inside it still count
        {"<a><b>x", R"("<a><b>x")"},
        {"<a><b>x</b>", R"("<a>" | "x"{b})"},
        {"<u>a<f>b</f>c", R"("<u>a" | "b"{f} | "c")"},
        {"<a>1<br>2", R"("<a>1" | br"<br>" | "2")"},
        {"<a>x</a y>z", R"("<a>x</a y>z")"},
        {"<a><i/>x</a", R"("<a>" | null{i} | "x</a")"},
    };
    UiMiniHtmlParser parser;
    for (const Case& c : cases) EXPECT_EQ(parsed(parser, c.markup), c.segments) << c.markup;
}

TEST(UiMiniHtmlParser, TextsAndNamesLiveInThePool) {
    UiMiniHtmlParser parser;
    const auto& segments = parser.Parse("a<f size='30' c='1'>b<br>c</f><i c='3'/>");
    ASSERT_EQ(segments.size(), 5u);
    const char* lo = reinterpret_cast<const char*>(&parser);
    const char* hi = lo + sizeof parser;
    std::vector<const char*> strings;
    for (const auto& d : segments) {
        if (d.text) strings.push_back(d.text);
        for (const auto& a : d.atoms) {
            strings.push_back(a.name);
            for (const auto& attr : a.attributes) {
                strings.push_back(attr.name);
                strings.push_back(attr.value);
            }
        }
    }
    for (const char* s : strings) {
        EXPECT_TRUE(s >= lo && s < hi) << s << ": short markup keeps its strings inside the parser";
        EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % 8, 0u) << s;
    }

    // Long texts go to blocks of their own and come out whole; the next parse starts over.
    const std::string longText = repeat("0123456789", 300);
    const std::string markup = "<f c='" + longText + "'>" + longText + "</f>" + repeat("x", 1023) + "<b>y</b>";
    const auto& big = parser.Parse(markup.c_str());
    ASSERT_EQ(big.size(), 3u);
    EXPECT_EQ(big[0].text, longText);
    EXPECT_EQ(big[0].atoms[0].attributes[0].value, longText);
    EXPECT_EQ(big[1].text, repeat("x", 1023));
    EXPECT_STREQ(big[2].text, "y");
    EXPECT_EQ(parsed(parser, "<u>z</u>"), R"("z"{u})");
}

TEST(UiMiniHtmlParser, SegmentsUnderTheSameTagsShareTheirLists) {
    UiMiniHtmlParser parser;
    const auto& s = parser.Parse("<a x='1'>1<br>2<i/>3</a>");
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].atoms.begin(), s[1].atoms.begin());
    EXPECT_EQ(s[1].atoms.begin(), s[2].atoms.begin());
    EXPECT_EQ(s[3].atoms.size(), 2u);  // the self-closing i
    EXPECT_EQ(s[3].atoms[0].attributes.begin(), s[0].atoms[0].attributes.begin());
    EXPECT_EQ(describe(fromParser(s)), R"("1"{a x=1} | br"<br>"{a x=1} | "2"{a x=1} | null{a x=1}{i} | "3"{a x=1})");
}

// Texts built from pieces of the grammar, so that tags open, close, fail and nest at random.
std::string generated(std::mt19937& rng, int pieces) {
    static const char* const kPieces[] = {
        "<",     ">",     "</",    "/>",   "a",    "f",     "br",      "<br>",   "<br/>", " ",      "\t",
        "=",     "'",     "\"",    "\\",   "x",    "1",     "\n",      "<a>",    "</a>",  "</>",    "<f c='1'>",
        "</f>",  "<i c='3'/>", "<u>", "</u>", "c='", "c=\"", "<b x=\"", "\\</", "\\'",  "<a ", "_",
    };
    const int n = sizeof kPieces / sizeof kPieces[0];
    std::uniform_int_distribution<int> pick(0, n - 1);
    std::string out;
    for (int i = 0; i < pieces; ++i) out += kPieces[pick(rng)];
    return out;
}

TEST(UiMiniHtmlParser, GivesWhatThePlainReadingOfTheGrammarGives) {
    std::mt19937 rng(20240611);
    UiMiniHtmlParser parser;
    markupref::Parser reference;
    int compared = 0;
    int withAtoms = 0, withNesting = 0, withSelfClosing = 0, withAttributes = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = generated(rng, 1 + i % 40);
        std::vector<markupref::Segment> expected;
        if (!reference.parse(text, &expected)) continue;
        ++compared;
        const std::vector<markupref::Segment> got = fromParser(parser.Parse(text.c_str()));
        ASSERT_EQ(describe(got), describe(expected)) << text;
        ASSERT_TRUE(got == expected) << text;
        bool atoms = false, nested = false, selfClosing = false, attrs = false;
        for (const markupref::Segment& s : got) {
            atoms |= !s.atoms.empty();
            nested |= s.atoms.size() > 1;
            selfClosing |= !s.hasText;
            for (const markupref::Atom& a : s.atoms) attrs |= !a.attrs.empty();
        }
        withAtoms += atoms;
        withNesting += nested;
        withSelfClosing += selfClosing;
        withAttributes += attrs;
    }
    // The texts reach every part of the grammar.
    EXPECT_GT(compared, 19000);
    EXPECT_GT(withAtoms, 5000);
    EXPECT_GT(withNesting, 1000);
    EXPECT_GT(withSelfClosing, 1000);
    EXPECT_GT(withAttributes, 1000);
}

TEST(UiMiniHtmlParser, UnclosedTagsParseInOnePass) {
    UiMiniHtmlParser parser;
    // Forty unclosed tags: each one's failure is known once, so this takes no time.
    const std::string forty = repeat("<a>", 40) + "tail";
    EXPECT_EQ(parsed(parser, forty), "\"" + forty + "\"");
    EXPECT_EQ(parsed(parser, forty + "<b>y</b>"), "\"" + repeat("<a>", 40) + "tail\" | \"y\"{b}");

    // Far more, with attributes, closers that do not close and text between.
    const std::string deep = repeat("<f c='1'>w <u>", 20000) + repeat("</ x>", 100);
    const auto& segments = parser.Parse(deep.c_str());
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].text, deep);
    EXPECT_TRUE(segments[0].atoms.empty());
}

TEST(UiMiniHtmlParser, AtMost256TagsAreOpen) {
    UiMiniHtmlParser parser;
    const std::string full = repeat("<a>", 256) + "x" + repeat("</a>", 256);
    const auto& s256 = parser.Parse(full.c_str());
    ASSERT_EQ(s256.size(), 1u);
    EXPECT_STREQ(s256[0].text, "x");
    EXPECT_EQ(s256[0].atoms.size(), 256u);

    // Tags beyond the 256th stay text through their closing tags; the outer ones still close
    // where they would, and what follows is under the right tags again.
    const std::string deeper = repeat("<a>", 256) + repeat("<b k='v'>", 44) + "x" + repeat("</b>", 44) + "y" +
                               repeat("</a>", 255) + "z</a>w";
    const auto& s = parser.Parse(deeper.c_str());
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].text, repeat("<b k='v'>", 44) + "x" + repeat("</b>", 44) + "y");
    EXPECT_EQ(s[0].atoms.size(), 256u);
    EXPECT_STREQ(s[1].text, "z");
    EXPECT_EQ(s[1].atoms.size(), 1u);
    EXPECT_STREQ(s[2].text, "w");
    EXPECT_TRUE(s[2].atoms.empty());

    // Self-closing and failing tags at the limit.
    const std::string edge = repeat("<a>", 256) + "<i/>x<q" + repeat("</a>", 256);
    const auto& e = parser.Parse(edge.c_str());
    ASSERT_EQ(e.size(), 1u);
    EXPECT_STREQ(e[0].text, "<i/>x<q");

    // Nested far deeper than that, closed: no recursion follows it.
    const std::string huge = repeat("<a>", 100000) + "x" + repeat("</a>", 100000);
    const auto& h = parser.Parse(huge.c_str());
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].atoms.size(), 256u);
    EXPECT_EQ(std::string(h[0].text).size(), huge.size() - 256 * 7);
}

TEST(UiMiniHtmlParser, ANullTextIsEmpty) {
    UiMiniHtmlParser parser;
    parser.Parse("x");
    EXPECT_TRUE(parser.Parse(nullptr).empty());
}

TEST(UiMiniHtmlParser, AtomListValueIsTheFirstOfThatExactName) {
    UiMiniHtmlParser parser;
    const auto& s = parser.Parse("<f c='1' size='' c='2' Color='x'>t</f>");
    ASSERT_EQ(s.size(), 1u);
    const auto& attrs = s[0].atoms[0].attributes;
    EXPECT_STREQ(UiMiniHtmlParser::GetAtomListValue(attrs, "c", "d"), "1");
    EXPECT_STREQ(UiMiniHtmlParser::GetAtomListValue(attrs, "size", "d"), "");
    EXPECT_STREQ(UiMiniHtmlParser::GetAtomListValue(attrs, "color", "d"), "d");
    EXPECT_STREQ(UiMiniHtmlParser::GetAtomListValue(attrs, "Color", "d"), "x");
    EXPECT_STREQ(UiMiniHtmlParser::GetAtomListValue(attrs, "scale", "1.0"), "1.0");
    EXPECT_STREQ(UiMiniHtmlParser::GetAtomListValue(attrs, nullptr, "d"), "d");
}

TEST(UiMiniHtmlParser, FreeHelpers) {
    EXPECT_TRUE(IsSpace(' '));
    EXPECT_TRUE(IsSpace('\t'));
    EXPECT_FALSE(IsSpace('\n'));
    EXPECT_FALSE(IsSpace('\r'));
    EXPECT_FALSE(IsSpace('\0'));
    EXPECT_EQ(Eat(nullptr), nullptr);
    const char* text = " \t \nx";
    EXPECT_EQ(Eat(text), text + 3);
    EXPECT_EQ(Eat("y"), std::string("y"));
    EXPECT_TRUE(BeginWith("<br/>", "<br"));
    EXPECT_TRUE(BeginWith("abc", ""));
    EXPECT_TRUE(BeginWith("", ""));
    EXPECT_FALSE(BeginWith("<b", "<br"));
    EXPECT_FALSE(BeginWith("", "x"));
}

}  // namespace
