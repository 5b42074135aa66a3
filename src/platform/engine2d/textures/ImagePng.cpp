// PNG through libpng, read from memory. Palette and low-bit grey are expanded to 8 bits,
// a transparency chunk becomes an alpha channel and 16-bit samples are cut to 8 bits, so
// the pixels come out as I8, AI88, RGB888 or RGBA8888.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/textures/Image.h"

namespace e2d {

namespace {

// Deflate packs at most about 1032 bytes into one; a header that asks for more rows than
// that from the bytes present cannot be a whole file, and is refused before allocating.
const uint64_t kMaxDeflateRatio = 1032;

struct PngSource {
    const unsigned char* data;
    std::size_t size;
    std::size_t offset;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset) png_error(png, "the PNG data ends early");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

void onError(png_structp png, png_const_charp message) {
    log("Image: PNG error: %s", message ? message : "");
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

struct PngResult {
    unsigned char* pixels = nullptr;
    std::size_t length = 0;
    PixelFormat format = PixelFormat::NONE;
    int width = 0;
    int height = 0;
};

// Plain C control flow only between setjmp and longjmp: nothing here has a destructor.
bool decodePng(const unsigned char* data, std::size_t size, PngResult* result) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source = {data, size, 0};
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(pixels);
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readFromMemory);
    // The pixels need no ancillary chunk but the transparency one. libpng would read the
    // others (text, profiles, palettes of suggestions ...) whole, allocating the length a chunk
    // claims before it reads a byte of it; passed over, a chunk is skipped through a small
    // buffer instead, and a claim the file does not hold ends the decode when its bytes run out.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    int colorType = png_get_color_type(png, info);
    int channels = png_get_channels(png, info);
    // The filtered rows as stored: one filter byte per row plus the packed samples.
    uint64_t storedRowBytes = (static_cast<uint64_t>(width) * channels * bitDepth + 7) / 8 + 1;
    uint64_t storedBytes = storedRowBytes * height;
    if (width == 0 || height == 0 || width > 0x7FFFFFFF / 4 || storedBytes / kMaxDeflateRatio > size) {
        log("Image: the PNG's %ux%u pixels cannot be in its %zu bytes", static_cast<unsigned>(width),
            static_cast<unsigned>(height), size);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    int outChannels = png_get_channels(png, info);
    PixelFormat format;
    switch (outChannels) {
        case 1: format = PixelFormat::I8; break;
        case 2: format = PixelFormat::AI88; break;
        case 3: format = PixelFormat::RGB888; break;
        case 4: format = PixelFormat::RGBA8888; break;
        default: png_error(png, "unexpected channel count"); return false;
    }
    std::size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != static_cast<std::size_t>(width) * outChannels) png_error(png, "unexpected row size");
    uint64_t total = static_cast<uint64_t>(rowBytes) * height;
    if (total > 0x7FFFFFFF) png_error(png, "the image is too large");
    pixels = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(total)));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!pixels || !rows) png_error(png, "no memory for the pixels");
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + static_cast<std::size_t>(y) * rowBytes;
    // Every row is in once this returns; what follows the image data is not needed.
    png_read_image(png, rows);

    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    result->pixels = pixels;
    result->length = static_cast<std::size_t>(total);
    result->format = format;
    result->width = static_cast<int>(width);
    result->height = static_cast<int>(height);
    return true;
}

}  // namespace

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen) {
    if (!isPng(data, dataLen)) return false;
    PngResult result;
    if (!decodePng(data, static_cast<std::size_t>(dataLen), &result)) return false;
    setOwnedPixels(result.pixels, result.length, result.format, result.width, result.height);
    m_hasPremultipliedAlpha = false;
    m_fileType = Format::PNG;
    return true;
}

}  // namespace e2d
