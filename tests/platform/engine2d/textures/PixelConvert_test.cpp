// The texture's software pixel converters, against the test's own per-pixel reference of the
// rules: grey sources give grey RGB, missing alpha is 255, 16-bit targets keep top bits from
// the high bits down, grey targets take (299 r + 587 g + 114 b + 500) / 1000.
#include "platform/engine2d/textures/PixelConvert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/android/AndroidLog.h"

namespace {

using e2d::PixelFormat;

// Channels are ints from 0 to 255, so the weighted sums and shifts in writeRef() have room without
// casts.
struct Colour {
    int r, g, b, a;
};

// Used for source formats, where the default stands for I8. The 16-bit formats occur only as
// targets and must not be asked for here.
int channelsOf(PixelFormat f) {
    switch (f) {
        case PixelFormat::RGBA8888: return 4;
        case PixelFormat::RGB888: return 3;
        case PixelFormat::AI88: return 2;
        default: return 1;
    }
}

// The default reads four bytes and is meant for RGBA8888, the one remaining source in the table.
Colour readRef(PixelFormat f, const unsigned char* p) {
    switch (f) {
        case PixelFormat::I8: return {p[0], p[0], p[0], 255};
        case PixelFormat::AI88: return {p[0], p[0], p[0], p[1]};
        case PixelFormat::RGB888: return {p[0], p[1], p[2], 255};
        default: return {p[0], p[1], p[2], p[3]};
    }
}

std::vector<unsigned char> writeRef(PixelFormat f, Colour c) {
    // The weights add up to 1000 and the 500 rounds to the nearest value. Pure red gives 76745 /
    // 1000 = 76, and a grey of 100 stays 100, so grey sources pass through unchanged.
    int lum = (c.r * 299 + c.g * 587 + c.b * 114 + 500) / 1000;
    // The 16-bit value is stored with its low byte first, whatever machine runs the test.
    auto word = [](int v) { return std::vector<unsigned char>{static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)}; };
    switch (f) {
        case PixelFormat::RGBA8888: return {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b, (unsigned char)c.a};
        case PixelFormat::RGB888: return {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b};
        // Five, six and five bits. The colour (255, 128, 8) gives 31 * 2048 + 32 * 32 + 1 = 64513,
        // or 0xFC01, stored as 01 FC.
        case PixelFormat::RGB565: return word((c.r / 8) * 2048 + (c.g / 4) * 32 + c.b / 8);
        case PixelFormat::RGBA4444: return word((c.r / 16) * 4096 + (c.g / 16) * 256 + (c.b / 16) * 16 + c.a / 16);
        // Alpha keeps a single bit, so 127 becomes 0 and 128 becomes 1.
        case PixelFormat::RGB5A1: return word((c.r / 8) * 2048 + (c.g / 8) * 64 + (c.b / 8) * 2 + c.a / 128);
        case PixelFormat::A8: return {(unsigned char)c.a};
        case PixelFormat::I8: return {(unsigned char)lum};
        case PixelFormat::AI88: return {(unsigned char)lum, (unsigned char)c.a};
        // An unknown target adds no bytes, so the length check in the test would fail rather than
        // pass unnoticed.
        default: return {};
    }
}

class PixelConvert : public ::testing::Test {
protected:
    void SetUp() override { android::setLogEcho(false); }
};

TEST_F(PixelConvert, EverySupportedPairMatchesTheReference) {
    // I8 and RGB888 have no A8 among their targets, since they carry no alpha to take. The test of
    // unsupported pairs checks that those two are refused.
    const std::pair<PixelFormat, std::vector<PixelFormat>> table[] = {
        {PixelFormat::I8, {PixelFormat::RGBA8888, PixelFormat::RGB888, PixelFormat::RGB565, PixelFormat::AI88,
                           PixelFormat::RGBA4444, PixelFormat::RGB5A1}},
        {PixelFormat::AI88, {PixelFormat::RGBA8888, PixelFormat::RGB888, PixelFormat::RGB565, PixelFormat::A8,
                             PixelFormat::I8, PixelFormat::RGBA4444, PixelFormat::RGB5A1}},
        {PixelFormat::RGB888, {PixelFormat::RGBA8888, PixelFormat::RGB565, PixelFormat::I8, PixelFormat::AI88,
                               PixelFormat::RGBA4444, PixelFormat::RGB5A1}},
        {PixelFormat::RGBA8888, {PixelFormat::RGB888, PixelFormat::RGB565, PixelFormat::A8, PixelFormat::I8,
                                 PixelFormat::AI88, PixelFormat::RGBA4444, PixelFormat::RGB5A1}},
    };
    // Every byte value shows up in every channel position across the pixels.
    std::vector<unsigned char> source(256 * 4 + 12);
    // The i / 4 term is what makes the coverage complete. Along one channel of four, i grows by 4,
    // so the value grows by 4 * 73 + 1 = 293, which is 37 modulo 256. That is odd, so 256 pixels
    // pass through all 256 values. Without the term the step would be 36 and reach just 64 of
    // them.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>((i * 73 + i / 4) & 255);
    for (const auto& row : table) {
        const PixelFormat from = row.first;
        const int inBytes = channelsOf(from);
        // The division drops an unfinished pixel at the end. The 1036 bytes make 259 pixels of
        // four channels, but 345 of three with one byte left over, so the call below passes count
        // * inBytes and not the full size.
        const std::size_t count = source.size() / inBytes;
        for (PixelFormat to : row.second) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(from) << " to " << static_cast<int>(to));
            std::vector<unsigned char> expected;
            for (std::size_t i = 0; i < count; ++i) {
                std::vector<unsigned char> px = writeRef(to, readRef(from, &source[i * inBytes]));
                expected.insert(expected.end(), px.begin(), px.end());
            }
            unsigned char* out = nullptr;
            ssize_t outLen = 0;
            EXPECT_EQ(to, e2d::convertDataToFormat(source.data(), static_cast<ssize_t>(count * inBytes), from, to, &out, &outLen));
            // A real conversion must bring a new buffer. This is an ASSERT because the free()
            // below would otherwise be given the vector's own memory.
            ASSERT_NE(source.data(), out);
            // Checked before the bytes are compared, because outLen bounds the read from out.
            ASSERT_EQ(static_cast<ssize_t>(expected.size()), outLen);
            EXPECT_EQ(expected, std::vector<unsigned char>(out, out + outLen));
            // The converted buffer comes from malloc and belongs to the caller.
            std::free(out);
        }
    }
}

// Uses values written out by hand, so this pair is also checked without the reference functions.
// Two pixels of 3 bytes become two of 4.
TEST_F(PixelConvert, Rgb888ToRgba8888AddsOpaqueAlpha) {
    const unsigned char rgb[6] = {1, 2, 3, 250, 251, 252};
    unsigned char* out = nullptr;
    ssize_t outLen = 0;
    e2d::convertDataToFormat(rgb, 6, PixelFormat::RGB888, PixelFormat::RGBA8888, &out, &outLen);
    ASSERT_EQ(8, outLen);
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 255, 250, 251, 252, 255}), std::vector<unsigned char>(out, out + 8));
    std::free(out);
}

// With nothing to convert, out is the input pointer itself. A caller therefore has to compare the
// two before freeing, and this test frees nothing.
TEST_F(PixelConvert, SameOrAutomaticTargetKeepsTheData) {
    const unsigned char data[4] = {1, 2, 3, 4};
    for (PixelFormat to : {PixelFormat::AUTO, PixelFormat::RGBA8888}) {
        unsigned char* out = nullptr;
        ssize_t outLen = 0;
        android::clearLog();
        EXPECT_EQ(PixelFormat::RGBA8888, e2d::convertDataToFormat(data, 4, PixelFormat::RGBA8888, to, &out, &outLen));
        EXPECT_EQ(data, out);
        EXPECT_EQ(4, outLen);
        EXPECT_EQ(0u, android::logCount());
    }
}

// A refused pair is not an empty result: the source format is returned, and out and outLen
// describe the input as it was. Callers must go by the returned format and not by the one they
// asked for.
TEST_F(PixelConvert, UnsupportedPairsKeepTheDataWithTheirLogLines) {
    const unsigned char data[8] = {0};
    struct Case {
        PixelFormat from, to;
        const char* line;
    };
    // There are two kinds of refusal. The first four sources can be converted, but not to that
    // target, and the message names the source format. RGB565 and A8 are not taken as sources at
    // all, which is logged with bare numbers.
    const Case cases[] = {
        {PixelFormat::RGB888, PixelFormat::A8,
         "Can not convert image format PixelFormat::RGB888 to format ID:5, we will use it's origin format PixelFormat::RGB888"},
        {PixelFormat::I8, PixelFormat::A8,
         "Can not convert image format PixelFormat::I8 to format ID:5, we will use it's origin format PixelFormat::I8"},
        {PixelFormat::RGBA8888, PixelFormat::ETC,
         "Can not convert image format PixelFormat::RGBA8888 to format ID:14, we will use it's origin format PixelFormat::RGBA8888"},
        {PixelFormat::AI88, PixelFormat::PVRTC4,
         "Can not convert image format PixelFormat::AI88 to format ID:10, we will use it's origin format PixelFormat::AI88"},
        {PixelFormat::RGB565, PixelFormat::RGBA8888, "unsupport convert for format 4 to format 2"},
        {PixelFormat::A8, PixelFormat::RGBA8888, "unsupport convert for format 5 to format 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        unsigned char* out = nullptr;
        ssize_t outLen = 0;
        // Cleared for each case, so that a line left by the case before cannot satisfy the check.
        android::clearLog();
        EXPECT_EQ(c.from, e2d::convertDataToFormat(data, 8, c.from, c.to, &out, &outLen));
        EXPECT_EQ(data, out);
        EXPECT_EQ(8, outLen);
        EXPECT_TRUE(android::logContains(c.line));
    }
}

}  // namespace
