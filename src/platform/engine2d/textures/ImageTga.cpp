// TGA files: true-colour (24 or 32 bits, BGR order) and grey (8 bits), raw or run-length
// coded, stored bottom-up or top-down. TGA has no signature, and bytes of no known type are
// tried as TGA, so the header is held to what these kinds allow and every read is bounded.
#include <cstdlib>
#include <cstring>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/textures/Image.h"

namespace e2d {

namespace {

const std::size_t kHeaderSize = 18;

int readLE16(const unsigned char* p) { return p[0] | (p[1] << 8); }

// Copies one stored pixel (BGR[A] or grey) to RGB[A] or grey.
inline void putPixel(unsigned char* out, const unsigned char* in, int bytes) {
    if (bytes == 1) {
        out[0] = in[0];
    } else {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        if (bytes == 4) out[3] = in[3];
    }
}

}  // namespace

bool Image::initWithTGAData(const unsigned char* data, ssize_t dataLen) {
    if (!data || dataLen < static_cast<ssize_t>(kHeaderSize)) return false;
    const std::size_t size = static_cast<std::size_t>(dataLen);
    int idLength = data[0];
    int colorMapType = data[1];
    int imageType = data[2];
    int width = readLE16(data + 12);
    int height = readLE16(data + 14);
    int depth = data[16];
    int descriptor = data[17];
    bool rle = imageType == 10 || imageType == 11;
    bool grey = imageType == 3 || imageType == 11;
    if (colorMapType != 0 || !(imageType == 2 || imageType == 3 || rle)) return false;
    if (grey ? depth != 8 : (depth != 24 && depth != 32)) return false;
    if (width == 0 || height == 0 || (descriptor & 0xC0) != 0) return false;
    const int bytes = depth / 8;
    const std::size_t pixelCount = static_cast<std::size_t>(width) * height;
    std::size_t offset = kHeaderSize + static_cast<std::size_t>(idLength);
    if (offset > size) return false;
    const std::size_t payload = size - offset;
    // Raw data must be all there; a run packet (one byte and one pixel) covers at most 128.
    if (!rle && pixelCount * bytes > payload) return false;
    if (rle && (pixelCount + 127) / 128 * (1 + bytes) > payload) return false;

    const std::size_t total = pixelCount * bytes;
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(total));
    if (!pixels) {
        log("Image: no memory for a TGA image of %dx%d", width, height);
        return false;
    }
    const unsigned char* in = data + offset;
    const unsigned char* end = data + size;
    if (!rle) {
        for (std::size_t i = 0; i < pixelCount; ++i) putPixel(pixels + i * bytes, in + i * bytes, bytes);
    } else {
        std::size_t done = 0;
        while (done < pixelCount) {
            if (in >= end) break;
            int packet = *in++;
            std::size_t count = static_cast<std::size_t>(packet & 0x7F) + 1;
            if (count > pixelCount - done) break;
            if (packet & 0x80) {
                if (static_cast<std::size_t>(end - in) < static_cast<std::size_t>(bytes)) break;
                for (std::size_t i = 0; i < count; ++i) putPixel(pixels + (done + i) * bytes, in, bytes);
                in += bytes;
            } else {
                if (static_cast<std::size_t>(end - in) < count * bytes) break;
                for (std::size_t i = 0; i < count; ++i) putPixel(pixels + (done + i) * bytes, in + i * bytes, bytes);
                in += count * bytes;
            }
            done += count;
        }
        if (done != pixelCount) {
            log("Image: the TGA's run-length data ends before its last pixel");
            std::free(pixels);
            return false;
        }
    }
    // Rows are kept top-down; a file without the top-left origin bit is stored bottom-up.
    const std::size_t stride = static_cast<std::size_t>(width) * bytes;
    if (!(descriptor & 0x20)) {
        unsigned char* row = static_cast<unsigned char*>(std::malloc(stride));
        if (!row) {
            std::free(pixels);
            return false;
        }
        for (int y = 0; y < height / 2; ++y) {
            unsigned char* a = pixels + static_cast<std::size_t>(y) * stride;
            unsigned char* b = pixels + static_cast<std::size_t>(height - 1 - y) * stride;
            std::memcpy(row, a, stride);
            std::memcpy(a, b, stride);
            std::memcpy(b, row, stride);
        }
        std::free(row);
    }
    // Right-to-left files are mirrored back.
    if (descriptor & 0x10) {
        for (int y = 0; y < height; ++y) {
            unsigned char* r = pixels + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < width / 2; ++x) {
                unsigned char t[4];
                std::memcpy(t, r + x * bytes, bytes);
                std::memcpy(r + x * bytes, r + (width - 1 - x) * bytes, bytes);
                std::memcpy(r + (width - 1 - x) * bytes, t, bytes);
            }
        }
    }
    PixelFormat format = bytes == 1 ? PixelFormat::I8 : bytes == 3 ? PixelFormat::RGB888 : PixelFormat::RGBA8888;
    setOwnedPixels(pixels, total, format, width, height);
    m_fileType = Format::TGA;
    return true;
}

}  // namespace e2d
