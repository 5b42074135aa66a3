#pragma once
// Writes zsprite sheet files for the sample's sheet tool, tests and fuzz seeds, from the byte
// layout of both formats (all values little-endian, records packed), and the small images they
// carry: 32-bit TGA pictures from a pixel function, and PKM headers over blank ETC1 blocks.
// Written from the file layout alone; it shares no code with the reader.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zspritefile {

using Bytes = std::vector<unsigned char>;

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A top-down 32-bit TGA of w x h whose pixel (x, y), y from the top, is `pixel(x, y)`.
Bytes tga(int width, int height, const std::function<Rgba(int x, int y)>& pixel);
// A plain TGA of one colour.
Bytes tgaFilled(int width, int height, Rgba colour);
// A PKM (ETC1) file of w x h (multiples of 4) with blank blocks.
Bytes pkm(int width, int height);

// ---- the first format ("TNES") ----

struct Frame1 {
    float fx = 0, fy = 0;  // fractions of the image's pixel width and height
    float offsetX = 0, offsetY = 0;
    bool rotated = false;
    bool hasUntrimmed = false;
    int16_t untrimmedWidth = 0, untrimmedHeight = 0;
    int16_t width = 0, height = 0;
    uint32_t timeMs = 100;
    uint16_t image = 0;
};

struct Animation1 {
    std::string name;
    std::string mirrorName;  // empty: no mirrored variant
    uint8_t mode = 0;
    uint32_t baseTimeMs = 100;
    int16_t sortX = 0, sortY = 0;
    std::vector<Frame1> frames;
};

struct Image1 {
    Bytes image;
    Bytes alpha;  // empty: no alpha image
};

struct Hit1 {
    std::string animation;
    uint32_t value = 0;
    uint8_t flag = 0;
    std::vector<std::array<float, 4>> rects;  // x, y, width, height
};

struct Sheet1 {
    bool premultiplied = false;  // header flag bit 1
    bool combinedAlpha = false;  // header flag bit 2
    bool hitFlag = true;         // header flag bit 0, set when there are hit records
    uint32_t hitGate = 1;        // the word at 137
    std::vector<Image1> images;
    std::vector<Animation1> animations;
    std::vector<Hit1> hits;
};

// Where the writer put things, for tests that spoil one field.
struct Layout1 {
    uint32_t imageTable = 0, animationTable = 0, frameBase = 0, hitTable = 0, imageDataBase = 0;
    std::vector<uint32_t> animationRecords;  // absolute offset of each animation record
    std::vector<uint32_t> firstFrames;       // absolute offset of each animation's first frame
    std::vector<uint32_t> imageEntries;      // absolute offset of each image-table entry
};

Bytes writeFormat1(const Sheet1& sheet, Layout1* layout = nullptr);

// ---- the second format ("GILC") ----

struct Frame2 {
    uint16_t x = 0, y = 0, width = 0, height = 0;
    std::array<int16_t, 4> insets{{0, 0, 0, 0}};
    std::string name;
    bool rotated = false;
};

struct Sheet2 {
    Bytes image;
    Bytes alpha;  // empty: none
    std::vector<Frame2> frames;
};

Bytes writeFormat2(const Sheet2& sheet);

// Little-endian field writes into an existing file (for spoiling one field).
void put16(Bytes& b, std::size_t at, uint16_t v);
void put32(Bytes& b, std::size_t at, uint32_t v);

}  // namespace zspritefile
