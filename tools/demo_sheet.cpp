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
#include <cstring>
#include <string>
#include <vector>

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
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}
void putFloat(Bytes& b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(b, v);
}
void set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}
void set16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<unsigned char>(v & 0xFF);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
void putText(Bytes& b, const std::string& text, size_t field) {
    for (size_t i = 0; i < field; ++i) b.push_back(i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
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

struct Frame {
    int x, y, w, h;  // pixels in its image
    int image;
    int timeMs;
};
struct Animation {
    std::string name;
    int baseMs;
    std::vector<Frame> frames;
};

Bytes sheet() {
    const Image images[2] = {digitsImage(), heroImage()};
    std::vector<Animation> animations;
    Animation hero{"hero", kHeroFrameMs, {}};
    for (int i = 0; i < kHeroFrames; ++i) hero.frames.push_back({i * kHeroSize, 0, kHeroSize, kHeroSize, 1, kHeroFrameMs});
    animations.push_back(hero);
    for (int d = 0; d < 10; ++d)
        animations.push_back({"num_" + std::to_string(d), 100, {{d * kDigitWidth, 0, kDigitWidth, kDigitHeight, 0, 100}}});

    const uint32_t kHeader = 144, kImageEntry = 19, kAnimationRecord = 164, kFrameRecord = 47;
    const uint32_t imageTable = kHeader;
    const uint32_t animationTable = imageTable + 2 * kImageEntry;
    const uint32_t frameBase = animationTable + static_cast<uint32_t>(animations.size()) * kAnimationRecord;
    uint32_t frameCount = 0;
    for (const Animation& a : animations) frameCount += static_cast<uint32_t>(a.frames.size());
    const uint32_t imageBase = frameBase + frameCount * kFrameRecord;

    Bytes b(kHeader, 0);
    std::memcpy(b.data(), "TNES", 4);
    b[72] = 0;  // no hit rectangles, straight alpha
    set16(b, 73, static_cast<uint16_t>(animations.size()));
    set16(b, 79, 2);
    set32(b, 81, animationTable);
    set32(b, 89, frameBase);
    set32(b, 113, imageTable);
    set32(b, 121, imageBase);

    const Bytes data[2] = {tgaRle(images[0]), tgaRle(images[1])};
    uint32_t offset = 0;
    for (const Bytes& d : data) {
        put16(b, 0);
        put8(b, 0);  // no alpha image
        put32(b, offset);
        put32(b, static_cast<uint32_t>(d.size()));
        put32(b, 0);
        put32(b, 0);
        offset += static_cast<uint32_t>(d.size());
    }

    uint32_t firstFrame = 0;
    for (const Animation& a : animations) {
        putText(b, a.name, 64);
        put8(b, 0);          // no mirrored variant
        putText(b, "", 65);
        put8(b, 0);          // loop
        put32(b, static_cast<uint32_t>(a.baseMs));
        for (int i = 0; i < 16; ++i) put8(b, 0);
        put16(b, 0);         // sort point
        put16(b, 0);
        put8(b, static_cast<uint8_t>(a.frames.size()));
        put32(b, firstFrame * kFrameRecord);
        put32(b, 0);  // the record's last four bytes are not read
        firstFrame += static_cast<uint32_t>(a.frames.size());
    }
    for (const Animation& a : animations)
        for (const Frame& f : a.frames) {
            const Image& image = images[f.image];
            putFloat(b, static_cast<float>(f.x) / image.width);
            putFloat(b, static_cast<float>(f.y) / image.height);
            for (int i = 0; i < 8; ++i) put8(b, 0);
            putFloat(b, 0.0f);  // offsets
            putFloat(b, 0.0f);
            put8(b, 2);  // untrimmed size present, not rotated
            put16(b, static_cast<uint16_t>(f.w));
            put16(b, static_cast<uint16_t>(f.h));
            put32(b, 0);
            put16(b, static_cast<uint16_t>(f.w));
            put16(b, static_cast<uint16_t>(f.h));
            put32(b, 0);
            put32(b, static_cast<uint32_t>(f.timeMs));
            put16(b, static_cast<uint16_t>(f.image));
        }
    for (const Bytes& d : data) b.insert(b.end(), d.begin(), d.end());
    return b;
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
