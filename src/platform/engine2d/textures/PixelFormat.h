#pragma once
// The 2D engine's pixel formats (the values images and textures carry), the runtime texture
// format each maps to, and the sizes the converters and the texture need. Value 1 has no
// name here: nothing in the 2D layer produces it.
#include <cstddef>
#include <cstdint>

namespace e2d {

enum class PixelFormat : int {
    AUTO = 0,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4,
    A8 = 5,
    I8 = 6,
    AI88 = 7,
    RGBA4444 = 8,
    RGB5A1 = 9,
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    ETC = 14,
    ETC2_RGB = 15,
    ETC2_RGBA8 = 16,
    ETC2_RGB_A1 = 17,
    S3TC_DXT1 = 18,
    S3TC_DXT3 = 19,
    S3TC_DXT5 = 20,
    NONE = -1,
};

// The runtime's texture format numbers the 2D layer uses.
namespace runtimeformat {
const int kNone = 0;
const int kAlpha8 = 1;
const int kRGB24 = 3;
const int kRGBA32 = 4;
const int kRGB565 = 7;
const int kDXT1 = 10;
const int kDXT3 = 11;
const int kDXT5 = 12;
const int kRGBA4444 = 13;
const int kPVRTC_RGB2 = 30;
const int kPVRTC_RGBA2 = 31;
const int kPVRTC_RGB4 = 32;
const int kPVRTC_RGBA4 = 33;
const int kETC_RGB4 = 34;
const int kETC2_RGB = 45;
const int kETC2_RGBA1 = 46;
const int kETC2_RGBA8 = 47;
const int kASTC_4x4 = 54;
const int kASTC_5x5 = 55;
const int kASTC_6x6 = 56;
const int kASTC_8x8 = 57;
const int kASTC_10x10 = 58;
const int kASTC_12x12 = 59;
}  // namespace runtimeformat

// The runtime format a pixel format is uploaded as when none is given; kNone for AUTO, for
// I8, AI88 and RGB5A1 (which the runtime has no format for) and for unknown values.
int runtimeFormatForPixelFormat(PixelFormat format);

// Bits per pixel (4 or 2 for the PVRTC formats, 4 or 8 for the block formats); 0 when unknown.
int bitsPerPixelOf(PixelFormat format);

// True for the formats stored in compressed blocks.
bool isCompressedPixelFormat(PixelFormat format);

// Bytes of an uncompressed pixel (1 to 4); 0 for compressed or unknown formats.
int bytesPerPixelOf(PixelFormat format);

// Bytes a width x height image takes in a block format (PVRTC, ETC, S3TC), with the minimum
// block counts of each; 0 for formats that are not block formats. Never overflows: sizes past
// what 64 bits hold are reported as UINT64_MAX.
uint64_t compressedDataSize(PixelFormat format, uint32_t width, uint32_t height);

}  // namespace e2d
