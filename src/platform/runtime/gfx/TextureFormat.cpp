/*
 * Classifies texture format numbers and works out how many bytes an image takes in each of them.
 * Nothing here keeps state; every answer comes from switches over the format number, with a
 * neutral result (false, 0 or "unknown") for a number they don't know. The ASTC block edge feeds
 * both the bit rate and the byte size, and the mip chain size is the sum of single image sizes. A
 * new format therefore needs an entry in each switch that applies to it.
 */
#include "platform/runtime/gfx/TextureFormat.h"

#include <algorithm>

namespace rt {

// Takes a plain int so that a raw number can be checked before it is cast to TextureFormat.
bool IsValidTextureFormat(int f) {
    switch (f) {
        case kTexFormatAlpha8: case kTexFormatRGB24: case kTexFormatRGBA32: case kTexFormatRGB565:
        case kTexFormatDXT1: case kTexFormatDXT3: case kTexFormatDXT5: case kTexFormatRGBA4444:
        case kTexFormatPVRTC2: case kTexFormatPVRTC2A: case kTexFormatPVRTC4: case kTexFormatPVRTC4A:
        case kTexFormatETC1: case kTexFormatETC2RGB: case kTexFormatETC2RGBA1: case kTexFormatETC2RGBA8:
        case kTexFormatASTC4x4: case kTexFormatASTC5x5: case kTexFormatASTC6x6: case kTexFormatASTC8x8:
        case kTexFormatASTC10x10: case kTexFormatASTC12x12:
            return true;
        default:
            return false;
    }
}

// Works by exclusion: a valid format counts as compressed unless it is named here, so a new
// uncompressed format has to be added to this list too.
bool IsCompressedTextureFormat(TextureFormat f) {
    return IsValidTextureFormat(f) && f != kTexFormatAlpha8 && f != kTexFormatRGB24 && f != kTexFormatRGBA32 &&
           f != kTexFormatRGB565 && f != kTexFormatRGBA4444;
}

// Relies on the ASTC numbers being contiguous, 54 to 59.
bool IsASTCTextureFormat(TextureFormat f) { return f >= kTexFormatASTC4x4 && f <= kTexFormatASTC12x12; }

int ASTCBlockSize(TextureFormat f) {
    switch (f) {
        case kTexFormatASTC4x4: return 4;
        case kTexFormatASTC5x5: return 5;
        case kTexFormatASTC6x6: return 6;
        case kTexFormatASTC8x8: return 8;
        case kTexFormatASTC10x10: return 10;
        case kTexFormatASTC12x12: return 12;
        default: return 0;
    }
}

int TextureBitsPerPixel(TextureFormat f) {
    switch (f) {
        case kTexFormatAlpha8: return 8;
        case kTexFormatRGB24: return 24;
        case kTexFormatRGBA32: return 32;
        case kTexFormatRGB565: case kTexFormatRGBA4444: return 16;
        case kTexFormatDXT1: case kTexFormatETC1: case kTexFormatETC2RGB: case kTexFormatETC2RGBA1: return 4;
        case kTexFormatDXT3: case kTexFormatDXT5: case kTexFormatETC2RGBA8: return 8;
        case kTexFormatPVRTC2: case kTexFormatPVRTC2A: return 2;
        case kTexFormatPVRTC4: case kTexFormatPVRTC4A: return 4;
        default: {
            const int b = ASTCBlockSize(f);
            // An ASTC block is 128 bits whatever its edge, so 5x5 gives 128 / 25 = 5 after
            // rounding down. Byte counts come from TextureImageSize, which counts whole blocks
            // instead.
            return b ? 128 / (b * b) : 0;
        }
    }
}

size_t TextureImageSize(int width, int height, TextureFormat f) {
    // Must come before the casts below, which would turn a negative side into a huge size_t.
    if (width < 1 || height < 1) return 0;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    // Rounds up to whole blocks: 5 pixels with an edge of 4 give (5 + 3) / 4 = 2 blocks.
    auto blocks = [](size_t n, size_t edge) { return (n + edge - 1) / edge; };
    switch (f) {
        case kTexFormatAlpha8: return w * h;
        case kTexFormatRGB24: return w * h * 3;
        case kTexFormatRGBA32: return w * h * 4;
        case kTexFormatRGB565: case kTexFormatRGBA4444: return w * h * 2;
        case kTexFormatDXT1: case kTexFormatETC1: case kTexFormatETC2RGB: case kTexFormatETC2RGBA1:
            return blocks(w, 4) * blocks(h, 4) * 8;
        case kTexFormatDXT3: case kTexFormatDXT5: case kTexFormatETC2RGBA8:
            return blocks(w, 4) * blocks(h, 4) * 16;
        case kTexFormatPVRTC2: case kTexFormatPVRTC2A:
            // Sides are raised to at least 16 x 8 here and 8 x 8 for the 4-bit formats, so a 4 x 4
            // image takes 32 bytes in either.
            return std::max<size_t>(w, 16) * std::max<size_t>(h, 8) * 2 / 8;
        case kTexFormatPVRTC4: case kTexFormatPVRTC4A:
            return std::max<size_t>(w, 8) * std::max<size_t>(h, 8) * 4 / 8;
        default: {
            const size_t b = static_cast<size_t>(ASTCBlockSize(f));
            // The zero test keeps an unknown format from dividing by zero in blocks.
            return b ? blocks(w, b) * blocks(h, b) * 16 : 0;
        }
    }
}

// Sides halve rounding down and stop at 1. For 4 x 2 RGBA32 with 3 levels: 32 + 8 + 4 = 44 bytes.
// Levels past 1 x 1 are still counted, so the caller limits mipCount.
size_t TextureSizeWithMips(int width, int height, TextureFormat f, int mipCount) {
    size_t total = 0;
    for (int i = 0; i < mipCount; ++i) {
        total += TextureImageSize(width, height, f);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    return total;
}

const char* TextureFormatName(TextureFormat f) {
    switch (f) {
        case kTexFormatAlpha8: return "Alpha8";
        case kTexFormatRGB24: return "RGB24";
        case kTexFormatRGBA32: return "RGBA32";
        case kTexFormatRGB565: return "RGB565";
        case kTexFormatDXT1: return "DXT1";
        case kTexFormatDXT3: return "DXT3";
        case kTexFormatDXT5: return "DXT5";
        case kTexFormatRGBA4444: return "RGBA4444";
        case kTexFormatPVRTC2: return "PVRTC 2bpp RGB";
        case kTexFormatPVRTC2A: return "PVRTC 2bpp RGBA";
        case kTexFormatPVRTC4: return "PVRTC 4bpp RGB";
        case kTexFormatPVRTC4A: return "PVRTC 4bpp RGBA";
        case kTexFormatETC1: return "ETC1";
        case kTexFormatETC2RGB: return "ETC2 RGB";
        case kTexFormatETC2RGBA1: return "ETC2 RGB A1";
        case kTexFormatETC2RGBA8: return "ETC2 RGBA8";
        case kTexFormatASTC4x4: return "ASTC 4x4";
        case kTexFormatASTC5x5: return "ASTC 5x5";
        case kTexFormatASTC6x6: return "ASTC 6x6";
        case kTexFormatASTC8x8: return "ASTC 8x8";
        case kTexFormatASTC10x10: return "ASTC 10x10";
        case kTexFormatASTC12x12: return "ASTC 12x12";
        default: return "unknown";
    }
}

}  // namespace rt
