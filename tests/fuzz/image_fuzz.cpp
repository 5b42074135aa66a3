// The 2D image's parsers on arbitrary bytes: every decoder through detection (and the TGA
// fallback), the DDS path, alpha merging of two images cut from the input, and the 16-bit
// forms. The first byte picks the modes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/textures/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (android::setLogEcho(false), true);
    (void)quiet;
    if (size < 1) return 0;
    const uint8_t modes = data[0];
    ++data;
    --size;
    // Exactly sized heap copies, so any read past the end is seen.
    unsigned char* bytes = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(bytes, data, size);

    e2d::Image::setDeviceFormats((modes & 1) ? uint64_t(0x3F) << 54 : 0);
    e2d::Image* image = new e2d::Image();
    image->setFourChannel((modes & 2) != 0);
    image->setDither((modes & 4) != 0);
    bool ok = (modes & 8) ? image->initWithS3TCData(bytes, static_cast<ssize_t>(size))
                          : image->initWithImageData(bytes, static_cast<ssize_t>(size), true);
    if (ok && (modes & 16)) {
        // The second half of the input as an alpha image.
        std::size_t half = size / 2;
        unsigned char* alphaBytes = static_cast<unsigned char*>(std::malloc(size - half ? size - half : 1));
        if (size - half) std::memcpy(alphaBytes, data + half, size - half);
        e2d::Image* alpha = new e2d::Image();
        if (alpha->initWithImageData(alphaBytes, static_cast<ssize_t>(size - half), false)) image->mergeAlpha(alpha);
        image->setAlphaImage(alpha);
        alpha->release();
        std::free(alphaBytes);
    }
    if (ok && (modes & 32)) image->convert16bit();
    image->release();
    std::free(bytes);
    return 0;
}
