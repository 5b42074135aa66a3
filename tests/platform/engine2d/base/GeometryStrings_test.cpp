// The 2D engine's geometry texts: points, sizes and rectangles of decimal floats in braces,
// blanks allowed between the parts; anything else is zero.
#include "platform/engine2d/base/GeometryStrings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct PairCase {
    std::string text;
    bool wellFormed;
    float a, b;
};

// Texts of the pair form, and near-misses.
const PairCase kPairs[] = {
    {"{1, 2}", true, 1, 2},
    {"{1,2}", true, 1, 2},
    {"  { -1.5 ,\t2e1 }  ", true, -1.5f, 20},
    {"{.5, 5.}", true, 0.5f, 5},
    {"{+3, -0}", true, 3, -0.0f},
    {"{10.26, 20.0}", true, 10.26f, 20},
    {"{1e-50, 2}", true, 0, 2},  // below the float range: the nearest float
    {"{1 2}", false, 0, 0},
    {"{1, 2", false, 0, 0},
    {"1, 2}", false, 0, 0},
    {"{1, 2} x", false, 0, 0},
    {"{1, 2, 3}", false, 0, 0},
    {"{1, }", false, 0, 0},
    {"{, 2}", false, 0, 0},
    {"{a, 2}", false, 0, 0},
    {"{1x, 2}", false, 0, 0},
    {"{inf, 1}", false, 0, 0},
    {"{nan, 1}", false, 0, 0},
    {"{0x10, 1}", false, 0, 0},
    {"{1e39, 1}", false, 0, 0},  // beyond the float range
    {"{1e, 1}", false, 0, 0},
    {"{., 1}", false, 0, 0},
    {"", false, 0, 0},
    {"{}", false, 0, 0},
    {std::string("{1, 2}\0", 7), false, 0, 0},  // an embedded NUL
};

TEST(GeometryStrings, PointsAndSizesReadTwoDecimalFloatsInBraces) {
    for (const PairCase& c : kPairs) {
        const e2d::Vec2 p = e2d::PointFromString(c.text);
        const e2d::Size s = e2d::SizeFromString(c.text);
        EXPECT_EQ(c.a, p.x) << c.text;
        EXPECT_EQ(c.b, p.y) << c.text;
        EXPECT_EQ(c.a, s.width) << c.text;
        EXPECT_EQ(c.b, s.height) << c.text;
        if (c.wellFormed) {
            // Where the text has the form, the numbers are what "%f" reads.
            float x = -1, y = -1;
            ASSERT_EQ(2, std::sscanf(c.text.c_str(), " {%f ,%f }", &x, &y)) << c.text;
            EXPECT_EQ(x, p.x) << c.text;
            EXPECT_EQ(y, p.y) << c.text;
        }
    }
}

TEST(GeometryStrings, RectanglesReadTwoPairsInBraces) {
    struct Case {
        const char* text;
        e2d::Rect rect;
    } cases[] = {
        {"{{10, 12},{20, 8}}", e2d::Rect(10, 12, 20, 8)},
        {" { { -1 , 2.5 } , { 3e2 , 4 } } ", e2d::Rect(-1, 2.5f, 300, 4)},
        {"{{0, 0},{0, 0}}", e2d::Rect::ZERO},
        {"{10, 12, 20, 8}", e2d::Rect::ZERO},
        {"{{10, 12}{20, 8}}", e2d::Rect::ZERO},
        {"{{10, 12},{20, 8}", e2d::Rect::ZERO},
        {"{{10, 12},{20, 8}}}", e2d::Rect::ZERO},
        {"{{10, 12},{20}}", e2d::Rect::ZERO},
        {"{1, 2}", e2d::Rect::ZERO},
    };
    for (const Case& c : cases) EXPECT_EQ(c.rect, e2d::RectFromString(c.text)) << c.text;
    // A point text is no size of the rectangle's form, nor the other way round.
    EXPECT_EQ(e2d::Vec2::ZERO, e2d::PointFromString("{{1, 2},{3, 4}}"));
}

}  // namespace
