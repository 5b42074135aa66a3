/*
 * Writes RGBA pixels as a PNG through libpng, and captures the current screen for it. A capture
 * takes its size from the screen manager, reads the pixels from the graphics device, may enlarge
 * them, and hands them to the same writer that callers with their own pixels use. Rows stay bottom
 * first until the writer turns them over.
 */
#include "player/Screenshot.h"

#include <cstdio>

#include <png.h>

#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/player/ScreenManager.h"

namespace {

// libpng reports its errors by jumping back to the setjmp below, so this function holds nothing
// with a destructor (the caller owns the row) and, after a jump, returns without reading a local.
bool writePngRows(png_structp png, png_infop info, std::FILE* file, int width, int height, const uint8_t* rgbaBottomUp,
                  uint8_t* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Counting down turns the picture over: the last row in memory is the top one. For 2 by 2
    // pixels, y = 1 starts at byte 8 and is written first.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* src = rgbaBottomUp + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = src[x * 4 + 0];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool writeScreenshotPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp,
                        std::string* error) {
    // The row loop reads width * height * 4 bytes with no further check, so a short buffer must
    // stop here, before the file is created or truncated.
    if (width < 1 || height < 1 ||
        rgbaBottomUp.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        *error = "no pixels to write";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot create " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(static_cast<std::size_t>(width) * 3);
    const bool ok = png && info && writePngRows(png, info, file, width, height, rgbaBottomUp.data(), row.data());
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Buffered bytes may reach the disk only in fclose, so a full disk can show up here first;
    // that failure counts too, and the partial file is removed.
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) {
        std::remove(path.c_str());
        *error = "cannot write the PNG " + path;
        return false;
    }
    return true;
}

bool captureFrameScreenshot(const std::string& path, int superSize, std::string* error) {
    const int width = rt::GetScreenManager().GetWidth(), height = rt::GetScreenManager().GetHeight();
    if (width < 1 || height < 1) {
        *error = "there is no screen yet";
        return false;
    }
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    if (!rt::GetGfxDevice().ReadPixels(0, 0, width, height, pixels.data())) {
        *error = "the graphics device gives no pixels";
        return false;
    }
    const int n = superSize < 1 ? 1 : (superSize > kMaxSuperSize ? kMaxSuperSize : superSize);
    if (n == 1) return writeScreenshotPng(path, width, height, pixels, error);
    const std::size_t w = static_cast<std::size_t>(width) * n, h = static_cast<std::size_t>(height) * n;
    std::vector<uint8_t> scaled(w * h * 4);
    // Repeats each pixel as an n by n block, without smoothing. With width 100 and n = 2, x = 5
    // and y = 3 read column 2 of row 1, pixel 102.
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                scaled[(y * w + x) * 4 + c] = pixels[((y / n) * static_cast<std::size_t>(width) + x / n) * 4 + c];
    return writeScreenshotPng(path, static_cast<int>(w), static_cast<int>(h), scaled, error);
}
