// DDS files with S3TC blocks: the 128-byte header ("DDS " and the 124-byte surface
// description) gives height (offset 12), width (16), level count (28) and the four-character
// code (84); the levels follow at 128, kept where they are. Every level must be present.
#include <cstring>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/textures/Image.h"

namespace e2d {

namespace {

const std::size_t kHeaderSize = 128;

uint32_t readLE32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen) {
    if (!isS3TC(data, dataLen) || static_cast<std::size_t>(dataLen) < kHeaderSize) {
        log("Image: not a DDS file");
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(dataLen);
    uint32_t height = readLE32(data + 12);
    uint32_t width = readLE32(data + 16);
    uint32_t levels = readLE32(data + 28);
    if (levels == 0) levels = 1;
    PixelFormat format = PixelFormat::NONE;
    if (std::memcmp(data + 84, "DXT1", 4) == 0)
        format = PixelFormat::S3TC_DXT1;
    else if (std::memcmp(data + 84, "DXT3", 4) == 0)
        format = PixelFormat::S3TC_DXT3;
    else if (std::memcmp(data + 84, "DXT5", 4) == 0)
        format = PixelFormat::S3TC_DXT5;
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
        log("Image: DDS file with a bad size %ux%u", width, height);
        return false;
    }
    if (format == PixelFormat::NONE) {
        // Blocks of a kind this layer does not name cannot be measured: the whole payload is
        // the one level, and the format stays unset.
        MipmapInfo level;
        level.address = const_cast<unsigned char*>(data + kHeaderSize);
        level.len = static_cast<int>(size - kHeaderSize > 0x7FFFFFFF ? 0x7FFFFFFF : size - kHeaderSize);
        if (level.len == 0) {
            log("Image: DDS file without data");
            return false;
        }
        setSourceLevels(&level, 1, format, static_cast<int>(width), static_cast<int>(height));
        m_fileType = Format::S3TC;
        return true;
    }
    if (levels > static_cast<uint32_t>(MIPMAP_MAX)) {
        log("Image: DDS file with %u levels (at most %d)", levels, MIPMAP_MAX);
        return false;
    }
    if (!setSourceChain(data, size, kHeaderSize, levels, format, width, height, "DDS")) return false;
    m_fileType = Format::S3TC;
    return true;
}

}  // namespace e2d
