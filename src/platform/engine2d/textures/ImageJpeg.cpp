// JPEG through libjpeg, read from memory: RGB888, or RGBA8888 with alpha 255 when the image
// is in four-channel mode (the texture decoder's choice when an alpha image is merged in).
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/textures/Image.h"

namespace e2d {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    bool endedEarly;
};

void onError(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    log("Image: JPEG error: %s", text);
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level) {
    // A file cut short is patched by the library with a fake end; it does not hold the image
    // its header claims, so the decode fails afterwards.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<ErrorManager*>(cinfo->err)->endedEarly = true;
}

// Every 8x8 block of the first component costs at least one bit of Huffman code; an
// arithmetic-coded one can cost far less, so those get a looser bound.
bool fitsInBytes(const jpeg_decompress_struct& cinfo, std::size_t size) {
    uint64_t blocks = ((static_cast<uint64_t>(cinfo.image_width) + 7) / 8) * ((static_cast<uint64_t>(cinfo.image_height) + 7) / 8);
    uint64_t perByte = cinfo.arith_code ? 1024 : 8;
    return blocks <= static_cast<uint64_t>(size) * perByte;
}

struct JpegResult {
    unsigned char* pixels = nullptr;
    std::size_t length = 0;
    int width = 0;
    int height = 0;
};

// Plain C control flow only between setjmp and longjmp: nothing here has a destructor.
bool decodeJpeg(const unsigned char* data, std::size_t size, bool fourChannel, JpegResult* result) {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    errors.endedEarly = false;
    unsigned char* volatile pixels = nullptr;
    unsigned char* volatile row = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        std::free(row);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) ERREXIT(&cinfo, JERR_NO_IMAGE);
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || !fitsInBytes(cinfo, size)) {
        log("Image: the JPEG's %ux%u pixels cannot be in its %zu bytes", static_cast<unsigned>(cinfo.image_width),
            static_cast<unsigned>(cinfo.image_height), size);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const int channels = fourChannel ? 4 : 3;
#ifdef JCS_EXTENSIONS
    cinfo.out_color_space = fourChannel ? JCS_EXT_RGBA : JCS_RGB;
    const bool expand = false;
#else
    cinfo.out_color_space = JCS_RGB;
    const bool expand = fourChannel;
#endif
    jpeg_start_decompress(&cinfo);
    uint64_t total = static_cast<uint64_t>(cinfo.output_width) * cinfo.output_height * channels;
    if (total > 0x7FFFFFFF) ERREXIT(&cinfo, JERR_WIDTH_OVERFLOW);
    std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * channels;
    pixels = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(total)));
    if (expand) row = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(cinfo.output_width) * 3));
    if (!pixels || (expand && !row)) ERREXIT1(&cinfo, JERR_OUT_OF_MEMORY, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* out = pixels + static_cast<std::size_t>(cinfo.output_scanline) * stride;
        JSAMPROW target = expand ? row : out;
        jpeg_read_scanlines(&cinfo, &target, 1);
        if (expand) {
            for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
                out[x * 4 + 0] = row[x * 3 + 0];
                out[x * 4 + 1] = row[x * 3 + 1];
                out[x * 4 + 2] = row[x * 3 + 2];
                out[x * 4 + 3] = 255;
            }
        }
        if (errors.endedEarly) break;
    }
    if (errors.endedEarly) {
        log("Image: the JPEG data ends before its last row");
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        std::free(row);
        return false;
    }
    result->width = static_cast<int>(cinfo.output_width);
    result->height = static_cast<int>(cinfo.output_height);
    // Rows are complete; what follows them (the end marker) is not needed.
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    result->pixels = pixels;
    result->length = static_cast<std::size_t>(total);
    return true;
}

}  // namespace

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen) {
    if (!isJpg(data, dataLen)) return false;
    JpegResult result;
    if (!decodeJpeg(data, static_cast<std::size_t>(dataLen), m_fourChannel, &result)) return false;
    setOwnedPixels(result.pixels, result.length, m_fourChannel ? PixelFormat::RGBA8888 : PixelFormat::RGB888,
                   result.width, result.height);
    m_hasPremultipliedAlpha = false;
    m_fileType = Format::JPG;
    return true;
}

}  // namespace e2d
