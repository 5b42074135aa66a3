// Alpha merging and the 16-bit forms of the 2D image. Images are made from small TGA files
// written here (TGA carries raw pixels), and the expected results are computed by the test's
// own plain versions of the rules.
#include "platform/engine2d/textures/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/android/AndroidLog.h"

namespace {

using e2d::Image;
using e2d::PixelFormat;

// A top-down TGA of raw RGB, RGBA or grey pixels.
std::vector<unsigned char> tga(int w, int h, int channels, const std::vector<unsigned char>& pixels) {
    // This is the 18-byte TGA header. Byte 2 is the image type, 3 for raw grey and 2 for raw true
    // colour. Width and height are two bytes each, low byte first, so a width of 300 is written as
    // 44, 1. The last byte, 0x20, puts the first row at the top, so the rows need no flip.
    std::vector<unsigned char> b = {0, 0, static_cast<unsigned char>(channels == 1 ? 3 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8),
                                    static_cast<unsigned char>(h), static_cast<unsigned char>(h >> 8),
                                    static_cast<unsigned char>(channels * 8), 0x20};
    for (std::size_t i = 0; i < pixels.size(); i += channels) {
        if (channels == 1) {
            b.push_back(pixels[i]);
        } else {
            // TGA stores colour as blue, green, red, while the tests give red first, so bytes 0
            // and 2 change places. Alpha stays last.
            b.push_back(pixels[i + 2]);
            b.push_back(pixels[i + 1]);
            b.push_back(pixels[i]);
            if (channels == 4) b.push_back(pixels[i + 3]);
        }
    }
    return b;
}

// The caller owns the returned reference and must release() it. The file bytes die on return, so
// the tests can read the pixels later only because the image holds its own copy of them.
Image* imageOf(int w, int h, int channels, const std::vector<unsigned char>& pixels) {
    Image* image = new Image();
    std::vector<unsigned char> file = tga(w, h, channels, pixels);
    // The ASSERT macros need a void function, so a failed decode is only recorded here and the
    // image is returned anyway.
    EXPECT_TRUE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
    return image;
}

// Values wrap at 256: sequence(24, 3, 11) ends with 3 + 11 * 23 = 256, stored as 0.
std::vector<unsigned char> sequence(std::size_t n, int start, int step) {
    std::vector<unsigned char> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(start + step * static_cast<int>(i));
    return v;
}

// Copies the bytes, so a snapshot taken before a merge can be compared with the data after it.
std::vector<unsigned char> dataOf(const Image* image) {
    return std::vector<unsigned char>(image->getData(), image->getData() + image->getDataLen());
}

class ImageAlpha : public ::testing::Test {
protected:
    // Log lines are still recorded with the echo off; the mismatch test finds them through
    // logContains.
    void SetUp() override { android::setLogEcho(false); }
};

TEST_F(ImageAlpha, MergesTheFirstByteOfEachAlphaPixel) {
    const int w = 3, h = 2, n = w * h;
    std::vector<unsigned char> rgb = sequence(n * 3, 10, 7);
    std::vector<unsigned char> rgba = sequence(n * 4, 3, 11);
    std::vector<unsigned char> grey = sequence(n, 40, 30);
    struct Case {
        const char* what;
        int colourChannels;
        int alphaChannels;
    };
    const Case cases[] = {
        {"RGB888 colour, RGB888 alpha", 3, 3},
        {"RGB888 colour, grey alpha", 3, 1},
        {"RGBA8888 colour, grey alpha", 4, 1},
        {"RGBA8888 colour, RGB888 alpha (a JPEG in four-channel mode)", 4, 3},
        {"RGBA8888 colour, RGBA8888 alpha", 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char>& colourPixels = c.colourChannels == 3 ? rgb : rgba;
        std::vector<unsigned char> alphaPixels = c.alphaChannels == 1 ? grey : c.alphaChannels == 3 ? rgb : rgba;
        Image* colour = imageOf(w, h, c.colourChannels, colourPixels);
        Image* alpha = imageOf(w, h, c.alphaChannels, alphaPixels);
        EXPECT_TRUE(colour->mergeAlpha(alpha));
        // These two checks stop the test at once, because the loop below reads n * 4 bytes of the
        // result.
        ASSERT_EQ(PixelFormat::RGBA8888, colour->getRenderFormat());
        ASSERT_EQ(static_cast<ssize_t>(n * 4), colour->getDataLen());
        std::vector<unsigned char> got = dataOf(colour);
        for (int i = 0; i < n; ++i) {
            for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(colourPixels[i * c.colourChannels + ch], got[i * 4 + ch]);
            // The step is the alpha image's own channel count. With RGB alpha, pixel 2 takes
            // alphaPixels[6] = 10 + 7 * 6 = 52, its red byte. An RGBA alpha image also gives its
            // red byte, not its alpha byte.
            EXPECT_EQ(alphaPixels[i * c.alphaChannels], got[i * 4 + 3]) << "pixel " << i;
        }
        colour->release();
        alpha->release();
    }
}

TEST_F(ImageAlpha, SixteenBitColourTakesTheAlphasTopBits) {
    const int w = 2, h = 2;
    // As RGBA4444 these become 0xF000, 0x0F00, 0x00F0 and 0xFFF3. Three pixels have an empty alpha
    // nibble, and the last holds 3 to show what merging does to bits already set.
    std::vector<unsigned char> rgba = {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0x30};
    Image* colour = imageOf(w, h, 4, rgba);
    colour->convert16bit();
    ASSERT_EQ(PixelFormat::RGBA4444, colour->getRenderFormat());
    Image* alpha = imageOf(w, h, 1, {0xF0, 0x80, 0x10, 0xA0});
    EXPECT_TRUE(colour->mergeAlpha(alpha));
    const uint16_t* p = reinterpret_cast<const uint16_t*>(colour->getData());
    EXPECT_EQ(0xF00F, p[0]);
    EXPECT_EQ(0x0F08, p[1]);
    EXPECT_EQ(0x00F1, p[2]);
    // 3 | 0xA is 0xB, so the pixel becomes 0xFFFB. Replacing the nibble would have given 0xFFFA.
    EXPECT_EQ(0xFFF3 | 0xA, p[3]);  // the low bits are or-ed with what they held
    colour->release();
    alpha->release();
}

TEST_F(ImageAlpha, MismatchedOrCompressedAlphaIsSkippedWithALogLine) {
    Image* colour = imageOf(2, 2, 3, sequence(12, 1, 1));
    std::vector<unsigned char> before = dataOf(colour);
    // Only the width differs: 3x2 against 2x2.
    Image* wider = imageOf(3, 2, 1, sequence(6, 1, 1));
    android::clearLog();
    EXPECT_FALSE(colour->mergeAlpha(wider));
    EXPECT_TRUE(android::logContains("no alpha merged"));
    // A refused merge must leave the image as it was, so the RGB888 data may not be widened to
    // four channels before the alpha image is checked.
    EXPECT_EQ(PixelFormat::RGB888, colour->getRenderFormat());
    EXPECT_EQ(before, dataOf(colour));

    // An ETC alpha image holds blocks, not a byte per pixel.
    std::vector<unsigned char> pkm = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 4, 0, 4, 0, 2, 0, 2};
    // A 16-byte header and one 8-byte block, which covers 4x4 pixels. The header gives the picture
    // as 2x2, the same size as the colour image, so the refusal comes from the format and not from
    // the size.
    pkm.resize(16 + 8, 0);
    Image* etc = new Image();
    ASSERT_TRUE(etc->initWithImageData(pkm.data(), static_cast<ssize_t>(pkm.size())));
    android::clearLog();
    EXPECT_FALSE(colour->mergeAlpha(etc));
    EXPECT_TRUE(android::logContains("no alpha merged"));
    EXPECT_EQ(before, dataOf(colour));

    EXPECT_FALSE(colour->mergeAlpha(nullptr));
    colour->release();
    wider->release();
    etc->release();
}

TEST_F(ImageAlpha, AlphaImageIsRetainedAndReplaced) {
    Image* colour = new Image();
    Image* first = new Image();
    Image* second = new Image();
    colour->setAlphaImage(first);
    // One reference is the test's own and the other is held by the colour image.
    EXPECT_EQ(2u, first->getReferenceCount());
    colour->setAlphaImage(first);  // the same one again changes nothing
    EXPECT_EQ(2u, first->getReferenceCount());
    colour->setAlphaImage(second);
    EXPECT_EQ(1u, first->getReferenceCount());
    EXPECT_EQ(second, colour->getAlphaImage());
    // This drops the last reference to the colour image, which must give up its hold on the second
    // image as it goes. The test's own reference keeps that image alive for the count below.
    colour->release();
    EXPECT_EQ(1u, second->getReferenceCount());
    first->release();
    second->release();
}

// The test's own plain form of the 16-bit rules: a whole picture of int channels, errors
// added to pixel i + 1 and i + width with a clamp each time.
std::vector<uint16_t> reference16(std::vector<unsigned char> in, int width, int channels, bool dither) {
    // Ints let a sum pass 255 before it is clamped; in bytes, 253 + 6 would wrap to 3.
    std::vector<int> v(in.begin(), in.end());
    const std::size_t count = in.size() / channels;
    std::vector<uint16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        // These values already include the errors passed on by earlier pixels, so pixels must be
        // handled in order.
        int* p = &v[i * channels];
        if (channels == 3) {
            out[i] = static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
        } else {
            out[i] = static_cast<uint16_t>((p[0] >> 4) << 12 | (p[1] >> 4) << 8 | (p[2] >> 4) << 4 | (p[3] >> 4));
        }
        if (!dither) continue;
        int e[4];
        if (channels == 3) {
            // Each error is half of the bits that the shift drops. Red and blue lose three bits
            // and green two, hence the masks 3, 1 and 3. For a red of 250 the dropped bits are 2,
            // so the error is 1.
            e[0] = (p[0] >> 1) & 3, e[1] = (p[1] >> 1) & 1, e[2] = (p[2] >> 1) & 3;
        } else {
            // Four bits are dropped here: 250 loses 10 and passes on 5.
            for (int c = 0; c < 4; ++c) e[c] = (p[c] >> 1) & 7;
        }
        // Pixel i + 1 may be the first of the next row, so errors cross row ends. At width 1 both
        // targets are the same pixel, which gets the error twice.
        for (std::size_t target : {i + 1, i + static_cast<std::size_t>(width)}) {
            if (target >= count) continue;
            // Without the clamp a channel could spill into its neighbour: 256 >> 3 is 32, which
            // does not fit in five bits.
            for (int c = 0; c < channels; ++c) v[target * channels + c] = std::min(255, v[target * channels + c] + e[c]);
        }
    }
    return out;
}

std::vector<uint16_t> words(const Image* image) {
    const uint16_t* p = reinterpret_cast<const uint16_t*>(image->getData());
    return std::vector<uint16_t>(p, p + image->getDataLen() / 2);
}

TEST_F(ImageAlpha, SixteenBitFormsWithAndWithoutErrorDiffusion) {
    struct Case {
        int width, height, channels;
        bool dither;
    };
    // The thin pictures test the edges of the diffusion. At 1x9 both targets coincide, at 9x1 the
    // pixel below is always out of range, and at 1x1 no target is left.
    const Case cases[] = {{7, 5, 3, false}, {7, 5, 3, true}, {7, 5, 4, false}, {7, 5, 4, true},
                          {1, 9, 3, true},  {9, 1, 4, true}, {1, 1, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " channels " << c.channels
                                          << (c.dither ? " dithered" : ""));
        const std::size_t n = static_cast<std::size_t>(c.width) * c.height;
        // Values near the top so the clamp is reached, and low bits that all differ.
        std::vector<unsigned char> pixels(n * c.channels);
        // Every third byte is 250 or 253, since i % 6 is then 0 or 3. The others follow i * 37
        // modulo 256: 37, 74, 148 and so on.
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i % 3 == 0 ? 250 + i % 6 : (i * 37) & 255);
        Image* image = imageOf(c.width, c.height, c.channels, pixels);
        // Dithering has to be chosen before convert16bit(), which does the conversion at once.
        image->setDither(c.dither);
        image->convert16bit();
        EXPECT_EQ(c.channels == 3 ? PixelFormat::RGB565 : PixelFormat::RGBA4444, image->getRenderFormat());
        EXPECT_EQ(static_cast<ssize_t>(n * 2), image->getDataLen());
        EXPECT_EQ(reference16(pixels, c.width, c.channels, c.dither), words(image));
        image->release();
    }
}

TEST_F(ImageAlpha, SixteenBitFormReachesAnRgbAlphaImageOnly) {
    Image* colour = imageOf(2, 1, 4, {1, 2, 3, 4, 5, 6, 7, 8});
    Image* alpha = imageOf(2, 1, 3, {200, 0, 0, 100, 0, 0});
    colour->setAlphaImage(alpha);
    // One call converts both images, each to the form that suits its own channels.
    colour->convert16bit();
    EXPECT_EQ(PixelFormat::RGBA4444, colour->getRenderFormat());
    EXPECT_EQ(PixelFormat::RGB565, alpha->getRenderFormat());
    // The alpha values sit in red, the top five bits of RGB565: 200 becomes 25 << 11 and 100
    // becomes 12 << 11. The extra parentheses keep the commas in the braces from splitting the
    // macro's arguments.
    EXPECT_EQ((std::vector<uint16_t>{(200 >> 3) << 11, (100 >> 3) << 11}), words(alpha));

    Image* grey = imageOf(2, 1, 1, {9, 9});
    // The colour image lets go of the RGB alpha image here; the test's own reference keeps that
    // one alive until its release below.
    colour->setAlphaImage(grey);
    colour->convert16bit();  // RGBA4444 now: left alone, and so is the grey alpha image
    EXPECT_EQ(PixelFormat::RGBA4444, colour->getRenderFormat());
    EXPECT_EQ(PixelFormat::I8, grey->getRenderFormat());
    colour->release();
    alpha->release();
    grey->release();
}

}  // namespace
