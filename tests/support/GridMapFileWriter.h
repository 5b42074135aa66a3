#pragma once
// Writes grid-map file images byte by byte, from the file layout alone (it shares no code
// with the map reader), for the gridmap tests and benchmark. Header only: the benchmark
// programs do not link the test support library.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zvtest {

struct GridMapSpec {
    int32_t version = 2;
    int32_t originX = 0;   // hundredths of a world unit
    int32_t originZ = 0;
    int32_t cellSize = 100;
    int32_t width = 0;
    int32_t height = 0;
    float heightOffset = 0;
    float heightScale = 0;
    std::vector<uint16_t> masks;    // width x height, row by row (row = Z)
    std::vector<uint16_t> heights;  // same layout; empty means all 0
    // Distance field, written when version >= 3.
    float sdfOriginX = 0, sdfOriginZ = 0, sdfSpacing = 1, sdfScale = 1;
    int32_t sdfWidth = 0, sdfHeight = 0;
    std::vector<uint16_t> sdf;

    GridMapSpec() = default;
    GridMapSpec(int32_t w, int32_t h) : width(w), height(h), masks(size_t(w) * h, 0) {}
    uint16_t& mask(int cx, int cz) { return masks[size_t(cz) * width + cx]; }
    uint16_t maskAt(int cx, int cz) const { return masks[size_t(cz) * width + cx]; }
};

inline void putU16(std::string* out, uint16_t v) {
    out->push_back(static_cast<char>(v & 0xFF));
    out->push_back(static_cast<char>(v >> 8));
}

inline void putU32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void putI32(std::string* out, int32_t v) { putU32(out, static_cast<uint32_t>(v)); }

inline void putF32(std::string* out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    putU32(out, bits);
}

inline std::string writeGridMap(const GridMapSpec& s) {
    std::string out;
    putI32(&out, s.version);
    putI32(&out, s.originX);
    putI32(&out, s.originZ);
    putI32(&out, s.cellSize);
    putI32(&out, s.width);
    putI32(&out, s.height);
    putF32(&out, s.heightOffset);
    putF32(&out, s.heightScale);
    for (size_t i = 0; i < s.masks.size(); ++i) {
        putU16(&out, s.masks[i]);
        putU16(&out, i < s.heights.size() ? s.heights[i] : 0);
    }
    if (s.version >= 3) {
        putF32(&out, s.sdfOriginX);
        putF32(&out, s.sdfOriginZ);
        putF32(&out, s.sdfSpacing);
        putI32(&out, s.sdfWidth);
        putI32(&out, s.sdfHeight);
        putF32(&out, s.sdfScale);
        for (uint16_t v : s.sdf) putU16(&out, v);
    }
    return out;
}

}  // namespace zvtest
