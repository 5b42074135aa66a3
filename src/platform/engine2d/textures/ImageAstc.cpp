// ASTC files: a 16-byte header (magic, block width, height and depth, then 24-bit little-
// endian image width, height and depth) and 16-byte blocks. Square 2D blocks of the sizes
// the runtime names (4x4 to 12x12) stay compressed when the graphics device takes them;
// everything else (other block shapes such as 6x5 or 10x8, or a device without ASTC) is
// decoded on the processor through libastcenc into RGBA8888.
// The shared library exports a C interface; the header declares it so only when told.
#ifndef ASTCENC_DYNAMIC_LIBRARY
#define ASTCENC_DYNAMIC_LIBRARY 1
#endif
#include <astcenc.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/textures/Image.h"

namespace e2d {

namespace {

const std::size_t kHeaderSize = 16;

uint32_t read24(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

int runtimeFormatForBlock(int block) {
    switch (block) {
        case 4: return runtimeformat::kASTC_4x4;
        case 5: return runtimeformat::kASTC_5x5;
        case 6: return runtimeformat::kASTC_6x6;
        case 8: return runtimeformat::kASTC_8x8;
        case 10: return runtimeformat::kASTC_10x10;
        case 12: return runtimeformat::kASTC_12x12;
        default: return 0;
    }
}

// Decoder contexts are costly to set up, so they are kept per block shape and reused. A
// context decodes one image at a time: a thread takes one out of the pool and puts it back.
// Each holds tables of some 34 MB whatever its shape, and files of a few bytes can name any of
// the two dozen shapes: the pool keeps the few used last, not one of every shape ever seen.
class ContextPool {
public:
    ~ContextPool() {
        for (Entry& e : m_entries) astcenc_context_free(e.context);
    }

    astcenc_context* take(unsigned bx, unsigned by, unsigned bz) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                Entry& e = m_entries[i];
                if (e.bx == bx && e.by == by && e.bz == bz) {
                    astcenc_context* context = e.context;
                    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
                    return context;
                }
            }
        }
        astcenc_config config;
        astcenc_error status = astcenc_config_init(ASTCENC_PRF_LDR, bx, by, bz, ASTCENC_PRE_FASTEST,
                                                   ASTCENC_FLG_DECOMPRESS_ONLY, &config);
        if (status != ASTCENC_SUCCESS) {
            log("Image: ASTC block %ux%ux%u refused: %s", bx, by, bz, astcenc_get_error_string(status));
            return nullptr;
        }
        astcenc_context* context = nullptr;
        status = astcenc_context_alloc(&config, 1, &context);
        if (status != ASTCENC_SUCCESS) {
            log("Image: no ASTC decoder: %s", astcenc_get_error_string(status));
            return nullptr;
        }
        return context;
    }

    void give(unsigned bx, unsigned by, unsigned bz, astcenc_context* context) {
        astcenc_context* dropped = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_entries.size() >= kKept) {
                dropped = m_entries.front().context;
                m_entries.erase(m_entries.begin());
            }
            m_entries.push_back(Entry{bx, by, bz, context});
        }
        if (dropped) astcenc_context_free(dropped);
    }

    static constexpr std::size_t kKept = 4;

private:
    struct Entry {
        unsigned bx, by, bz;
        astcenc_context* context;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

ContextPool& contextPool() {
    static ContextPool pool;
    return pool;
}

}  // namespace

bool Image::initWithASTCData(const unsigned char* data, ssize_t dataLen) {
    if (!isAstc(data, dataLen)) {
        log("Image: not an ASTC file");
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(dataLen);
    unsigned bx = data[4], by = data[5], bz = data[6];
    uint32_t width = read24(data + 7), height = read24(data + 10), depth = read24(data + 13);
    if (bx == 0 || by == 0 || bz == 0 || width == 0 || height == 0) {
        log("Image: ASTC header with a bad size (block %ux%ux%u, image %ux%u)", bx, by, bz, width, height);
        return false;
    }
    if (depth > 1) {
        log("Image: ASTC volumes (depth %u) are not supported", depth);
        return false;
    }
    uint64_t blocks = ((static_cast<uint64_t>(width) + bx - 1) / bx) * ((static_cast<uint64_t>(height) + by - 1) / by);
    uint64_t needed = blocks * 16;
    if (needed > size - kHeaderSize) {
        log("Image: ASTC file of %ux%u in %ux%u blocks needs %llu bytes, has %zu", width, height, bx, by,
            static_cast<unsigned long long>(needed), size - kHeaderSize);
        return false;
    }

    int runtimeFormat = (bx == by && bz == 1) ? runtimeFormatForBlock(static_cast<int>(bx)) : 0;
    if (runtimeFormat != 0 && isRuntimeFormatSupported(runtimeFormat)) {
        MipmapInfo level;
        level.address = const_cast<unsigned char*>(data + kHeaderSize);
        level.len = static_cast<int>(needed);
        setSourceLevels(&level, 1, PixelFormat::AUTO, static_cast<int>(width), static_cast<int>(height));
        m_runtimeFormat = runtimeFormat;
        m_fileType = Format::ASTC;
        return true;
    }

    uint64_t total = static_cast<uint64_t>(width) * height * 4;
    if (total > 0x7FFFFFFF) {
        log("Image: ASTC image of %ux%u is too large to decode", width, height);
        return false;
    }
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(total)));
    if (!pixels) {
        log("Image: no memory for an ASTC image of %ux%u", width, height);
        return false;
    }
    astcenc_context* context = contextPool().take(bx, by, bz);
    if (!context) {
        std::free(pixels);
        return false;
    }
    void* slices[1] = {pixels};
    astcenc_image image;
    image.dim_x = width;
    image.dim_y = height;
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_U8;
    image.data = slices;
    const astcenc_swizzle swizzle = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    astcenc_error status =
        astcenc_decompress_image(context, data + kHeaderSize, static_cast<std::size_t>(needed), &image, &swizzle, 0);
    astcenc_decompress_reset(context);
    contextPool().give(bx, by, bz, context);
    if (status != ASTCENC_SUCCESS) {
        log("Image: ASTC decoding failed: %s", astcenc_get_error_string(status));
        std::free(pixels);
        return false;
    }
    setOwnedPixels(pixels, static_cast<std::size_t>(total), PixelFormat::RGBA8888, static_cast<int>(width),
                   static_cast<int>(height));
    m_runtimeFormat = 0;
    m_fileType = Format::ASTC;
    return true;
}

}  // namespace e2d
