// The 2D image's parsers on arbitrary bytes: every decoder through detection (and the TGA
// fallback), the DDS path, alpha merging of two images cut from the input, and the 16-bit
// forms. The first byte picks the modes. No single allocation may pass what the input's
// bytes can stand for: the pixels of the largest picture a byte can code (an arithmetic-coded
// JPEG's 1024 blocks of 64 four-byte pixels) and the decoders' fixed needs; an allocation of
// what a chunk merely claims is far beyond that for a small input.
#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/textures/Image.h"

namespace {

const std::size_t kBytesPerInputByte = 1024 * 64 * 4;
// libastcenc's decoder for a block shape alone takes some 34 MB.
const std::size_t kFixedNeeds = std::size_t(48) << 20;

std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};

void onMalloc(const volatile void*, std::size_t size) {
    if (g_watching.load(std::memory_order_relaxed) && size > g_largest.load(std::memory_order_relaxed))
        g_largest.store(size, std::memory_order_relaxed);
}
void onFree(const volatile void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (android::setLogEcho(false), __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree), true);
    (void)quiet;
    if (size < 1) return 0;
    const uint8_t modes = data[0];
    ++data;
    --size;
    // Exactly sized heap copies, so any read past the end is seen.
    unsigned char* bytes = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(bytes, data, size);

    g_largest = 0;
    g_watching = true;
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
    g_watching = false;
    std::free(bytes);
    ZV_FUZZ_CHECK(g_largest.load() <= kBytesPerInputByte * size + kFixedNeeds);
    return 0;
}
