// PVR containers, versions 2 and 3 (little-endian headers of 52 bytes), holding PVRTC, ETC
// or uncompressed levels. The levels are kept where they are, not copied; each one is
// measured and must be present in full.
#include <cstring>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/textures/Image.h"

namespace e2d {

namespace {

// Version 2 stores this number in its own first word, which isV2 checks. In version 3 it is where
// the metadata starts.
const std::size_t kHeaderSize = 52;
// In file order the bytes are 0x50, 0x56, 0x52, 0x03. A header written in big-endian order starts
// with 0x03 instead and is not recognised.
const uint32_t kV3Version = 0x03525650;  // "PVR" 3

// Putting the word together byte by byte works at any alignment and on any host byte order. The
// caller must have checked that four bytes are there.
uint32_t readLE32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint64_t readLE64(const unsigned char* p) {
    return static_cast<uint64_t>(readLE32(p)) | static_cast<uint64_t>(readLE32(p + 4)) << 32;
}

// The size test comes first, so neither the first word nor the tag at bytes 44 to 47 is read from
// a shorter buffer.
bool isV2(const unsigned char* data, std::size_t size) {
    return size >= kHeaderSize && readLE32(data) == kHeaderSize && std::memcmp(data + 44, "PVR!", 4) == 0;
}

bool isV3(const unsigned char* data, std::size_t size) {
    return size >= kHeaderSize && readLE32(data) == kV3Version;
}

// The low byte picks the layout, and bit 0x8000 matters only for the two PVRTC cases: flags 0x8019
// give PVRTC4A, 0x0019 gives PVRTC4. Other bits are ignored.
PixelFormat v2Format(uint32_t flags) {
    bool alpha = (flags & 0x8000) != 0;
    switch (flags & 0xFF) {
        case 0x10: return PixelFormat::RGBA4444;
        case 0x11: return PixelFormat::RGB5A1;
        case 0x12: return PixelFormat::RGBA8888;
        case 0x13: return PixelFormat::RGB565;
        case 0x15: return PixelFormat::RGB888;
        case 0x16: return PixelFormat::I8;
        case 0x17: return PixelFormat::AI88;
        case 0x18: return alpha ? PixelFormat::PVRTC2A : PixelFormat::PVRTC2;
        case 0x19: return alpha ? PixelFormat::PVRTC4A : PixelFormat::PVRTC4;
        case 0x1B: return PixelFormat::A8;
        default: return PixelFormat::NONE;
    }
}

// Version 3 names uncompressed layouts by their channel letters (low half) and bit counts
// (high half); compressed ones by a number with a zero high half.
uint64_t channels(char a, char b, char c, char d, int na, int nb, int nc, int nd) {
    uint32_t letters = static_cast<uint32_t>(static_cast<unsigned char>(a)) |
                       static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 |
                       static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16 |
                       static_cast<uint32_t>(static_cast<unsigned char>(d)) << 24;
    uint32_t bits = static_cast<uint32_t>(na) | static_cast<uint32_t>(nb) << 8 | static_cast<uint32_t>(nc) << 16 |
                    static_cast<uint32_t>(nd) << 24;
    // For r, g, b with 5, 6, 5 bits the letters are 0x00626772 and the bits 0x00050605, so the
    // result is 0x0005060500626772.
    return static_cast<uint64_t>(bits) << 32 | letters;
}

PixelFormat v3Format(uint64_t format) {
    switch (format) {
        case 0: return PixelFormat::PVRTC2;
        case 1: return PixelFormat::PVRTC2A;
        case 2: return PixelFormat::PVRTC4;
        case 3: return PixelFormat::PVRTC4A;
        case 6: return PixelFormat::ETC;
        case 22: return PixelFormat::ETC2_RGB;
        case 23: return PixelFormat::ETC2_RGBA8;
        case 24: return PixelFormat::ETC2_RGB_A1;
        default: break;
    }
    // A layout with any bit count has a non-zero high half, so it cannot collide with the numbers
    // above. Letter order counts too: b, g, r, a matches nothing here and ends as NONE.
    if (format == channels('r', 'g', 'b', 'a', 8, 8, 8, 8)) return PixelFormat::RGBA8888;
    if (format == channels('r', 'g', 'b', 0, 8, 8, 8, 0)) return PixelFormat::RGB888;
    if (format == channels('r', 'g', 'b', 0, 5, 6, 5, 0)) return PixelFormat::RGB565;
    if (format == channels('r', 'g', 'b', 'a', 4, 4, 4, 4)) return PixelFormat::RGBA4444;
    if (format == channels('r', 'g', 'b', 'a', 5, 5, 5, 1)) return PixelFormat::RGB5A1;
    if (format == channels('a', 0, 0, 0, 8, 0, 0, 0)) return PixelFormat::A8;
    if (format == channels('l', 0, 0, 0, 8, 0, 0, 0)) return PixelFormat::I8;
    if (format == channels('l', 'a', 0, 0, 8, 8, 0, 0)) return PixelFormat::AI88;
    return PixelFormat::NONE;
}

}  // namespace

bool Image::isPvr(const unsigned char* data, ssize_t dataLen) {
    // A negative length must be stopped before the cast, which would turn it into a huge size that
    // passes the header checks.
    if (!data || dataLen <= 0) return false;
    return isV2(data, static_cast<std::size_t>(dataLen)) || isV3(data, static_cast<std::size_t>(dataLen));
}

bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen) {
    if (!isPvr(data, dataLen)) {
        log("Image: not a PVR file");
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(dataLen);
    uint32_t width, height, levels;
    PixelFormat format;
    std::size_t offset;
    bool premultiplied = false;
    // isPvr has accepted the data, so whatever is not version 2 is version 3, and all 52 header
    // bytes can be read.
    if (isV2(data, size)) {
        height = readLE32(data + 4);
        width = readLE32(data + 8);
        // A stored 0 means one level and a stored 3 means four. 0xFFFFFFFF wraps to 0, which is
        // raised to 1 further down.
        levels = readLE32(data + 12) + 1;  // the count excludes the full-size level
        format = v2Format(readLE32(data + 16));
        offset = kHeaderSize;
    } else {
        premultiplied = (readLE32(data + 4) & 0x02) != 0;
        format = v3Format(readLE64(data + 8));
        height = readLE32(data + 24);
        width = readLE32(data + 28);
        uint32_t depth = readLE32(data + 32), surfaces = readLE32(data + 36), faces = readLE32(data + 40);
        levels = readLE32(data + 44);
        uint32_t metadata = readLE32(data + 48);
        // Zero passes as well as one. A cube map, with six faces, is refused.
        if (depth > 1 || surfaces > 1 || faces > 1) {
            log("Image: PVR files with depth, surfaces or faces are not supported");
            return false;
        }
        // Size is at least 52 here, so the subtraction cannot wrap, and the sum below cannot pass
        // the end of the file. A 100-byte file may claim up to 48 bytes of metadata.
        if (metadata > size - kHeaderSize) {
            log("Image: PVR metadata of %u bytes is past the end of the file", metadata);
            return false;
        }
        offset = kHeaderSize + metadata;
    }
    if (format == PixelFormat::NONE) {
        log("Image: unsupported PVR pixel format");
        return false;
    }
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
        log("Image: PVR file with a bad size %ux%u", width, height);
        return false;
    }
    // A version 3 header may give zero levels; it is read as one. From the next check on, levels
    // lies between 1 and MIPMAP_MAX.
    if (levels == 0) levels = 1;
    if (levels > static_cast<uint32_t>(MIPMAP_MAX)) {
        log("Image: PVR file with %u levels (at most %d)", levels, MIPMAP_MAX);
        return false;
    }
    // The levels stay in the caller's buffer, so data must remain valid while the image uses them.
    // The two fields below are set only once the chain is accepted.
    if (!setSourceChain(data, size, offset, levels, format, width, height, "PVR")) return false;
    m_hasPremultipliedAlpha = premultiplied;
    m_fileType = Format::PVR;
    return true;
}

}  // namespace e2d
