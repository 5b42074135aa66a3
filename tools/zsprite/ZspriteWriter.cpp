/*
 * Serialises sprite sheet descriptions and small test images into byte vectors, mostly by
 * appending so that a field's place follows from what was written before it. The first format is
 * built in two passes: space for the header, image entries and animation records is reserved,
 * frames, hits and image data are appended, and the reserved bytes are then overwritten with the
 * offsets that became known. The second format needs one pass, because its header holds only
 * counts and sizes. Bytes are assembled by shifting, so the output doesn't depend on the host's
 * byte order.
 */
#include "zsprite/ZspriteWriter.h"

#include <cstring>

#include "ui2d/zsprite/ZspriteFile.h"

namespace zspritefile {

namespace {

void append16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

void append32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

// Copies the float's bit pattern through memcpy, which avoids an aliasing violation, then lets
// append32 fix the byte order.
void appendFloat(Bytes& b, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    append32(b, bits);
}

// `text` zero-filled to `field` bytes (cut to leave room for the terminating zero).
void appendName(Bytes& b, const std::string& text, std::size_t field) {
    // With a 64-byte field, a 10-character text gets 54 zeros, while a 64-character one is cut to
    // 63 plus one zero. `field` must be at least 1, or `field - 1` wraps.
    std::size_t n = text.size() < field ? text.size() : field - 1;
    b.insert(b.end(), text.begin(), text.begin() + static_cast<long>(n));
    b.insert(b.end(), field - n, 0);
}

// Takes an absolute size, not a count to add, and never shortens the buffer.
void pad(Bytes& b, std::size_t to) {
    if (b.size() < to) b.resize(to, 0xEE);  // bytes nobody reads carry a visible filler
}

}  // namespace

// Overwrites in place without growing the buffer, so the caller must ensure that `at + 1` is a
// valid index; put32 likewise needs `at + 3`.
void put16(Bytes& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<unsigned char>(v & 0xFF);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

void put32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

Bytes tga(int width, int height, const std::function<Rgba(int, int)>& pixel) {
    // These 12 bytes plus the two sizes, depth and descriptor form the 18-byte TGA header; the 2
    // selects uncompressed true colour.
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    append16(b, static_cast<uint16_t>(width));
    append16(b, static_cast<uint16_t>(height));
    b.push_back(32);
    b.push_back(0x28);  // top-left origin, 8 alpha bits
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba p = pixel(x, y);
            // TGA stores 32-bit pixels as blue, green, red, alpha.
            b.insert(b.end(), {p.b, p.g, p.r, p.a});
        }
    return b;
}

Bytes tgaFilled(int width, int height, Rgba colour) {
    return tga(width, height, [colour](int, int) { return colour; });
}

Bytes pkm(int width, int height) {
    Bytes b = {'P', 'K', 'M', ' ', '1', '0', 0, 0};
    // PKM sizes are big-endian, unlike everything else written here.
    auto be16 = [&b](int v) {
        b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
        b.push_back(static_cast<unsigned char>(v & 0xFF));
    };
    // The first pair is the size rounded up to whole blocks, the second the real size; they match
    // because both dimensions are multiples of 4.
    be16(width);
    be16(height);
    be16(width);
    be16(height);
    // Each 4x4 block takes 8 bytes, so an 8x4 image adds 16 bytes after the 16-byte header.
    b.resize(b.size() + static_cast<std::size_t>(width / 4) * (height / 4) * 8, 0);
    return b;
}

// Positions are collected in `layout` while the tables grow, and handed to the caller only if
// `layoutOut` is non-null. Later steps index the reserved entries through those positions, so
// sections must be laid down in this order.
Bytes writeFormat1(const Sheet1& sheet, Layout1* layoutOut) {
    Layout1 layout;
    Bytes b;
    const uint32_t header = 144;
    b.resize(header, 0xEE);
    put32(b, 0, zsprite::kMagicFormat1);

    layout.imageTable = header;
    for (std::size_t i = 0; i < sheet.images.size(); ++i) {
        layout.imageEntries.push_back(static_cast<uint32_t>(b.size()));
        b.resize(b.size() + 19, 0);  // filled once the data offsets are known
    }
    layout.animationTable = static_cast<uint32_t>(b.size());
    // Records are a fixed 164 bytes and must precede the frames, whose offsets they hold; they
    // stay zero until the loop near the end.
    b.resize(b.size() + 164 * sheet.animations.size(), 0);
    layout.frameBase = static_cast<uint32_t>(b.size());
    std::vector<uint32_t> frameOffsets;  // from the frame base
    for (const Animation1& a : sheet.animations) {
        // Two forms are kept: the file stores offsets from the frame base, the layout absolute
        // ones. If the first animation has two frames, the second one's stored offset is 94.
        frameOffsets.push_back(static_cast<uint32_t>(b.size()) - layout.frameBase);
        layout.firstFrames.push_back(static_cast<uint32_t>(b.size()));
        for (const Frame1& f : a.frames) {
            const std::size_t start = b.size();
            appendFloat(b, f.fx);
            appendFloat(b, f.fy);
            b.insert(b.end(), 8, 0xEE);
            appendFloat(b, f.offsetX);
            appendFloat(b, f.offsetY);
            // Bit 0 marks rotation and bit 1 an untrimmed size, so a frame with both gets 3.
            b.push_back(static_cast<unsigned char>((f.rotated ? 1 : 0) | (f.hasUntrimmed ? 2 : 0)));
            append16(b, static_cast<uint16_t>(f.untrimmedWidth));
            append16(b, static_cast<uint16_t>(f.untrimmedHeight));
            b.insert(b.end(), 4, 0xEE);
            append16(b, static_cast<uint16_t>(f.width));
            append16(b, static_cast<uint16_t>(f.height));
            b.insert(b.end(), 4, 0xEE);
            append32(b, f.timeMs);
            append16(b, f.image);
            // The fields above add up to 47 bytes, the fixed record length, so this acts only if
            // that sum changes.
            if (b.size() - start != 47) b.resize(start + 47);
        }
    }
    layout.hitTable = static_cast<uint32_t>(b.size());
    // Hit records vary in length: 73 bytes plus 16 per rectangle, so two rectangles give 105. The
    // rectangle count must therefore come before the rectangles.
    for (const Hit1& h : sheet.hits) {
        appendName(b, h.animation, 64);
        append32(b, static_cast<uint32_t>(h.rects.size()));
        append32(b, h.value);
        b.push_back(h.flag);
        for (const auto& r : h.rects)
            for (float v : r) appendFloat(b, v);
    }
    layout.imageDataBase = static_cast<uint32_t>(b.size());
    for (std::size_t i = 0; i < sheet.images.size(); ++i) {
        const Image1& img = sheet.images[i];
        // Image and alpha offsets count from the image data base, so the first image has offset 0.
        const uint32_t imageOffset = static_cast<uint32_t>(b.size()) - layout.imageDataBase;
        b.insert(b.end(), img.image.begin(), img.image.end());
        const uint32_t alphaOffset = static_cast<uint32_t>(b.size()) - layout.imageDataBase;
        b.insert(b.end(), img.alpha.begin(), img.alpha.end());
        const std::size_t e = layout.imageEntries[i];
        b[e] = 0xEE;
        b[e + 1] = 0xEE;
        b[e + 2] = img.alpha.empty() ? 0 : 1;
        put32(b, e + 3, imageOffset);
        put32(b, e + 7, static_cast<uint32_t>(img.image.size()));
        // Without alpha, offset and size are both zero and the flag at `e + 2` is clear.
        put32(b, e + 11, img.alpha.empty() ? 0 : alphaOffset);
        put32(b, e + 15, static_cast<uint32_t>(img.alpha.size()));
    }

    for (std::size_t k = 0; k < sheet.animations.size(); ++k) {
        const Animation1& a = sheet.animations[k];
        // Builds the record separately so appends can set its field positions; the fields must
        // total exactly 164 bytes to match the slot copied into below.
        Bytes rec;
        appendName(rec, a.name, 64);
        rec.push_back(a.mirrorName.empty() ? 0 : 1);
        appendName(rec, a.mirrorName, 65);
        rec.push_back(a.mode);
        append32(rec, a.baseTimeMs);
        rec.insert(rec.end(), 16, 0xEE);
        append16(rec, static_cast<uint16_t>(a.sortX));
        append16(rec, static_cast<uint16_t>(a.sortY));
        // The count has one byte, so a record can express at most 255 frames.
        rec.push_back(static_cast<unsigned char>(a.frames.size()));
        append32(rec, frameOffsets[k]);
        rec.insert(rec.end(), 4, 0xEE);
        const std::size_t at = layout.animationTable + 164 * k;
        layout.animationRecords.push_back(static_cast<uint32_t>(at));
        std::memcpy(&b[at], rec.data(), 164);
    }

    // Clearing `hitFlag` drops only bit 0; the hit table, its count and its offset are still
    // written.
    const bool hits = !sheet.hits.empty() && sheet.hitFlag;
    b[72] = static_cast<unsigned char>((hits ? 1 : 0) | (sheet.premultiplied ? 2 : 0) | (sheet.combinedAlpha ? 4 : 0));
    put16(b, 73, static_cast<uint16_t>(sheet.animations.size()));
    put16(b, 79, static_cast<uint16_t>(sheet.images.size()));
    // Table positions in the header are absolute, unlike the offsets inside the records. Gaps
    // between these fields keep the 0xEE filler.
    put32(b, 81, layout.animationTable);
    put32(b, 89, layout.frameBase);
    put32(b, 113, layout.imageTable);
    put32(b, 121, layout.imageDataBase);
    put32(b, 129, static_cast<uint32_t>(sheet.hits.size()));
    put32(b, 133, layout.hitTable);
    put32(b, 137, sheet.hitGate);
    if (layoutOut) *layoutOut = layout;
    return b;
}

Bytes writeFormat2(const Sheet2& sheet) {
    Bytes b;
    append32(b, zsprite::kMagicFormat2);
    // The pads fix the header positions: frame count at 8, image size at 20, alpha size at 24,
    // first frame record at 32.
    pad(b, 8);
    append32(b, static_cast<uint32_t>(sheet.frames.size()));
    pad(b, 20);
    append32(b, static_cast<uint32_t>(sheet.image.size()));
    append32(b, static_cast<uint32_t>(sheet.alpha.size()));
    pad(b, 32);
    // Names gather here while the 20-byte frame records are written, since the name block comes
    // last in the file.
    Bytes names;
    for (const Frame2& f : sheet.frames) {
        append16(b, f.x);
        append16(b, f.y);
        append16(b, f.width);
        append16(b, f.height);
        for (int16_t v : f.insets) append16(b, static_cast<uint16_t>(v));
        // Offset from the start of the name block, taken before this name is added: after "run"
        // and its zero, the next frame gets 4. Being 16-bit, it can reach names starting no later
        // than 65535.
        append16(b, static_cast<uint16_t>(names.size()));
        b.push_back(f.rotated ? 1 : 0);
        b.push_back(0xEE);
        names.insert(names.end(), f.name.begin(), f.name.end());
        names.push_back(0);
    }
    // No section offsets are stored, so this order is part of the format: names begin at 32 + 20 *
    // frames + image size + alpha size.
    b.insert(b.end(), sheet.image.begin(), sheet.image.end());
    b.insert(b.end(), sheet.alpha.begin(), sheet.alpha.end());
    b.insert(b.end(), names.begin(), names.end());
    return b;
}

}  // namespace zspritefile
