#pragma once
// The runtime's texture format numbers (the values stored in asset files and handed between
// the 2D layer and the runtime) and the byte sizes of images in them.
#include <cstddef>

namespace rt {

enum TextureFormat : int {
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatRGB565 = 7,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatPVRTC2 = 30,
    kTexFormatPVRTC2A = 31,
    kTexFormatPVRTC4 = 32,
    kTexFormatPVRTC4A = 33,
    kTexFormatETC1 = 34,
    kTexFormatETC2RGB = 45,
    kTexFormatETC2RGBA1 = 46,
    kTexFormatETC2RGBA8 = 47,
    kTexFormatASTC4x4 = 54,
    kTexFormatASTC5x5 = 55,
    kTexFormatASTC6x6 = 56,
    kTexFormatASTC8x8 = 57,
    kTexFormatASTC10x10 = 58,
    kTexFormatASTC12x12 = 59,
};

// True for the numbers above other than kTexFormatNone.
bool IsValidTextureFormat(int format);
bool IsCompressedTextureFormat(TextureFormat format);
bool IsASTCTextureFormat(TextureFormat format);
// Block edge in pixels of an ASTC format (4 for 4x4 ...); 0 for other formats.
int ASTCBlockSize(TextureFormat format);
// Bits per pixel (fractional formats rounded down: ASTC 6x6 gives 3); 0 for an unknown format.
int TextureBitsPerPixel(TextureFormat format);
// Bytes of one image of width x height in the format (block formats round up to whole
// blocks; PVRTC has its minimum sizes); 0 for an unknown format or a size below 1.
size_t TextureImageSize(int width, int height, TextureFormat format);
// Bytes of `mipCount` levels, each half the size of the one before (at least 1 x 1).
size_t TextureSizeWithMips(int width, int height, TextureFormat format, int mipCount);
// Short name for logs ("RGBA32", "ETC1", "ASTC 4x4" ...); "unknown" otherwise.
const char* TextureFormatName(TextureFormat format);

}  // namespace rt
