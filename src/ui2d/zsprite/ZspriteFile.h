#pragma once
// The zsprite sheet file read into plain records, checked whole before anything is taken from
// it. Sheets come from downloaded packages, so every table, record, image range and name is
// checked against the file's length (in 64-bit sums of 32-bit values, which cannot wrap)
// before it is read: a name must end inside its field (a frame name of the second format
// inside the file, starting inside the name table), a table must end inside the file (a range
// of no length reads nothing and is inside any file). Any failed check refuses the whole sheet.
//
// First format ("TNES"): a header at fixed offsets pointing at an image table, a table of
// animation records with their frame records, and optional hit-rectangle records. Second
// format ("GILC"): a 32-byte header, a frame table, one image with an optional alpha image,
// and a table of frame names. All values little-endian.
//
// Pure functions on bytes; any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zsprite {

const uint32_t kMagicFormat1 = 0x53454E54;  // "TNES"
const uint32_t kMagicFormat2 = 0x434C4947;  // "GILC"

enum HeaderFlags : uint8_t { kFlagHitRects = 1, kFlagPremultiplied = 2, kFlagCombinedAlpha = 4 };

// A range of the file's bytes.
struct ByteRange {
    uint64_t offset = 0;
    uint64_t size = 0;
};

struct ImageEntry {
    ByteRange image;
    bool hasAlpha = false;
    ByteRange alpha;  // only with hasAlpha
};

struct FrameRecord {
    float fx = 0, fy = 0;  // place in the image as fractions of its pixel size
    float offsetX = 0, offsetY = 0;
    uint8_t flags = 0;  // bit 0 rotated, bit 1 untrimmed size present
    int16_t untrimmedWidth = 0, untrimmedHeight = 0;
    int16_t width = 0, height = 0;
    uint32_t timeMs = 0;
    uint16_t imageIndex = 0;
};

struct AnimationRecord {
    std::string name;
    bool hasMirror = false;
    std::string mirrorName;
    uint8_t mode = 0;
    uint32_t baseTimeMs = 0;
    int16_t sortX = 0, sortY = 0;
    std::vector<FrameRecord> frames;
};

struct HitRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct HitRecord {
    std::string animation;
    uint32_t value = 0;
    uint8_t flag = 0;
    std::vector<HitRect> rects;
};

struct Format2Frame {
    uint16_t x = 0, y = 0, width = 0, height = 0;
    int16_t insets[4] = {0, 0, 0, 0};
    std::string name;
    uint8_t flags = 0;  // bit 0 rotated
};

struct Sheet {
    int format = 0;  // 1 or 2
    uint8_t flags = 0;
    // Format 1: one entry per image. Format 2: one entry, the image and its alpha image.
    std::vector<ImageEntry> images;
    std::vector<AnimationRecord> animations;
    std::vector<HitRecord> hits;  // read only with flag bit 0 and non-zero count and gate
    std::vector<Format2Frame> frames;
};

enum class ParseStatus { Ok, BadMagic, Malformed };

// Reads the whole sheet. On BadMagic or Malformed `*out` is left partly filled and must not
// be used; `*error` says what was wrong (for the log).
ParseStatus parseSheet(const unsigned char* data, std::size_t size, Sheet* out, std::string* error);

// The first four bytes as the little-endian magic; 0 for a file shorter than that.
uint32_t magicOf(const unsigned char* data, std::size_t size);

}  // namespace zsprite
