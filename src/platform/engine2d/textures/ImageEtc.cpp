// PKM files: a 16-byte big-endian header ("PKM ", version, format, padded width and height,
// width and height) followed by ETC blocks, kept compressed and not copied.
#include <cstring>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/textures/Image.h"

namespace e2d {

namespace {

const int kPkmHeaderSize = 16;

int readBE16(const unsigned char* p) { return (p[0] << 8) | p[1]; }

}  // namespace

int Image::etc1_pkm_get_format(const unsigned char* header) { return readBE16(header + 6); }

bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen) {
    if (!isEtc(data, dataLen)) {
        log("Image: not a PKM file");
        return false;
    }
    // The image's size is the original one (bytes 12-15); the blocks cover it rounded up to
    // whole 4x4 blocks, which is what bytes 8-11 must say.
    int paddedWidth = readBE16(data + 8);
    int paddedHeight = readBE16(data + 10);
    int width = readBE16(data + 12);
    int height = readBE16(data + 14);
    if (width == 0 || height == 0 || paddedWidth != ((width + 3) & ~3) || paddedHeight != ((height + 3) & ~3)) {
        log("Image: PKM header with a bad size (%dx%d in %dx%d)", width, height, paddedWidth, paddedHeight);
        return false;
    }
    PixelFormat format;
    switch (etc1_pkm_get_format(data)) {
        case 0: format = PixelFormat::ETC; break;
        case 1: format = PixelFormat::ETC2_RGB; break;
        case 3: format = PixelFormat::ETC2_RGBA8; break;
        case 4: format = PixelFormat::ETC2_RGB_A1; break;
        default: format = PixelFormat::NONE; break;  // a format this layer has no name for
    }
    // An unnamed format is measured with the smallest ETC block (8 bytes).
    uint64_t needed = compressedDataSize(format == PixelFormat::NONE ? PixelFormat::ETC : format,
                                         static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    uint64_t present = static_cast<uint64_t>(dataLen) - kPkmHeaderSize;
    if (needed > present) {
        log("Image: PKM file of %dx%d needs %llu bytes of blocks, has %llu", width, height,
            static_cast<unsigned long long>(needed), static_cast<unsigned long long>(present));
        return false;
    }
    MipmapInfo level;
    level.address = const_cast<unsigned char*>(data + kPkmHeaderSize);
    level.len = static_cast<int>(needed);
    setSourceLevels(&level, 1, format, width, height);
    m_fileType = Format::ETC;
    return true;
}

}  // namespace e2d
