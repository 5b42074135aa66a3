// demo_sheet: writes the sample game's zsprite sheet (samples/demo/sheets/demo.zsprite), drawn
// here from a few rectangles, so the committed file can always be made again and checked.
//
//   demo_sheet <file.zsprite>
//
// The sheet (first format, "TNES") holds two run-length coded 32-bit TGA images:
//   image 0, 256 x 32: the glyphs of animations "num_0" ... "num_9", 16 x 24 each at
//            (16 x d, 0): seven-segment digits in white, 3 pixels thick, on transparent. An
//            art-font label draws every glyph from its sheet's first image, so they are there;
//   image 1, 256 x 64: the four frames of animation "hero", 64 x 64 each, 125 ms apart: a
//            gold border 8 pixels wide around a body of the frame's colour, with a white
//            eye square that moves one step right each frame.
// Every position is a multiple of 1/16 of its image, so the fractions the format stores are
// exact. The layout of each digit is kDigitSegments below; the sample's screenshot test
// draws the same shapes from this description.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "zsprite/ZspriteWriter.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

const int kHeroSize = 64, kHeroBorder = 8, kHeroFrames = 4, kHeroFrameMs = 125;
const Rgba kGold{250, 200, 40, 255};
const Rgba kHeroBodies[kHeroFrames] = {{220, 40, 40, 255}, {40, 190, 80, 255}, {60, 90, 230, 255}, {200, 60, 200, 255}};
const Rgba kWhite{255, 255, 255, 255};
const Rgba kClear{0, 0, 0, 0};

const int kDigitWidth = 16, kDigitHeight = 24, kSegment = 3;
// Segments a (top), b (top right), c (bottom right), d (bottom), e (bottom left), f (top
// left), g (middle) lit for 0-9, as bits a = 1 ... g = 64.
const int kDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

struct Image {
    int width, height;
    std::vector<Rgba> pixels;  // top row first
    Image(int w, int h, Rgba fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    void fill(int x0, int y0, int w, int h, Rgba c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) pixels[static_cast<size_t>(y) * width + x] = c;
    }
};

Image heroImage() {
    Image image(kHeroSize * kHeroFrames, kHeroSize, kClear);
    for (int i = 0; i < kHeroFrames; ++i) {
        const int x = i * kHeroSize;
        image.fill(x, 0, kHeroSize, kHeroSize, kGold);
        image.fill(x + kHeroBorder, kHeroBorder, kHeroSize - 2 * kHeroBorder, kHeroSize - 2 * kHeroBorder, kHeroBodies[i]);
        image.fill(x + 16 + 6 * i, 16, 8, 8, kWhite);
    }
    return image;
}

// The rectangle (x, y from the top, w, h) of segment s of a digit cell.
void segmentRect(int s, int* x, int* y, int* w, int* h) {
    const int W = kDigitWidth - 4, H = kDigitHeight - 4, X = 2, Y = 2, T = kSegment;
    const int rects[7][4] = {
        {X, Y, W, T},                      // a
        {X + W - T, Y, T, H / 2},          // b
        {X + W - T, Y + H / 2, T, H / 2},  // c
        {X, Y + H - T, W, T},              // d
        {X, Y + H / 2, T, H / 2},          // e
        {X, Y, T, H / 2},                  // f
        {X, Y + H / 2 - 1, W, T},          // g
    };
    *x = rects[s][0];
    *y = rects[s][1];
    *w = rects[s][2];
    *h = rects[s][3];
}

Image digitsImage() {
    Image image(256, 32, kClear);
    for (int d = 0; d < 10; ++d)
        for (int s = 0; s < 7; ++s) {
            if (!(kDigitSegments[d] & (1 << s))) continue;
            int x, y, w, h;
            segmentRect(s, &x, &y, &w, &h);
            image.fill(d * kDigitWidth + x, y, w, h, kWhite);
        }
    return image;
}

void put8(Bytes& b, uint8_t v) { b.push_back(v); }
void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

// A top-down 32-bit TGA, run-length coded row by row.
Bytes tgaRle(const Image& image) {
    Bytes b;
    put8(b, 0);   // no id
    put8(b, 0);   // no colour map
    put8(b, 10);  // run-length true colour
    for (int i = 0; i < 5; ++i) put8(b, 0);
    put16(b, 0);
    put16(b, 0);
    put16(b, static_cast<uint16_t>(image.width));
    put16(b, static_cast<uint16_t>(image.height));
    put8(b, 32);
    put8(b, 0x28);  // 8 alpha bits, top-down
    auto pixel = [&](const Rgba& c) {
        put8(b, c.b);
        put8(b, c.g);
        put8(b, c.r);
        put8(b, c.a);
    };
    for (int y = 0; y < image.height; ++y) {
        const Rgba* row = &image.pixels[static_cast<size_t>(y) * image.width];
        int x = 0;
        while (x < image.width) {
            int run = 1;
            while (x + run < image.width && run < 128 && row[x + run] == row[x]) ++run;
            if (run > 1) {
                put8(b, static_cast<uint8_t>(0x80 | (run - 1)));
                pixel(row[x]);
                x += run;
                continue;
            }
            int raw = 1;
            while (x + raw < image.width && raw < 128 && !(x + raw + 1 < image.width && row[x + raw] == row[x + raw + 1]))
                ++raw;
            put8(b, static_cast<uint8_t>(raw - 1));
            for (int i = 0; i < raw; ++i) pixel(row[x + i]);
            x += raw;
        }
    }
    return b;
}

// A frame of `width` x `height` at (x, y) of image number `image` (the picture `of`), shown `timeMs`.
zspritefile::Frame1 frame(const Image& of, uint16_t image, int x, int y, int width, int height, uint32_t timeMs) {
    zspritefile::Frame1 f;
    f.fx = static_cast<float>(x) / of.width;
    f.fy = static_cast<float>(y) / of.height;
    f.hasUntrimmed = true;
    f.untrimmedWidth = f.width = static_cast<int16_t>(width);
    f.untrimmedHeight = f.height = static_cast<int16_t>(height);
    f.timeMs = timeMs;
    f.image = image;
    return f;
}

Bytes sheet() {
    const Image digits = digitsImage(), hero = heroImage();
    zspritefile::Sheet1 sheet;
    sheet.images = {{tgaRle(digits), {}}, {tgaRle(hero), {}}};
    zspritefile::Animation1 walk;
    walk.name = "hero";
    walk.baseTimeMs = kHeroFrameMs;
    for (int i = 0; i < kHeroFrames; ++i) walk.frames.push_back(frame(hero, 1, i * kHeroSize, 0, kHeroSize, kHeroSize, kHeroFrameMs));
    sheet.animations.push_back(walk);
    for (int d = 0; d < 10; ++d) {
        zspritefile::Animation1 glyph;
        glyph.name = "num_" + std::to_string(d);
        glyph.frames.push_back(frame(digits, 0, d * kDigitWidth, 0, kDigitWidth, kDigitHeight, 100));
        sheet.animations.push_back(glyph);
    }
    return zspritefile::writeFormat1(sheet);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: demo_sheet <file.zsprite>\n");
        return 2;
    }
    const Bytes bytes = sheet();
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::fprintf(stderr, "demo_sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "demo_sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
