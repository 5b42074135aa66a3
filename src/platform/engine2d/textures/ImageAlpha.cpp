// Merging a separate alpha image into a colour image. The alpha of each pixel is the first
// byte of the alpha image's pixel (the grey or red channel), whatever its layout. Both images
// come from downloaded files, so nothing is read unless the alpha image has the colour
// image's width and height and both hold the bytes their formats need.
#include <cstdlib>
#include <cstring>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/textures/Image.h"

namespace e2d {

bool Image::ensureOwnedPixels() {
    if (m_ownsData) return true;
    // Only the first level is kept: the merge and the 16-bit forms change that one.
    std::size_t length = static_cast<std::size_t>(m_numberOfMipmaps > 0 ? m_mipmaps[0].len : m_dataLen);
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(length ? length : 1));
    if (!copy) return false;
    std::memcpy(copy, m_data, length);
    setOwnedPixels(copy, length, m_renderFormat, m_width, m_height);
    return true;
}

bool Image::mergeAlpha(Image* alphaImage) {
    if (!alphaImage || !alphaImage->m_data || !m_data) {
        log("Image: no alpha merged: an image has no pixels");
        return false;
    }
    if (alphaImage->m_width != m_width || alphaImage->m_height != m_height) {
        log("Image: no alpha merged: the alpha image is %dx%d, the image %dx%d", alphaImage->m_width,
            alphaImage->m_height, m_width, m_height);
        return false;
    }
    const int alphaBytes = bytesPerPixelOf(alphaImage->m_renderFormat);
    const int colourBytes = bytesPerPixelOf(m_renderFormat);
    const uint64_t pixels = static_cast<uint64_t>(m_width) * m_height;
    if (alphaBytes == 0 || static_cast<uint64_t>(alphaImage->firstLevelLength()) < pixels * alphaBytes) {
        log("Image: no alpha merged: the alpha image holds %ld bytes in format %d", static_cast<long>(alphaImage->m_dataLen),
            static_cast<int>(alphaImage->m_renderFormat));
        return false;
    }
    if (colourBytes == 0 || static_cast<uint64_t>(firstLevelLength()) < pixels * colourBytes) {
        log("Image: no alpha merged: the image holds %ld bytes in format %d", static_cast<long>(m_dataLen),
            static_cast<int>(m_renderFormat));
        return false;
    }
    const unsigned char* alpha = alphaImage->m_data;
    const std::size_t n = static_cast<std::size_t>(pixels);
    switch (m_renderFormat) {
        case PixelFormat::RGBA8888: {
            // Never write into bytes the image only points at.
            if (!ensureOwnedPixels()) break;
            for (std::size_t i = 0; i < n; ++i) m_data[i * 4 + 3] = alpha[i * alphaBytes];
            return true;
        }
        case PixelFormat::RGB888: {
            unsigned char* merged = static_cast<unsigned char*>(std::malloc(n * 4));
            if (!merged) {
                log("Image: no memory to merge the alpha image");
                return false;
            }
            for (std::size_t i = 0; i < n; ++i) {
                merged[i * 4 + 0] = m_data[i * 3 + 0];
                merged[i * 4 + 1] = m_data[i * 3 + 1];
                merged[i * 4 + 2] = m_data[i * 3 + 2];
                merged[i * 4 + 3] = alpha[i * alphaBytes];
            }
            setOwnedPixels(merged, n * 4, PixelFormat::RGBA8888, m_width, m_height);
            return true;
        }
        case PixelFormat::RGBA4444: {
            if (!ensureOwnedPixels()) break;
            uint16_t* p = reinterpret_cast<uint16_t*>(m_data);
            for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<uint16_t>(p[i] | (alpha[i * alphaBytes] >> 4));
            return true;
        }
        default: break;
    }
    log("Image: no alpha merged into an image of format %d", static_cast<int>(m_renderFormat));
    return false;
}

}  // namespace e2d
