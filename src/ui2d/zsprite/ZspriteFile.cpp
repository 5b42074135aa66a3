/*
 * Turns the bytes of a sheet file into a Sheet. parseSheet clears the output, chooses a parser by
 * the magic, and hands it a Reader over the caller's buffer. The parsers follow one pattern:
 * compute a range in 64 bits, check it with holds, and only then size vectors and read fields,
 * returning at the first failure. Image data is not copied: the ByteRanges are offsets into the
 * same buffer, so whoever uses them needs the file's bytes as well.
 */
#include "ui2d/zsprite/ZspriteFile.h"

#include <cstdio>
#include <cstring>

#include "base/LittleEndian.h"

namespace zsprite {

namespace {

// Header offsets of the first format.
const std::size_t kFlags = 72, kAnimationCount = 73, kImageCount = 79, kAnimationTable = 81, kFrameBase = 89,
                  kImageTable = 113, kImageDataBase = 121, kHitCount = 129, kHitTable = 133, kHitGate = 137;
// Each size ends with the last four-byte field it covers: 121 + 4 = 125 and 137 + 4 = 141.
const std::size_t kHeaderSize = 125;          // through the image data base
const std::size_t kHeaderSizeWithHits = 141;  // through the hit gate
// These are the steps from one record to the next and may exceed the fields read: the last
// animation field read ends at 160 of 164, while the frame's image index ends exactly at 47.
const std::size_t kImageEntrySize = 19, kAnimationRecordSize = 164, kFrameRecordSize = 47;
// The head is a 64-byte name, a four-byte rectangle count, a four-byte value and a one-byte flag:
// 64 + 4 + 4 + 1 = 73.
const std::size_t kHitRecordHead = 73, kHitRectSize = 16;
// The second format.
const std::size_t kHeader2Size = 32, kFrame2Size = 20;

// Borrows the buffer, which must outlive the reader. The field readers do not check their
// position, so a successful holds over the same bytes has to come first.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}

    // [offset, offset + length) lies inside the file. The sum is taken in 64 bits from values
    // of at most 32 bits each, so it cannot wrap. A range of no length reads nothing, so it is
    // inside any file, wherever its offset points.
    bool holds(uint64_t offset, uint64_t length) const {
        // Testing the offset first keeps the subtraction from going below zero. In a 100-byte
        // file, offset 90 with length 20 fails because only 10 bytes remain.
        return length == 0 || (offset <= m_size && length <= m_size - offset);
    }
    // A range for the sheet's users, who take `data + offset`: one of no length is placed at
    // the file's end when its offset points past it.
    ByteRange range(uint64_t offset, uint64_t length) const {
        // In a 100-byte file an empty range at 500 becomes one at 100, while an empty range at 40
        // stays where it is.
        return ByteRange{length == 0 && offset > m_size ? m_size : offset, length};
    }

    uint8_t u8(uint64_t at) const { return m_data[at]; }
    // Building the value from single bytes works at odd offsets and on any host byte order; the
    // record layouts do place fields at odd offsets.
    uint16_t u16(uint64_t at) const { return static_cast<uint16_t>(m_data[at] | m_data[at + 1] << 8); }
    int16_t s16(uint64_t at) const { return static_cast<int16_t>(u16(at)); }
    uint32_t u32(uint64_t at) const { return loadLE32(m_data + at); }
    float f32(uint64_t at) const {
        const uint32_t bits = u32(at);
        float f;
        // Copying the bits avoids reading an integer through a float pointer, which the language
        // does not allow.
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // A zero-terminated text that must end inside [at, at + field).
    bool name(uint64_t at, uint64_t field, std::string* out) const {
        const unsigned char* p = m_data + at;
        // The search stops at the field's end, so the caller must already know that the whole
        // field lies in the file. On failure the output text is left as it was.
        const void* end = std::memchr(p, 0, static_cast<std::size_t>(field));
        if (!end) return false;
        out->assign(reinterpret_cast<const char*>(p), static_cast<const unsigned char*>(end) - p);
        return true;
    }

    std::size_t size() const { return m_size; }

private:
    const unsigned char* m_data;
    std::size_t m_size;
};

// Formats must use %llu for their numbers, since both arguments are passed as unsigned long long.
// A longer text is cut to 159 characters.
std::string describe(const char* format, unsigned long long a = 0, unsigned long long b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

ParseStatus malformed(std::string* error, const std::string& what) {
    if (error) *error = what;
    return ParseStatus::Malformed;
}

// Reads images, then animations with their frames, then hit records. The table positions count
// from the start of the file, but an image's offset is added to the image data base and an
// animation's frame offset to the frame base.
ParseStatus parseFormat1(const Reader& r, Sheet* out, std::string* error) {
    if (!r.holds(0, kHeaderSize)) return malformed(error, describe("header cut at %llu bytes", r.size()));
    out->format = 1;
    out->flags = r.u8(kFlags);
    const uint16_t animationCount = r.u16(kAnimationCount);
    const uint16_t imageCount = r.u16(kImageCount);
    const uint64_t animationTable = r.u32(kAnimationTable);
    const uint64_t frameBase = r.u32(kFrameBase);
    const uint64_t imageTable = r.u32(kImageTable);
    const uint64_t imageDataBase = r.u32(kImageDataBase);

    // Checking before the resize ties the allocation to bytes that are really there. The count has
    // 16 bits, so the table takes at most 65535 * 19 = 1245165 bytes.
    if (!r.holds(imageTable, uint64_t(imageCount) * kImageEntrySize))
        return malformed(error, describe("image table of %llu entries at %llu outside the file", imageCount, imageTable));
    out->images.resize(imageCount);
    for (uint64_t i = 0; i < imageCount; ++i) {
        const uint64_t at = imageTable + i * kImageEntrySize;
        ImageEntry& e = out->images[i];
        e.hasAlpha = r.u8(at + 2) != 0;
        // The base is already 64 bits wide, so the sum cannot wrap: 0xFFFFFFF0 + 0x20 gives
        // 0x100000010, which fails the check, and not 0x10, which could pass it.
        const uint64_t imageAt = imageDataBase + r.u32(at + 3), imageSize = r.u32(at + 7);
        if (!r.holds(imageAt, imageSize))
            return malformed(error, describe("image %llu outside the file (at %llu)", i, imageAt));
        e.image = r.range(imageAt, imageSize);
        // Without the alpha mark the entry's alpha offset and size are not looked at, so whatever
        // they hold cannot refuse the sheet.
        if (e.hasAlpha) {
            const uint64_t alphaAt = imageDataBase + r.u32(at + 11), alphaSize = r.u32(at + 15);
            if (!r.holds(alphaAt, alphaSize))
                return malformed(error, describe("alpha image %llu outside the file (at %llu)", i, alphaAt));
            e.alpha = r.range(alphaAt, alphaSize);
        }
    }

    if (!r.holds(animationTable, uint64_t(animationCount) * kAnimationRecordSize))
        return malformed(error, describe("animation table of %llu records at %llu outside the file", animationCount,
                                         animationTable));
    out->animations.resize(animationCount);
    for (uint64_t k = 0; k < animationCount; ++k) {
        const uint64_t at = animationTable + k * kAnimationRecordSize;
        AnimationRecord& a = out->animations[k];
        if (!r.name(at, 64, &a.name)) return malformed(error, describe("animation %llu: name not terminated", k));
        a.hasMirror = r.u8(at + 64) != 0;
        // The mirrored name has a field of 65 bytes, one more than the name, which puts the mode
        // at 65 + 65 = 130. It is checked only when the record says it has one.
        if (a.hasMirror && !r.name(at + 65, 65, &a.mirrorName))
            return malformed(error, describe("animation %llu: mirrored name not terminated", k));
        a.mode = r.u8(at + 130);
        a.baseTimeMs = r.u32(at + 131);
        a.sortX = r.s16(at + 151);
        a.sortY = r.s16(at + 153);
        // The count is a single byte, so one animation has at most 255 frames, or 255 * 47 = 11985
        // bytes.
        const uint64_t frameCount = r.u8(at + 155);
        const uint64_t first = frameBase + r.u32(at + 156);
        if (!r.holds(first, frameCount * kFrameRecordSize))
            return malformed(error, describe("animation %llu: frames at %llu outside the file", k, first));
        a.frames.resize(static_cast<std::size_t>(frameCount));
        for (uint64_t j = 0; j < frameCount; ++j) {
            const uint64_t f = first + j * kFrameRecordSize;
            FrameRecord& fr = a.frames[j];
            // The offsets leave gaps: bytes 8 to 15, 29 to 32 and 37 to 40 of a frame record are
            // not read.
            fr.fx = r.f32(f);
            fr.fy = r.f32(f + 4);
            fr.offsetX = r.f32(f + 16);
            fr.offsetY = r.f32(f + 20);
            fr.flags = r.u8(f + 24);
            fr.untrimmedWidth = r.s16(f + 25);
            fr.untrimmedHeight = r.s16(f + 27);
            fr.width = r.s16(f + 33);
            fr.height = r.s16(f + 35);
            fr.timeMs = r.u32(f + 41);
            fr.imageIndex = r.u16(f + 45);
        }
    }

    if (!(out->flags & kFlagHitRects)) return ParseStatus::Ok;
    // The first check covered only 125 bytes. The hit fields start at 129, so they need the longer
    // header, which is demanded only of sheets with the flag.
    if (!r.holds(0, kHeaderSizeWithHits))
        return malformed(error, describe("header with hit records cut at %llu bytes", r.size()));
    const uint64_t hitCount = r.u32(kHitCount);
    // Either zero means there are no hit records, and the table offset is then not even read.
    if (hitCount == 0 || r.u32(kHitGate) == 0) return ParseStatus::Ok;
    uint64_t at = r.u32(kHitTable);
    // Every record takes at least its head, so the count cannot outrun the file's bytes.
    for (uint64_t h = 0; h < hitCount; ++h) {
        // Records vary in length, so each can be checked only once the one before it has been
        // read. Two rectangles make a record of 73 + 2 * 16 = 105 bytes.
        if (!r.holds(at, kHitRecordHead))
            return malformed(error, describe("hit record %llu at %llu outside the file", h, at));
        HitRecord hit;
        if (!r.name(at, 64, &hit.animation)) return malformed(error, describe("hit record %llu: name not terminated", h));
        const uint64_t n = r.u32(at + 64);
        hit.value = r.u32(at + 68);
        hit.flag = r.u8(at + 72);
        // The product is taken in 64 bits, so a huge count fails here and never reaches the
        // resize.
        if (!r.holds(at + kHitRecordHead, n * kHitRectSize))
            return malformed(error, describe("hit record %llu: %llu rectangles outside the file", h, n));
        hit.rects.resize(static_cast<std::size_t>(n));
        for (uint64_t i = 0; i < n; ++i) {
            const uint64_t p = at + kHitRecordHead + i * kHitRectSize;
            hit.rects[i] = HitRect{r.f32(p), r.f32(p + 4), r.f32(p + 8), r.f32(p + 12)};
        }
        out->hits.push_back(std::move(hit));
        at += kHitRecordHead + n * kHitRectSize;
    }
    return ParseStatus::Ok;
}

// The header holds sizes, not positions; the sections follow one another. With 2 frames, an image
// of 100 bytes and no alpha image, the frame table covers 32 to 71, the image starts at 72 and the
// names at 172.
ParseStatus parseFormat2(const Reader& r, Sheet* out, std::string* error) {
    if (!r.holds(0, kHeader2Size)) return malformed(error, describe("header cut at %llu bytes", r.size()));
    out->format = 2;
    const uint64_t n = r.u32(8);
    const uint64_t imageSize = r.u32(20);
    const uint64_t alphaSize = r.u32(24);
    if (!r.holds(kHeader2Size, n * kFrame2Size))
        return malformed(error, describe("frame table of %llu records outside the file", n));
    const uint64_t imageAt = kHeader2Size + n * kFrame2Size;
    // An empty image is refused outright, because holds accepts a range of no length.
    if (imageSize == 0 || !r.holds(imageAt, imageSize))
        return malformed(error, describe("image of %llu bytes at %llu outside the file", imageSize, imageAt));
    const uint64_t alphaAt = imageAt + imageSize;
    if (!r.holds(alphaAt, alphaSize))
        return malformed(error, describe("alpha image of %llu bytes at %llu outside the file", alphaSize, alphaAt));
    ImageEntry entry;
    entry.image = ByteRange{imageAt, imageSize};
    entry.hasAlpha = alphaSize != 0;
    if (entry.hasAlpha) entry.alpha = ByteRange{alphaAt, alphaSize};
    out->images.push_back(entry);

    const uint64_t names = alphaAt + alphaSize;
    // This cannot go below zero: the image and alpha checks have shown that both end within the
    // file, and without an alpha image the names start where the image ends.
    const uint64_t namesSize = r.size() - names;
    out->frames.resize(static_cast<std::size_t>(n));
    for (uint64_t i = 0; i < n; ++i) {
        const uint64_t at = kHeader2Size + i * kFrame2Size;
        Format2Frame& f = out->frames[i];
        f.x = r.u16(at);
        f.y = r.u16(at + 2);
        f.width = r.u16(at + 4);
        f.height = r.u16(at + 6);
        for (int k = 0; k < 4; ++k) f.insets[k] = r.s16(at + 8 + 2 * k);
        const uint64_t nameOffset = r.u16(at + 16);
        f.flags = r.u8(at + 18);
        // With no bytes left for names every offset fails, so a sheet with frames needs a name
        // table. Passing also leaves the name search at least one byte.
        if (nameOffset >= namesSize)
            return malformed(error, describe("frame %llu: name offset %llu outside the name table", i, nameOffset));
        if (!r.name(names + nameOffset, namesSize - nameOffset, &f.name))
            return malformed(error, describe("frame %llu: name not terminated", i));
    }
    return ParseStatus::Ok;
}

}  // namespace

uint32_t magicOf(const unsigned char* data, std::size_t size) {
    // 0 equals neither magic, so null or short data ends as BadMagic before the Reader touches a
    // byte.
    return data && size >= 4 ? loadLE32(data) : 0;
}

// The output is reset first because the parsers append hit records and the second format's image,
// which would otherwise join those of an earlier sheet.
ParseStatus parseSheet(const unsigned char* data, std::size_t size, Sheet* out, std::string* error) {
    *out = Sheet();
    const uint32_t magic = magicOf(data, size);
    Reader r(data, size);
    if (magic == kMagicFormat1) return parseFormat1(r, out, error);
    if (magic == kMagicFormat2) return parseFormat2(r, out, error);
    if (error) *error = "unknown magic";
    return ParseStatus::BadMagic;
}

}  // namespace zsprite
