/*
 * Checks conversions between values and short C strings in both directions. The number parsers
 * read a leading value, ignore the text after it, and return the caller's default when nothing can
 * be read or the value does not fit. Each test stands alone, and most run a table of inputs
 * through one loop.
 */
#include "ui2d/StrConv.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(StrConv, ToString) {
    EXPECT_STREQ(StrConv::toString(3.0f), "3.0");
    // One decimal is kept: -0.25 is an exact tie and goes to the even digit, -0.2, while 1.06 goes
    // up to 1.1.
    EXPECT_STREQ(StrConv::toString(-0.25f), "-0.2");
    EXPECT_STREQ(StrConv::toString(1.06f), "1.1");
    EXPECT_STREQ(StrConv::toString(-42), "-42");
    EXPECT_STREQ(StrConv::toString(INT_MIN), "-2147483648");
    // The expected digits hold only where long has 64 bits, as do the larger limits in
    // ParseIntegers.
    EXPECT_STREQ(StrConv::toString(LONG_MIN), "-9223372036854775808");
    EXPECT_STREQ(StrConv::toString(ULONG_MAX), "18446744073709551615");
    EXPECT_STREQ(StrConv::toString(true, true), "yes");
    EXPECT_STREQ(StrConv::toString(false, true), "no");
    EXPECT_STREQ(StrConv::toString(true, false), "true");
    EXPECT_STREQ(StrConv::toString(false, false), "false");
    EXPECT_STREQ(StrConv::toString(true), "true");
    EXPECT_STREQ(StrConv::toString(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(std::string(StrConv::toString(std::string(100, 'k').c_str())), std::string(63, 'k'));
}

// All six results are held before the first is compared, so a buffer shared by two overloads would
// show the later text through the earlier pointer.
TEST(StrConv, EachOverloadHasItsOwnBuffer) {
    const char* i = StrConv::toString(1);
    const char* l = StrConv::toString(2L);
    const char* u = StrConv::toString(3UL);
    const char* f = StrConv::toString(4.0f);
    const char* b = StrConv::toString(true, true);
    const char* t = StrConv::toString("six");
    EXPECT_STREQ(i, "1");
    EXPECT_STREQ(l, "2");
    EXPECT_STREQ(u, "3");
    EXPECT_STREQ(f, "4.0");
    EXPECT_STREQ(b, "yes");
    EXPECT_STREQ(t, "six");
}

// A sign must touch its digits, so " + 3" gives the default 7, while "12abc" stops at the letter
// and gives 12.
TEST(StrConv, ParseIntegers) {
    struct Case {
        const char* text;
        long expected;  // what parseInt / parseLong give with default 7
    } ints[] = {
        {"12abc", 12}, {"  -5", -5}, {"+8", 8}, {"abc", 7}, {"", 7}, {"-", 7}, {" + 3", 7}, {nullptr, 7},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"2147483648", 7}, {"-2147483649", 7}, {"99999999999999999999999", 7},  // out of range: default
    };
    for (const auto& c : ints) EXPECT_EQ(StrConv::parseInt(c.text, 7), c.expected) << (c.text ? c.text : "(null)");

    EXPECT_EQ(StrConv::parseLong("9223372036854775807", 7), LONG_MAX);
    EXPECT_EQ(StrConv::parseLong("-9223372036854775808", 7), LONG_MIN);
    EXPECT_EQ(StrConv::parseLong("9223372036854775808", 7), 7);
    EXPECT_EQ(StrConv::parseLong("2147483648", 7), 2147483648L);
    EXPECT_EQ(StrConv::parseLong("x", -1), -1);

    // The two columns part above UINT_MAX: 4294967296 gives the default 9 from the first parser
    // and its own value from the second.
    struct UCase {
        const char* text;
        unsigned long asUnsigned;  // parseUnsignedInt with default 9
        unsigned long asUnsignedLong;  // parseUnsignedLong with default 9
    } us[] = {
        {"42", 42, 42},
        {"4294967295", UINT_MAX, 4294967295UL},
        {"4294967296", 9, 4294967296UL},
        {"18446744073709551615", 9, ULONG_MAX},
        {"18446744073709551616", 9, 9},
        {"-1", 9, 9},  // a negative count is out of range, not a huge one
        {"-0", 0, 0},
        {"none", 9, 9},
    };
    for (const auto& c : us) {
        EXPECT_EQ(StrConv::parseUnsignedInt(c.text, 9), c.asUnsigned) << c.text;
        EXPECT_EQ(StrConv::parseUnsignedLong(c.text, 9), c.asUnsignedLong) << c.text;
    }
}

TEST(StrConv, ParseReal) {
    struct Case {
        const char* text;
        float expected;  // default 2.5
    } cases[] = {
        {"3", 3.0f}, {"1.5x", 1.5f}, {"  -0.25", -0.25f}, {"1e3", 1000.0f}, {"", 2.5f},
        {"abc", 2.5f}, {"-", 2.5f}, {"1e999", 2.5f}, {nullptr, 2.5f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(StrConv::parseReal(c.text, 2.5f), c.expected) << (c.text ? c.text : "(null)");
}

// Matching goes by prefix and by case: "yesterday" starts with "yes", "0.5" with "0". Text that
// matches nothing returns the default, so such rows expect 1 with default true and 0 with default
// false.
TEST(StrConv, ParseBool) {
    struct Case {
        const char* text;
        int withTrue;  // result with default true / with default false
        int withFalse;
    } cases[] = {
        {"true", 1, 1}, {"yes", 1, 1}, {"1", 1, 1}, {"1abc", 1, 1}, {"yesterday", 1, 1}, {"truex", 1, 1},
        {"false", 0, 0}, {"no", 0, 0}, {"0", 0, 0}, {"nothing", 0, 0}, {"0.5", 0, 0},
        {"True", 1, 0}, {"YES", 1, 0}, {"maybe", 1, 0}, {"", 1, 0}, {" true", 1, 0}, {nullptr, 1, 0},
    };
    for (const Case& c : cases) {
        const char* name = c.text ? c.text : "(null)";
        EXPECT_EQ(StrConv::parseBool(c.text, true), c.withTrue != 0) << name;
        EXPECT_EQ(StrConv::parseBool(c.text, false), c.withFalse != 0) << name;
    }
}

// Empty or blank text counts as a number, although the parsers return their default for "". Other
// text needs a digit after the optional sign or point; the tail is ignored.
TEST(StrConv, IsNumber) {
    struct Case {
        const char* text;
        bool number;
    } cases[] = {
        {"", true}, {"   ", true}, {"  12", true}, {"-3.5e2", true}, {".5", true}, {"7px", true},
        {"abc", false}, {"-", false}, {"x1", false}, {" .", false},
    };
    for (const Case& c : cases) EXPECT_EQ(StrConv::isNumber(c.text), c.number) << '"' << c.text << '"';
}

}  // namespace
