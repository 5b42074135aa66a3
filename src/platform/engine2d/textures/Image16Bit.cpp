// The 16-bit forms of an image: RGB888 to RGB565 and RGBA8888 to RGBA4444, each channel
// keeping its top bits. With dithering the error is diffused: each pixel, in order, adds
// half of every channel's dropped bits to the same channel of the next pixel and of the pixel
// one row below (clamped to 255; there is nothing past the last pixel). Pixels are written as
// native 16-bit words, as the graphics device takes them.
#include <cstdlib>
#include <vector>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/textures/Image.h"

namespace e2d {

namespace {

// Channel count, the packing and the error of each channel for one 16-bit layout.
struct To565 {
    static const int kChannels = 3;
    static uint16_t pack(const int* v) {
        return static_cast<uint16_t>(((v[0] >> 3) << 11) | ((v[1] >> 2) << 5) | (v[2] >> 3));
    }
    static void error(const int* v, int* e) {
        e[0] = (v[0] >> 1) & 3;
        e[1] = (v[1] >> 1) & 1;
        e[2] = (v[2] >> 1) & 3;
    }
};

struct To4444 {
    static const int kChannels = 4;
    static uint16_t pack(const int* v) {
        return static_cast<uint16_t>(((v[0] >> 4) << 12) | ((v[1] >> 4) << 8) | ((v[2] >> 4) << 4) | (v[3] >> 4));
    }
    static void error(const int* v, int* e) {
        for (int c = 0; c < 4; ++c) e[c] = (v[c] >> 1) & 7;
    }
};

// Errors still owed to the pixels ahead are kept for one row and one pixel only: pixel i
// receives from i - 1 and i - width, and slot i mod (width + 1) is free again once i is done.
template <typename Layout>
void convert(const unsigned char* in, uint16_t* out, std::size_t count, std::size_t width, bool dither) {
    const int n = Layout::kChannels;
    if (!dither) {
        for (std::size_t i = 0; i < count; ++i) {
            int v[4] = {0, 0, 0, 0};
            for (int c = 0; c < n; ++c) v[c] = in[i * n + c];
            out[i] = Layout::pack(v);
        }
        return;
    }
    const std::size_t slots = width + 1;
    std::vector<int> owed(slots * n, 0);
    for (std::size_t i = 0; i < count; ++i) {
        int* mine = &owed[(i % slots) * n];
        int v[4] = {0, 0, 0, 0};
        for (int c = 0; c < n; ++c) {
            int value = in[i * n + c] + mine[c];
            v[c] = value > 255 ? 255 : value;
            mine[c] = 0;
        }
        out[i] = Layout::pack(v);
        int e[4] = {0, 0, 0, 0};
        Layout::error(v, e);
        if (i + 1 < count) {
            int* next = &owed[((i + 1) % slots) * n];
            for (int c = 0; c < n; ++c) next[c] += e[c];
        }
        if (i + width < count) {
            int* below = &owed[((i + width) % slots) * n];
            for (int c = 0; c < n; ++c) below[c] += e[c];
        }
    }
}

// The 16-bit form of RGB888 or RGBA8888 pixels in a new block; false when the pixels do not
// hold width x height of them.
bool convertImage16(unsigned char* data, std::size_t length, PixelFormat format, int width, int height,
                           bool dither, unsigned char** pixelsOut, std::size_t* lengthOut, PixelFormat* formatOut) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const int bytes = format == PixelFormat::RGB888 ? 3 : 4;
    if (count == 0 || length < count * bytes) return false;
    uint16_t* out = static_cast<uint16_t*>(std::malloc(count * 2));
    if (!out) return false;
    if (format == PixelFormat::RGB888) {
        convert<To565>(data, out, count, static_cast<std::size_t>(width), dither);
        *formatOut = PixelFormat::RGB565;
    } else {
        convert<To4444>(data, out, count, static_cast<std::size_t>(width), dither);
        *formatOut = PixelFormat::RGBA4444;
    }
    *pixelsOut = reinterpret_cast<unsigned char*>(out);
    *lengthOut = count * 2;
    return true;
}

}  // namespace

void Image::convertPixels16(bool dither) {
    unsigned char* pixels = nullptr;
    std::size_t length = 0;
    PixelFormat format = m_renderFormat;
    if (convertImage16(m_data, firstLevelLength(), m_renderFormat, m_width, m_height, dither, &pixels, &length,
                       &format)) {
        setOwnedPixels(pixels, length, format, m_width, m_height);
    } else {
        log("Image: the %dx%d image holds too few bytes for a 16-bit form", m_width, m_height);
    }
}

void Image::convert16bit() {
    if (m_renderFormat == PixelFormat::RGB888 || m_renderFormat == PixelFormat::RGBA8888) convertPixels16(m_dither);
    if (m_alphaImage && m_alphaImage->m_renderFormat == PixelFormat::RGB888) m_alphaImage->convertPixels16(m_dither);
}

}  // namespace e2d
