/*
 * Moves PNG files in and out of Image through libpng's simplified API, and flips bottom-up pixels
 * into Image's row order.
 */
#include "PngImage.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace testimg {

bool readPng(const std::string& path, Image& out) {
    png_image img;
    std::memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGBA;
    // `out` is replaced before the pixels are read, so a failure below leaves it changed, whereas
    // a failed header read leaves it untouched.
    out = Image(static_cast<int>(img.width), static_cast<int>(img.height));
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    return true;
}

bool writePng(const std::string& path, const Image& image) {
    png_image img;
    std::memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(image.width);
    img.height = static_cast<png_uint_32>(image.height);
    img.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows, so rgba must hold width * height * 4 bytes.
    return png_image_write_to_file(&img, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
}

Image fromBottomUp(const uint8_t* rgba, int width, int height) {
    Image out(width, height);
    const size_t row = static_cast<size_t>(width) * 4;
    // With height 3, output row 0 copies source row 2.
    for (int y = 0; y < height; ++y) std::memcpy(out.at(0, y), rgba + static_cast<size_t>(height - 1 - y) * row, row);
    return out;
}

}  // namespace testimg
