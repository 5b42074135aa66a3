#pragma once
// RGBA8 images for pixel tests: PNG read and write (libpng), rows top first.
#include <cstdint>
#include <string>
#include <vector>

namespace testimg {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, top row first

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Any PNG libpng reads (grey, palette, 16-bit) comes back as RGBA8; false when unreadable.
bool readPng(const std::string& path, Image& out);
bool writePng(const std::string& path, const Image& image);

// An image from pixels read back bottom row first (as graphics devices give them).
Image fromBottomUp(const uint8_t* rgba, int width, int height);

}  // namespace testimg
