/*
 * Turns encoded bytes into pixels the image owns or into pointers to levels inside those bytes,
 * and records which block has to be freed. A load runs from loadFile to initWithImageData, which
 * drops the earlier picture, picks a decoder by the leading bytes and hands the data on.
 * setOwnedPixels and setSourceLevels record the two kinds of result. Ownership lives in
 * m_ownsData, m_dataInSource and m_source together, so code that changes one of them must keep the
 * others in step.
 */
#include "platform/engine2d/textures/Image.h"

#include <cstdlib>
#include <cstring>

#include "platform/engine2d/base/Data.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/files/FileUtils.h"

namespace e2d {

Image::Image() = default;

Image::~Image() {
    resetPixels();
    if (m_alphaImage) m_alphaImage->release();
}

// A block in m_data is freed only when m_ownsData is set; levels that point into m_source go with
// that block. The file type, path, alpha image and conversion flags survive, so they carry over to
// the next decode.
void Image::resetPixels() {
    if (m_ownsData) std::free(m_data);
    std::free(m_source);
    m_source = nullptr;
    m_data = nullptr;
    m_dataLen = 0;
    m_ownsData = false;
    m_dataInSource = false;
    m_width = m_height = m_depth = 0;
    m_numberOfMipmaps = 0;
    for (MipmapInfo& m : m_mipmaps) m = MipmapInfo();
    m_renderFormat = PixelFormat::NONE;
    m_runtimeFormat = 0;
    m_hasPremultipliedAlpha = false;
}

// Takes over a malloc'd block as a single level. The pointer comparison lets the current block be
// set again, say with a new format, without being freed first. Mipmap slots past the first may
// hold old entries; m_numberOfMipmaps tells how many count.
void Image::setOwnedPixels(unsigned char* pixels, std::size_t length, PixelFormat format, int width, int height) {
    if (m_ownsData && m_data != pixels) std::free(m_data);
    m_data = pixels;
    m_dataLen = static_cast<ssize_t>(length);
    m_ownsData = true;
    m_dataInSource = false;
    m_renderFormat = format;
    m_width = width;
    m_height = height;
    m_numberOfMipmaps = 1;
    m_mipmaps[0].address = pixels;
    m_mipmaps[0].len = static_cast<int>(length);
}

// Needs at least one level and at most MIPMAP_MAX, since levels[0] is read and the slots are
// filled unchecked. m_dataLen becomes the sum of the level lengths.
void Image::setSourceLevels(const MipmapInfo* levels, int count, PixelFormat format, int width, int height) {
    if (m_ownsData) std::free(m_data);
    m_ownsData = false;
    m_dataInSource = true;
    m_data = levels[0].address;
    std::size_t total = 0;
    for (int i = 0; i < count; ++i) {
        m_mipmaps[i] = levels[i];
        total += static_cast<std::size_t>(levels[i].len);
    }
    m_dataLen = static_cast<ssize_t>(total);
    m_numberOfMipmaps = count;
    m_renderFormat = format;
    m_width = width;
    m_height = height;
}

// The caller must pass an offset no greater than size, or the unsigned subtraction wraps. Levels
// are gathered in a local array first, so a failure leaves the image unchanged. Example: 5x3 with
// three levels at 4 bytes per pixel takes 60, 8 (2x1) and 4 (1x1) bytes, 72 in all.
bool Image::setSourceChain(const unsigned char* data, std::size_t size, std::size_t offset, uint32_t levels,
                           PixelFormat format, uint32_t width, uint32_t height, const char* kind) {
    MipmapInfo found[MIPMAP_MAX];
    uint32_t w = width, h = height;
    for (uint32_t i = 0; i < levels; ++i) {
        const uint64_t bytes = isCompressedPixelFormat(format)
                                   ? compressedDataSize(format, w, h)
                                   : static_cast<uint64_t>(w) * h * bytesPerPixelOf(format);
        // Comparing with what is left, not adding to offset, cannot overflow, and it keeps offset
        // within size for the next round. The upper limit is there because a level's length is
        // stored as an int.
        if (bytes == 0 || bytes > size - offset || bytes > 0x7FFFFFFF) {
            log("Image: %s level %u of %ux%u needs %llu bytes, %zu are left", kind, i, w, h,
                static_cast<unsigned long long>(bytes), size - offset);
            return false;
        }
        found[i].address = const_cast<unsigned char*>(data + offset);
        found[i].len = static_cast<int>(bytes);
        offset += static_cast<std::size_t>(bytes);
        // A side stops at 1 instead of reaching 0, so 8x1 goes on as 4x1, 2x1 and 1x1.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    setSourceLevels(found, static_cast<int>(levels), format, static_cast<int>(width), static_cast<int>(height));
    return true;
}

// Once m_source is set, keepsSourceBytes answers false: the image now frees the block itself.
// Adopting the block it already holds must do nothing, or the bytes in use would be freed.
void Image::adoptSourceBytes(unsigned char* bytes) {
    if (bytes == m_source) return;
    std::free(m_source);
    m_source = bytes;
}

bool Image::initWithImageFile(const std::string& path) { return loadFile(path, false); }

bool Image::initWithImageFileThreadSafe(const std::string& path) { return loadFile(path, true); }

bool Image::loadFile(const std::string& path, bool threadSafe) {
    // The file utilities' reads hold no main-thread state, so both forms share the road;
    // the thread-safe one is what the loader threads call.
    (void)threadSafe;
    m_filePath = path;
    Data data = FileUtils::getInstance()->getDataFromFile(path);
    if (data.isNull()) {
        log("Image: cannot read \"%s\"", path.c_str());
        return false;
    }
    std::size_t size = 0;
    unsigned char* bytes = data.takeBuffer(&size);
    bool ok = initWithImageData(bytes, static_cast<ssize_t>(size), true);
    // The buffer taken from Data has no other owner now. It is kept when the levels point into it
    // and freed otherwise, as when the decoder made its own pixels.
    if (keepsSourceBytes())
        adoptSourceBytes(bytes);
    else
        std::free(bytes);
    return ok;
}

// Null or empty input returns before the reset, so the image keeps its earlier contents. Later
// failures come after the old pixels are gone.
bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen, bool noCopy) {
    if (!data || dataLen <= 0) return false;
    // This frees the image's current blocks, so data must not point into them.
    resetPixels();
    m_fileType = detectFormat(data, dataLen);
    const unsigned char* bytes = data;
    if (!noCopy) {
        m_source = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(dataLen)));
        if (!m_source) {
            log("Image: no memory for %ld bytes", static_cast<long>(dataLen));
            return false;
        }
        std::memcpy(m_source, data, static_cast<std::size_t>(dataLen));
        // Decoding from the copy makes any level pointers refer to m_source, which lives as long
        // as the pixels do.
        bytes = m_source;
    }
    bool ok = false;
    switch (m_fileType) {
        case Format::JPG: ok = initWithJpgData(bytes, dataLen); break;
        case Format::PNG: ok = initWithPngData(bytes, dataLen); break;
        case Format::ETC: ok = initWithETCData(bytes, dataLen); break;
        case Format::PVR: ok = initWithPVRData(bytes, dataLen); break;
        case Format::ASTC: ok = initWithASTCData(bytes, dataLen); break;
        case Format::S3TC: ok = false; break;  // DDS files decode through initWithS3TCData only
        default:
            // TGA has no leading signature to test, so it is the last resort for unrecognised
            // bytes. The type changes to TGA only on success; otherwise it stays UNKNOWN.
            ok = initWithTGAData(bytes, dataLen);
            if (ok) {
                m_fileType = Format::TGA;
            } else {
                log("unsupport image format!");
            }
            break;
    }
    // A copy that the pixels do not point into is not needed any more.
    if (m_source && !m_dataInSource) {
        std::free(m_source);
        m_source = nullptr;
    }
    return ok;
}

Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLen) const {
    if (isJpg(data, dataLen)) return Format::JPG;
    if (isPng(data, dataLen)) return Format::PNG;
    if (isEtc(data, dataLen)) return Format::ETC;
    if (isPvr(data, dataLen)) return Format::PVR;
    if (isAstc(data, dataLen)) return Format::ASTC;
    if (isS3TC(data, dataLen)) return Format::S3TC;
    return Format::UNKNOWN;
}

bool Image::isPng(const unsigned char* data, ssize_t dataLen) {
    static const unsigned char kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    return data && dataLen >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

bool Image::isJpg(const unsigned char* data, ssize_t dataLen) {
    return data && dataLen > 4 && data[0] == 0xFF && data[1] == 0xD8;
}

bool Image::isEtc(const unsigned char* data, ssize_t dataLen) {
    return data && dataLen >= 16 && std::memcmp(data, "PKM ", 4) == 0;
}

bool Image::isS3TC(const unsigned char* data, ssize_t dataLen) {
    return data && dataLen >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

bool Image::isAstc(const unsigned char* data, ssize_t dataLen) {
    if (!data || dataLen <= 16) return false;
    // Built byte by byte, lowest first, so the result depends on neither the host's byte order nor
    // the alignment of data. The file starts with 13 AB A1 5C.
    uint32_t magic = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                     static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    return magic == 0x5CA1AB13u;
}

bool Image::initWithTiffData(const unsigned char*, ssize_t) {
    log("Image: TIFF images are not supported");
    return false;
}

bool Image::initWithWebpData(const unsigned char*, ssize_t) {
    log("Image: WebP images are not supported");
    return false;
}

// Null just drops the current alpha image. The new one is retained before the old is released,
// because the old one may hold the last reference to it, as when it is the old image's own alpha
// image.
void Image::setAlphaImage(Image* alphaImage) {
    if (alphaImage == m_alphaImage) return;
    if (alphaImage) alphaImage->retain();
    if (m_alphaImage) m_alphaImage->release();
    m_alphaImage = alphaImage;
}

}  // namespace e2d
