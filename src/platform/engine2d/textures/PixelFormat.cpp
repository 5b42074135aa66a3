/*
 * Maps each pixel format to its runtime number and its storage sizes through plain switches, with
 * no state kept. Uncompressed formats are measured per pixel, block formats by rounding each side
 * up to whole blocks and multiplying by the bytes of a block. A format missing from a switch falls
 * to its default, so a new one has to be added to each table that concerns it.
 */
#include "platform/engine2d/textures/PixelFormat.h"

namespace e2d {

namespace {

uint64_t saturatingMul(uint64_t a, uint64_t b) {
    // Dividing first detects the overflow before it happens; the test for zero keeps the division
    // valid.
    if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
    return a * b;
}

uint64_t blocks(uint32_t size, uint32_t blockSize, uint32_t minimum) {
    // Widened to 64 bits before the addition, so a size near the 32-bit limit cannot wrap. Five
    // pixels in blocks of 4 give (5 + 3) / 4 = 2 blocks; a size of 0 gives the minimum.
    uint64_t n = (static_cast<uint64_t>(size) + blockSize - 1) / blockSize;
    return n < minimum ? minimum : n;
}

}  // namespace

int runtimeFormatForPixelFormat(PixelFormat format) {
    using namespace runtimeformat;
    switch (format) {
        case PixelFormat::RGBA8888: return kRGBA32;
        case PixelFormat::RGB888: return kRGB24;
        case PixelFormat::RGB565: return kRGB565;
        case PixelFormat::A8: return kAlpha8;
        case PixelFormat::RGBA4444: return kRGBA4444;
        case PixelFormat::PVRTC4: return kPVRTC_RGB4;
        case PixelFormat::PVRTC4A: return kPVRTC_RGBA4;
        case PixelFormat::PVRTC2: return kPVRTC_RGB2;
        case PixelFormat::PVRTC2A: return kPVRTC_RGBA2;
        case PixelFormat::ETC: return kETC_RGB4;
        case PixelFormat::ETC2_RGB: return kETC2_RGB;
        case PixelFormat::ETC2_RGBA8: return kETC2_RGBA8;
        case PixelFormat::ETC2_RGB_A1: return kETC2_RGBA1;
        case PixelFormat::S3TC_DXT1: return kDXT1;
        case PixelFormat::S3TC_DXT3: return kDXT3;
        case PixelFormat::S3TC_DXT5: return kDXT5;
        default: return kNone;
    }
}

int bitsPerPixelOf(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888: return 32;
        case PixelFormat::RGB888: return 24;
        case PixelFormat::RGB565:
        case PixelFormat::AI88:
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1: return 16;
        case PixelFormat::A8:
        case PixelFormat::I8: return 8;
        case PixelFormat::PVRTC4:
        case PixelFormat::PVRTC4A:
        case PixelFormat::ETC:
        case PixelFormat::ETC2_RGB:
        case PixelFormat::ETC2_RGB_A1:
        case PixelFormat::S3TC_DXT1: return 4;
        case PixelFormat::PVRTC2:
        case PixelFormat::PVRTC2A: return 2;
        case PixelFormat::ETC2_RGBA8:
        case PixelFormat::S3TC_DXT3:
        case PixelFormat::S3TC_DXT5: return 8;
        default: return 0;
    }
}

bool isCompressedPixelFormat(PixelFormat format) {
    // Relies on the enum order: the values from PVRTC4 (10) to S3TC_DXT5 (20) are all compressed,
    // so an uncompressed format must not be numbered between them.
    return static_cast<int>(format) >= static_cast<int>(PixelFormat::PVRTC4) &&
           static_cast<int>(format) <= static_cast<int>(PixelFormat::S3TC_DXT5);
}

int bytesPerPixelOf(PixelFormat format) {
    if (isCompressedPixelFormat(format)) return 0;
    return bitsPerPixelOf(format) / 8;
}

uint64_t compressedDataSize(PixelFormat format, uint32_t width, uint32_t height) {
    switch (format) {
        // PVRTC takes at least 2 x 2 blocks of 8 bytes; a 4 bpp block covers 4 x 4 pixels, a
        // 2 bpp block 8 x 4.
        case PixelFormat::PVRTC4:
        case PixelFormat::PVRTC4A:
            // A 4 x 4 image needs one block but is raised to 2 x 2, so it takes 2 * 2 * 8 = 32
            // bytes.
            return saturatingMul(saturatingMul(blocks(width, 4, 2), blocks(height, 4, 2)), 8);
        case PixelFormat::PVRTC2:
        case PixelFormat::PVRTC2A:
            return saturatingMul(saturatingMul(blocks(width, 8, 2), blocks(height, 4, 2)), 8);
        case PixelFormat::ETC:
        case PixelFormat::ETC2_RGB:
        case PixelFormat::ETC2_RGB_A1:
        case PixelFormat::S3TC_DXT1:
            // One block is the least here: 5 x 5 pixels take 2 * 2 blocks of 8 bytes, 32 in all.
            return saturatingMul(saturatingMul(blocks(width, 4, 1), blocks(height, 4, 1)), 8);
        case PixelFormat::ETC2_RGBA8:
        case PixelFormat::S3TC_DXT3:
        case PixelFormat::S3TC_DXT5:
            return saturatingMul(saturatingMul(blocks(width, 4, 1), blocks(height, 4, 1)), 16);
        default: return 0;
    }
}

}  // namespace e2d
