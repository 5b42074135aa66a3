// The value text forms of the property sets, against what C's printf and sscanf make of the
// same values and texts: colours with and without alpha, the opacity cut, points, sizes and
// rectangles (extreme values included, every text within its buffer), boolean prefixes,
// options and the image split and join.
#include "ui/properties/UiValueText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "ui2d/StrConv.h"

namespace {

std::string printed(const char* format, double a, double b) {
    char text[512];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string printedRect(double x, double y, double w, double h) {
    char text[512];
    std::snprintf(text, sizeof text, "{{%.0f, %.0f},{%.0f, %.0f}}", x, y, w, h);
    return text;
}

TEST(UiValueText, ColoursReadAsTheEightDigitScanFromOpaqueBlack) {
    // value: what " %8X" stores over 0xFF000000 (untouched when it converts nothing).
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"80FF8000", 0x80FF8000u},
        {"ffcc0011", 0xFFCC0011u},     // either case
        {"FF0000", 0x00FF0000u},       // six digits are a number: red with alpha 0
        {"", 0xFF000000u},             // nothing read: opaque black
        {"zz", 0xFF000000u},
        {"  \t00102030", 0x00102030u},  // white space first
        {"123456789", 0x12345678u},    // at most eight digits
        {"12G4", 0x00000012u},         // stops at the first other character
        {"0x1F", 0x0000001Fu},         // the scan takes a 0x prefix (inside the width)
        {"-1", 0xFFFFFFFFu},           // and a sign, as strtoul does
        {"+7f", 0x0000007Fu},
        {"#FF0000", 0xFF000000u},      // a '#' is no digit
    };
    for (const Case& c : cases) {
        unsigned int oracle = 0xFF000000u;
        std::sscanf(c.text, " %8X", &oracle);
        ASSERT_EQ(c.value, oracle) << "the table itself, for \"" << c.text << "\"";
        const e2d::Color4B rgba = UiColor4BFromString(c.text);
        EXPECT_EQ(c.value, GetIntFromColor4B(rgba)) << c.text;
        const e2d::Color3B rgb = UiColor3BFromString(c.text);  // the alpha byte dropped
        EXPECT_EQ(c.value | 0xFF000000u, GetIntFromColor3B(rgb)) << c.text;
    }
    EXPECT_EQ(e2d::Color4B(0, 0, 0, 255), UiColor4BFromString(nullptr));
    EXPECT_EQ(e2d::Color3B(0, 0, 0), UiColor3BFromString(nullptr));
}

TEST(UiValueText, ColoursWriteEightUpperCaseDigitsAlphaFirst) {
    EXPECT_STREQ("FFFF0000", UiColor3BToString(e2d::Color3B(255, 0, 0)));
    EXPECT_STREQ("80FF0000", UiColor4BToString(e2d::Color4B(255, 0, 0, 128)));
    EXPECT_STREQ("00000000", UiColor4BToString(e2d::Color4B(0, 0, 0, 0)));
    EXPECT_STREQ("FF0A0B0C", UiColor3BToString(e2d::Color3B(10, 11, 12)));
    // Every RGBA value reads back as itself; every RGB text carries FF as its alpha.
    for (uint32_t v : {0u, 0x01020304u, 0x80FF8000u, 0xFFFFFFFFu, 0x7F000001u}) {
        char want[16];
        std::snprintf(want, sizeof want, "%.8X", v);
        EXPECT_STREQ(want, UiColor4BToString(GetColor4BFromInt(v)));
        EXPECT_EQ(v, GetIntFromColor4B(UiColor4BFromString(want)));
        std::snprintf(want, sizeof want, "%.8X", v | 0xFF000000u);
        EXPECT_STREQ(want, UiColor3BToString(GetColor3BFromInt(v)));
    }
}

TEST(UiValueText, TheOpacityTakesTheIntegersLowEightBits) {
    struct Case {
        const char* text;
        int opacity;
    } cases[] = {{"255", 255}, {"300", 44}, {"256", 0}, {"-1", 255}, {"x", 0}, {"", 0}, {" 12abc", 12}, {"-256", 0}};
    for (const Case& c : cases) EXPECT_EQ(c.opacity, UiOpacityFromString(c.text)) << c.text;
}

TEST(UiValueText, PointsSizesAndRectanglesAreThePrintfTexts) {
    const float values[] = {0.0f, -0.0f, 0.05f, 0.25f, 0.26f, -1.5f, 100.6f, 2.5f, 1e7f, FLT_MAX, -FLT_MAX, FLT_MIN};
    for (float a : values) {
        for (float b : {0.5f, -FLT_MAX, 123.45f}) {
            EXPECT_EQ(printed("{%.1f, %.1f}", a, b), PointToString(e2d::Vec2(a, b)));
            EXPECT_EQ(printed("{%.0f, %.0f}", a, b), SizeToString(e2d::Size(a, b)));
        }
    }
    EXPECT_STREQ("{0.5, 0.3}", PointToString(e2d::Vec2(0.5f, 0.26f)));
    EXPECT_STREQ("{101, 50}", SizeToString(e2d::Size(100.6f, 50.4f)));
    EXPECT_STREQ("{{0, 0},{0, 0}}", RectToString(e2d::Rect::ZERO));
    EXPECT_STREQ("{{10, 12},{20, 8}}", RectToString(e2d::Rect(10.4f, 11.6f, 20, 8)));
    EXPECT_EQ(printed("{%.1f, %.1f}", NAN, -INFINITY), PointToString(e2d::Vec2(NAN, -INFINITY)));
}

TEST(UiValueText, ARectangleTooLongForTheBufferIsCutAtNinetyNineCharacters) {
    const std::string full = printedRect(FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX);
    ASSERT_GT(full.size(), 99u);
    const char* text = RectToString(e2d::Rect(FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_EQ(99u, std::strlen(text));
    EXPECT_EQ(full.substr(0, 99), text);
    // Numbers of up to 21 digits still fit whole.
    const float big = 1e20f;
    EXPECT_EQ(printedRect(big, -big, big, big), RectToString(e2d::Rect(big, -big, big, big)));
}

TEST(UiValueText, TheValueTextsShareOneBuffer) {
    const char* point = PointToString(e2d::Vec2(1, 2));
    const char* size = SizeToString(e2d::Size(3, 4));
    EXPECT_EQ(point, size);
    EXPECT_STREQ("{3, 4}", point);
    UiColor3BToString(e2d::Color3B(1, 2, 3));
    EXPECT_STREQ("FF010203", point);
    // A shorter text leaves nothing of the longer one behind.
    PointToString(e2d::Vec2(12345.5f, 67890.5f));
    EXPECT_STREQ("{0, 0}", SizeToString(e2d::Size::ZERO));
    EXPECT_EQ(0, point[7]);
}

TEST(UiValueText, BooleansAreTrueOnlyForTheirPrefixes) {
    struct Case {
        const char* text;
        bool value;
    } cases[] = {{"true", true},   {"yes", true},   {"1", true},    {"trueish", true}, {"10", true},
                 {"false", false}, {"no", false},   {"0", false},   {"TRUE", false},   {"True", false},
                 {"", false},      {" true", false}, {"y", false},  {"maybe", false}};
    for (const Case& c : cases) EXPECT_EQ(c.value, StrConv::parseBool(c.text, false)) << c.text;
    EXPECT_STREQ("true", StrConv::toString(true, false));
    EXPECT_STREQ("false", StrConv::toString(false, false));
}

TEST(UiValueText, OptionsMatchWholeTextsOnly) {
    const char* const options[] = {"kUiTextAlignmentLeft", "kUiTextAlignmentCenter", "kUiTextAlignmentRight", nullptr};
    EXPECT_EQ(0, UiOptionIndex("kUiTextAlignmentLeft", options));
    EXPECT_EQ(2, UiOptionIndex("kUiTextAlignmentRight", options));
    EXPECT_EQ(-1, UiOptionIndex("TextAlignmentRight", options));   // no prefix
    EXPECT_EQ(-1, UiOptionIndex("kUiTextAlignmentRight ", options));  // nor anything after
    EXPECT_EQ(-1, UiOptionIndex("kuitextalignmentleft", options));
    EXPECT_EQ(-1, UiOptionIndex("", options));
    EXPECT_EQ(-1, UiOptionIndex(nullptr, options));
    EXPECT_STREQ("kUiTextAlignmentCenter", UiOptionText(options, 1));
    EXPECT_STREQ("", UiOptionText(options, 3));
    EXPECT_STREQ("", UiOptionText(options, -1));
}

TEST(UiValueText, ImagesSplitAtTheFirstColonAndJoinByTheirRule) {
    struct Case {
        const char* text;
        bool split;
        const char* resource;
        const char* frame;
    } cases[] = {
        {"ui/btn.zsprite:ok", true, "ui/btn.zsprite", "ok"},
        {"sheet:a:b", true, "sheet", "a:b"},  // a second colon stays in the frame
        {"picture.png", false, "picture.png", ""},
        {":frame", true, "", "frame"},
        {"sheet:", true, "sheet", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        ZorvStackStringT<char, 256> resource("stale");
        const char* frame = nullptr;
        EXPECT_EQ(c.split, UiImageSplit(c.text, resource, &frame)) << c.text;
        EXPECT_STREQ(c.resource, resource.c_str()) << c.text;
        EXPECT_STREQ(c.frame, frame) << c.text;
    }
    const std::string longName(300, 'r');
    ZorvStackStringT<char, 256> resource;
    const char* frame = nullptr;
    EXPECT_TRUE(UiImageSplit((longName + ":f").c_str(), resource, &frame));
    EXPECT_EQ(longName, resource.c_str());  // longer than the inline room: on the heap

    EXPECT_STREQ("R:F", UiImageText("R", "F", kUiJoinWhenFrame));
    EXPECT_STREQ("R", UiImageText("R", "", kUiJoinWhenFrame));
    EXPECT_STREQ(":F", UiImageText("", "F", kUiJoinWhenFrame));
    EXPECT_STREQ("R:F", UiImageText("R", "F", kUiJoinWhenBoth));
    EXPECT_STREQ("", UiImageText("", "F", kUiJoinWhenBoth));
    EXPECT_STREQ("", UiImageText(nullptr, nullptr, kUiJoinWhenBoth));
    EXPECT_EQ(s_bufstring.c_str(), UiImageText("a", "b", kUiJoinWhenBoth));
}

}  // namespace
