/*
 * Exercises the static text, vector, random and colour helpers behind the UI particle effects,
 * mostly through tables of input and expected result. The text tests cover both directions:
 * numbers, vectors and rectangles become text in one shared buffer, and the parsers read such text
 * back into a target the caller supplies. The random tests reseed std::rand with a fixed seed,
 * draw the same numbers themselves and compute the expected result from them. Calls that take
 * pointers are also given null, and answer with null where the target is missing.
 */
#include "effects/particle/UiParticleHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using H = UiParticleHelper;
using e2d::Color4F;
using e2d::Rect;
using e2d::Vec2;
using e2d::Vec3;

// The tolerance lies between the two float cases: a difference of about 0.000009 still counts as
// equal, one of 0.00002 does not. Vectors and colours are compared component by component, so one
// component out of range makes the whole value unequal.
TEST(UiParticleHelper, IsEqualAtItsTolerance) {
    EXPECT_TRUE(H::IsEqual(1.0f, 1.000009f));
    EXPECT_FALSE(H::IsEqual(1.0f, 1.00002f));
    EXPECT_TRUE(H::IsEqual(-3.0f, -3.0f));
    EXPECT_FALSE(H::IsEqual(0.0f, -0.0001f));
    EXPECT_TRUE(H::IsEqual(4, 4));
    EXPECT_FALSE(H::IsEqual(4, 5));
    EXPECT_TRUE(H::IsEqual(true, true));
    EXPECT_FALSE(H::IsEqual(true, false));
    EXPECT_TRUE(H::IsEqual(Vec2(1, 2), Vec2(1.000005f, 2)));
    EXPECT_FALSE(H::IsEqual(Vec2(1, 2), Vec2(1, 2.001f)));
    EXPECT_TRUE(H::IsEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.000005f)));
    EXPECT_FALSE(H::IsEqual(Vec3(1, 2, 3), Vec3(1, 2.1f, 3)));
    EXPECT_TRUE(H::IsEqual(Color4F(1, 1, 1, 1), Color4F(1, 1, 1, 0.999995f)));
    EXPECT_FALSE(H::IsEqual(Color4F(1, 1, 1, 1), Color4F(1, 1, 1, 0.99f)));
}

TEST(UiParticleHelper, TextFormsWritten) {
    struct Case {
        // The text is copied into a std::string because the ToString overloads return a pointer to
        // the same buffer. With plain pointers in the table, each row would show the text of the
        // last call. A rectangle is written as its two corners, not as origin and size: (5, 6, 10,
        // 20) gives right 5 + 10 = 15 and bottom 6 + 20 = 26. The value -0.125 is an exact tie in
        // binary and goes to the even digit, hence -0.12.
        std::string got;
        const char* expected;
    } cases[] = {
        {H::ToString(30.0f), "30.00"},
        {H::ToString(-0.125f), "-0.12"},
        {H::ToString(1.005f), "1.00"},  // 1.005 in float lies below 1.005
        {H::ToString(12345678.0f), "12345678.00"},
        {H::ToString(-7), "-7"},
        {H::ToString(true), "true"},
        {H::ToString(false), "false"},
        {H::ToString(Vec2(1, -2.5f)), "1.00 -2.50"},
        {H::ToString(Vec3(0, -1, 0.333f)), "0.00 -1.00 0.33"},
        {H::ToString(Color4F(1, 0.5f, 0.25f, 0)), "1.00 0.50 0.25 0.00"},
        {H::ToString(Rect(-32, -32, 64, 64)), "-32.00 -32.00 32.00 32.00"},
        {H::ToString(Rect(5, 6, 10, 20)), "5.00 6.00 15.00 26.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(UiParticleHelper, TextFormsShareOneBuffer) {
    const char* a = H::ToString(1.0f);
    const char* b = H::ToString(Vec3(1, 2, 3));
    // This compares addresses, not text. The second call has overwritten the first result, so a
    // caller that needs two texts at once must copy the first before asking for the second.
    EXPECT_EQ(a, b);
    EXPECT_STREQ(a, "1.00 2.00 3.00");
    EXPECT_EQ(H::ToString(2), H::ToString(Color4F()));
    // An unreasonably large number still fits the buffer.
    EXPECT_EQ(std::string(H::ToString(3.4e38f)).size(), 42u);
}

TEST(UiParticleHelper, TextFormsRead) {
    // The parser fills components from the left and stops at the first word that is not a number,
    // leaving the rest at their start values: "1 x 3" over (0, 7, 7) sets x alone. Numbers beyond
    // the third are ignored, and empty text changes nothing.
    struct Vec3Case {
        const char* text;
        Vec3 start, expected;
    } v3[] = {
        {"5", {1, 0, 0}, {5, 0, 0}},
        {"", {1, 0, 0}, {1, 0, 0}},
        {"1 2 3", {0, 0, 0}, {1, 2, 3}},
        {"  -1.5\t2  ", {9, 9, 9}, {-1.5f, 2, 9}},
        {"1 x 3", {0, 7, 7}, {1, 7, 7}},
        {"1 2 3 4", {0, 0, 0}, {1, 2, 3}},
    };
    for (const Vec3Case& c : v3) {
        SCOPED_TRACE(c.text);
        Vec3 v = c.start;
        EXPECT_EQ(H::ParseVec3(c.text, &v), &v);
        EXPECT_EQ(v, c.expected);
    }
    Vec3 v(1, 0, 0);
    EXPECT_EQ(H::ParseVec3(nullptr, &v), &v);
    EXPECT_EQ(v, Vec3(1, 0, 0));
    // The return value is the target pointer itself, so a null target comes back as null even when
    // the text is good.
    EXPECT_EQ(H::ParseVec3("1", nullptr), nullptr);

    Vec2 v2(0, 1);
    H::ParseVec2("2", &v2);
    EXPECT_EQ(v2, Vec2(2, 1));
    H::ParseVec2("3 4", &v2);
    EXPECT_EQ(v2, Vec2(3, 4));

    Color4F c(1, 1, 1, 1);
    H::ParseColor("0.5 0.25", &c);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.b, 1);
    EXPECT_FLOAT_EQ(c.a, 1);

    // The check is on the beginning of the text, which is why "trueish" passes. Just the spellings
    // "true" and "True" are accepted, and leading blanks are not skipped.
    struct BoolCase {
        const char* text;
        bool expected;
    } bools[] = {{"true", true}, {"True", true}, {"trueish", true}, {"TRUE", false}, {"yes", false},
                 {"1", false},   {"", false},    {nullptr, false}, {" true", false}};
    for (const BoolCase& b : bools) EXPECT_EQ(H::ParseBool(b.text), b.expected) << (b.text ? b.text : "null");
}

TEST(UiParticleHelper, RectanglesBothWays) {
    Rect r(1, 1, 1, 1);
    // Unlike the vector parsers, empty or null text does not keep the old value but writes the
    // default corners -32 -32 32 32, which make a rectangle of 64 by 64.
    EXPECT_EQ(H::ParseRect("", &r), &r);
    EXPECT_EQ(r, Rect(-32, -32, 64, 64));
    H::ParseRect("0 0 10 20", &r);
    EXPECT_EQ(r, Rect(0, 0, 10, 20));
    EXPECT_STREQ(H::ToString(r), "0.00 0.00 10.00 20.00");
    // Missing corners take the defaults, not the rectangle's old values.
    H::ParseRect("-10 -5", &r);
    // The text gives the left and top corner, and right and bottom stay at the default 32: the
    // width is 32 + 10 = 42 and the height 32 + 5 = 37.
    EXPECT_EQ(r, Rect(-10, -5, 42, 37));
    H::ParseRect(nullptr, &r);
    EXPECT_EQ(r, Rect(-32, -32, 64, 64));
    EXPECT_EQ(H::ParseRect("1 2 3 4", nullptr), nullptr);
    // A written rectangle reads back as itself.
    Rect back;
    // The values are chosen to survive two decimals: the text is "-3.50 2.00 3.50 3.25", and 3.5 +
    // 3.5 = 7 and 3.25 - 2 = 1.25 are exact in float.
    H::ParseRect(H::ToString(Rect(-3.5f, 2, 7, 1.25f)), &back);
    EXPECT_EQ(back, Rect(-3.5f, 2, 7, 1.25f));
}

// Blanks, tabs and carriage returns are cut, but a newline is kept and also protects what lies
// behind it. Text made of blanks alone becomes empty whichever side is asked for.
TEST(UiParticleHelper, Trim) {
    struct Case {
        const char* text;
        bool left, right;
        const char* expected;
    } cases[] = {
        {"  ab \t", true, true, "ab"},     {"  ab \t", true, false, "ab \t"}, {"  ab \t", false, true, "  ab"},
        {" \t\r ", true, true, ""},         {" \t\r ", true, false, ""},        {" \t\r ", false, true, ""},
        {"a b", true, true, "a b"},        {"\nab\n", true, true, "\nab\n"},  {"", true, true, ""},
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        H::Trim(s, c.left, c.right);
        EXPECT_EQ(s, c.expected) << '"' << c.text << '"' << c.left << c.right;
    }
}

TEST(UiParticleHelper, CaseAndAffixes) {
    // The last two bytes are one non-ASCII letter in UTF-8. Case changes touch ASCII letters
    // alone, so these bytes must come through unchanged in both directions.
    std::string s = "MiXed 123 \xC3\x84";
    H::ToLowerCase(s);
    EXPECT_EQ(s, "mixed 123 \xC3\x84");
    H::ToUpperCase(s);
    EXPECT_EQ(s, "MIXED 123 \xC3\x84");

    // The lower flag folds the text but not the pattern. "Hello" therefore starts with "he" when
    // the flag is set, but not with "He", so callers must pass a lower-case pattern. An empty
    // pattern matches neither end.
    struct Case {
        const char* text;
        const char* pattern;
        bool lower;
        bool starts, ends;
    } cases[] = {
        {"Hello", "he", true, true, false},     {"Hello", "He", true, false, false}, {"Hello", "He", false, true, false},
        {"Hello", "", true, false, false},      {"Hi", "Hid", false, false, false},  {"Hello", "LO", true, false, false},
        {"HelLO", "lo", true, false, true},     {"HelLO", "LO", false, false, true}, {"Hello", "Hello", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + "/" + c.pattern);
        EXPECT_EQ(H::StartsWith(c.text, c.pattern, c.lower), c.starts);
        EXPECT_EQ(H::EndsWith(c.text, c.pattern, c.lower), c.ends);
    }
}

TEST(UiParticleHelper, Split) {
    using L = std::vector<std::string>;
    // A maxSplits of 0 means no limit; otherwise the unsplit rest becomes the last piece. A run of
    // delimiters acts as one, and with keep it is stored as a single piece, except that a leading
    // run is dropped. Empty text gives one empty piece, while text of delimiters alone gives none.
    struct Case {
        const char* text;
        const char* delimiters;
        unsigned maxSplits;
        bool keep;
        L expected;
    } cases[] = {
        {"a,,b,", ",", 0, false, {"a", "b"}},
        {"a,,b,", ",", 0, true, {"a", ",,", "b", ","}},
        {"p,q,r", ",", 1, false, {"p", "q,r"}},
        {"p,q,r", ",", 2, false, {"p", "q", "r"}},
        {"p,q,r", ",", 5, false, {"p", "q", "r"}},
        {",,a", ",", 0, true, {"a"}},
        {",,,", ",", 0, false, {}},
        {"", ",", 0, false, {""}},
        {"one", ",", 0, false, {"one"}},
        {"x y\tz", "\t\n ", 0, false, {"x", "y", "z"}},
        {"a|b;c", "|;", 0, true, {"a", "|", "b", ";", "c"}},
        // A leading run counts as a step of the maximum.
        {",a,b,c", ",", 2, false, {"a", "b,c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The old entry shows that Split clears the list before filling it.
        L out{"stale"};
        H::Split(out, c.text, c.delimiters, c.maxSplits, c.keep);
        EXPECT_EQ(out, c.expected);
    }
    L out;
    H::Split(out, "a b");
    EXPECT_EQ(out, (L{"a", "b"}));
}

TEST(UiParticleHelper, Perpendicular) {
    // The expected values match a cross product with the x axis, or with the y axis where the
    // input lies along x and the first product would be zero. The result has length 1 whatever the
    // input length, and a zero vector gives zero instead of a division by zero.
    struct Case {
        Vec3 in, expected;
    } cases[] = {
        {{1, 0, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, -1}},
        {{0, 0, 2}, {0, 1, 0}},
        {{-5, 0, 0}, {0, 0, -1}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vec3 out(9, 9, 9);
        EXPECT_EQ(H::Perpendicular(&out, &c.in), &out);
        EXPECT_NEAR(out.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-6f);
    }
    const Vec3 slanted(1, 2, 3);
    Vec3 out;
    H::Perpendicular(&out, &slanted);
    EXPECT_NEAR(out.dot(slanted), 0.0f, 1e-6f);
    EXPECT_NEAR(out.length(), 1.0f, 1e-6f);
    EXPECT_EQ(H::Perpendicular(nullptr, &slanted), nullptr);
    EXPECT_EQ(H::Perpendicular(&out, nullptr), nullptr);
}

double angleBetween(const Vec3& a, const Vec3& b) {
    const double c = a.dot(b) / (static_cast<double>(a.length()) * b.length());
    // Rounding can push the cosine of parallel vectors slightly past 1 or -1, where acos gives
    // NaN, so it is clamped first. Neither vector may have zero length.
    return std::acos(c > 1 ? 1 : (c < -1 ? -1 : c));
}

TEST(UiParticleHelper, RandomDeviantTiltsByTheAngleExactly) {
    const Vec3 bases[] = {{1, 0, 0}, {0, 0, 3}, {1, 2, -2}};
    for (const Vec3& base : bases) {
        Vec3 up;
        H::Perpendicular(&up, &base);
        for (float degrees : {5.0f, 20.0f, 45.0f, 90.0f, 135.0f}) {
            for (unsigned seed : {1u, 7u, 1234u}) {
                std::srand(seed);
                Vec3 out;
                ASSERT_EQ(H::RandomDeviant(degrees, &up, &out, &base), &out);
                // The draw picks the direction of the tilt but not its size, so the angle must
                // hold for each seed. The short factor differs from pi / 180 by about 4e-5 radians
                // at 135 degrees, well inside the tolerance.
                EXPECT_NEAR(angleBetween(out, base), degrees * 0.017453, 2e-4) << degrees << " seed " << seed;
                EXPECT_NEAR(out.length(), base.length(), 1e-4f * base.length());
            }
        }
    }
}

TEST(UiParticleHelper, RandomDeviantDrawsOnceAndPicksTheSideFromTheDraw) {
    std::srand(1);
    const int first = std::rand();
    const int second = std::rand();
    std::srand(1);
    const Vec3 base(1, 0, 0), up(0, 1, 0);
    Vec3 out;
    H::RandomDeviant(30.0f, &up, &out, &base);
    // If the helper drew twice or not at all, the next number in the sequence would not be the
    // second one.
    EXPECT_EQ(std::rand(), second);

    // The tilt axis is up turned about x by r x 2 pi: (0, cos s, sin s); turning x about it
    // by a gives (cos a, sin s sin a, -cos s sin a).
    const double s = first / 2147483648.0 * 6.283185307179586;
    const double a = 30.0 * 0.017453;
    EXPECT_NEAR(out.x, std::cos(a), 1e-5);
    EXPECT_NEAR(out.y, std::sin(s) * std::sin(a), 1e-5);
    EXPECT_NEAR(out.z, -std::cos(s) * std::sin(a), 1e-5);

    // Angle 0 gives the base itself, still after one draw.
    std::srand(1);
    H::RandomDeviant(0.0f, &up, &out, &base);
    EXPECT_EQ(out, base);
    EXPECT_EQ(std::rand(), second);

    EXPECT_EQ(H::RandomDeviant(10, nullptr, &out, &base), nullptr);
    EXPECT_EQ(H::RandomDeviant(10, &up, nullptr, &base), nullptr);
    EXPECT_EQ(H::RandomDeviant(10, &up, &out, nullptr), nullptr);
}

TEST(UiParticleHelper, UnitRandomStaysBelowOne) {
    std::srand(3);
    const int r = std::rand();
    std::srand(3);
    EXPECT_DOUBLE_EQ(H::UnitRandom(), r / 2147483648.0);
    std::srand(3);
    // The symmetric form stretches the same single draw to the range from -1 up to but not
    // including 1: a draw of 2^30 gives 0.5 and then 0.
    EXPECT_DOUBLE_EQ(H::SymmetricRandom(), 2.0 * r / 2147483648.0 - 1.0);
    // The largest draw, 2^31 - 1, is below 1 in double (in float it would round to 1).
    EXPECT_LT(2147483647 / 2147483648.0, 1.0);
}

TEST(UiParticleHelper, Colours) {
    Color4F c(-0.5f, 0.5f, 1.5f, 2);
    H::SaturateColor(c);
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 0.5f);
    EXPECT_EQ(c.b, 1);
    EXPECT_EQ(c.a, 1);
    Color4F out;
    // Sums and differences are not clamped, so channels may leave the range from 0 to 1, and alpha
    // is treated like the other channels. A caller that needs displayable values has to call
    // SaturateColor afterwards.
    H::AddColour(out, Color4F(0.25f, 0.5f, 0.75f, 1), Color4F(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(H::IsEqual(out, Color4F(0.75f, 1, 1.25f, 1.5f)));
    H::SubColour(out, Color4F(0.25f, 0.5f, 0.75f, 1), Color4F(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(H::IsEqual(out, Color4F(-0.25f, 0, 0.25f, 0.5f)));
    H::ScaleColour(out, 2);
    EXPECT_TRUE(H::IsEqual(out, Color4F(-0.5f, 0, 0.5f, 1)));
}

}  // namespace
