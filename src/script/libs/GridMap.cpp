/*
 * Checks a binary grid map, keeps a copy of it, and answers position, height and distance queries
 * straight from those bytes. Loading validates every announced size against the caller's buffer
 * before anything is stored, so the unchecked cell reads later depend on it. Positions become cell
 * indices through one shared scaling step, then through either integer or single-precision
 * division. Indices may lie outside the grid, and callers test them with inside() before reading a
 * cell. The two conversions need a loaded map, because the cell size they divide by is 0 until
 * then.
 */
#include "script/libs/GridMap.h"

#include <cmath>
#include <cstring>

#include "script/libs/NumberConversion.h"
#include "base/LittleEndian.h"

namespace gridmap {

namespace {

// Copies the bit pattern instead of converting the value, so FF FF FF FF reads as -1.
int32_t readI32(const unsigned char* p) {
    uint32_t v = loadLE32(p);
    int32_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

float readF32(const unsigned char* p) {
    uint32_t v = loadLE32(p);
    float out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

// Numerators past this count as outside: every grid index fits far below it, and staying
// under it keeps the integer conversions and divisions defined for any script value.
constexpr double kNumeratorLimit = 4611686018427387904.0;  // 2^62

// x x 100 - origin, or NaN-free saturation of it; false when it cannot be an index.
bool numerator(double position, int32_t origin, double* out) {
    double n = position * 100.0 - origin;
    // Must come before the range test: every comparison with NaN is false, so NaN would pass as a
    // usable index.
    if (std::isnan(n)) {
        *out = 0;
        return false;
    }
    // Infinities end here too. `out` is written even on failure, because the callers convert it to
    // an integer before they look at the result.
    if (n >= kNumeratorLimit || n <= -kNumeratorLimit) {
        *out = n > 0 ? kNumeratorLimit : -kNumeratorLimit;
        return false;
    }
    *out = n;
    return true;
}

}  // namespace

// Clears first, so a failed load also drops the map held before. `bytes` must therefore not point
// into this map's own storage.
LoadStatus GridMap::load(const char* bytes, size_t size) {
    clear();
    if (bytes == nullptr || size < kMinimumMapSize) return LoadStatus::TooShort;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    int32_t width = readI32(p + 16), height = readI32(p + 20);
    if (width < 1 || height < 1) return LoadStatus::BadSize;
    // All size arithmetic in 64 bits: both factors are below 2^31.
    if (paddedCells(width, height) > kMaxCells) return LoadStatus::BadSize;
    int64_t cells = int64_t(width) * int64_t(height);
    // A 10 x 10 map ends its cells at 32 + 400 = 432, so 431 bytes count as truncated.
    uint64_t cellsEnd = kHeaderSize + 4 * uint64_t(cells);
    if (cellsEnd > size) return LoadStatus::Truncated;
    int32_t version = readI32(p);
    if (version >= 3) {
        // Also keeps the subtraction in the sample check below from wrapping around.
        if (cellsEnd + kSdfHeaderSize > size) return LoadStatus::Truncated;
        const unsigned char* s = p + cellsEnd;
        int32_t sw = readI32(s + 12), sh = readI32(s + 16);
        // Zero is accepted here, unlike for the grid: such a field loads, and every sample of it
        // is 0.
        if (sw < 0 || sh < 0) return LoadStatus::BadSize;
        uint64_t samples = uint64_t(sw) * uint64_t(sh);
        if (samples > (size - cellsEnd - kSdfHeaderSize) / 2) return LoadStatus::Truncated;
    }

    // From here on nothing fails. The pointer is taken again from the copy because cells_ and sdf_
    // outlive the caller's buffer; they stay valid only while bytes_ is left unchanged.
    bytes_.assign(bytes, size);
    p = reinterpret_cast<const unsigned char*>(bytes_.data());
    version_ = version;
    originX_ = readI32(p + 4);
    originZ_ = readI32(p + 8);
    cellSize_ = readI32(p + 12);
    // Besides supplying the default, this keeps the divisor in queryCell and pathCell from being
    // 0.
    if (cellSize_ == 0) cellSize_ = kDefaultCellSize;
    width_ = width;
    height_ = height;
    heightOffset_ = readF32(p + 24);
    heightScale_ = readF32(p + 28);
    cells_ = p + kHeaderSize;
    if (version >= 3) {
        const unsigned char* s = p + cellsEnd;
        sdfOriginX_ = readF32(s);
        sdfOriginZ_ = readF32(s + 4);
        sdfSpacing_ = readF32(s + 8);
        sdfWidth_ = readI32(s + 12);
        sdfHeight_ = readI32(s + 16);
        sdfScale_ = readF32(s + 20);
        sdf_ = s + kSdfHeaderSize;
    }
    return LoadStatus::Ok;
}

void GridMap::clear() {
    // Swapping with a temporary releases the memory, which std::string::clear() need not do.
    std::string().swap(bytes_);
    cells_ = sdf_ = nullptr;
    version_ = originX_ = originZ_ = cellSize_ = width_ = height_ = 0;
    heightOffset_ = heightScale_ = 0;
    sdfOriginX_ = sdfOriginZ_ = sdfSpacing_ = sdfScale_ = 0;
    sdfWidth_ = sdfHeight_ = 0;
}

// With origin 100 and cell size 60, x = 2.5 gives 150 / 60 = cell 2. Division truncates toward
// zero, so a numerator of -50 gives cell 0 and -60 gives -1.
CellIndex GridMap::queryCell(double x, double z) const {
    CellIndex c;
    double nx, nz;
    bool okX = numerator(x, originX_, &nx), okZ = numerator(z, originZ_, &nz);
    c.cx = static_cast<int64_t>(nx) / cellSize_;
    c.cz = static_cast<int64_t>(nz) / cellSize_;
    c.valid = okX && okZ;
    return c;
}

// May differ from queryCell next to a border: a numerator of 59.99999999 with cell size 60 is cut
// to 59 there, giving cell 0, but rounds to 60 as a float here, giving cell 1.
CellIndex GridMap::pathCell(double x, double z) const {
    CellIndex c;
    double nx, nz;
    bool okX = numerator(x, originX_, &nx), okZ = numerator(z, originZ_, &nz);
    float cs = static_cast<float>(cellSize_);
    // |numerator| <= 2^62 and |cell size| >= 1, so the quotients convert without overflow.
    c.cx = static_cast<int64_t>(static_cast<float>(nx) / cs);
    c.cz = static_cast<int64_t>(static_cast<float>(nz) / cs);
    c.valid = okX && okZ;
    return c;
}

float GridMap::worldHeight(int64_t cx, int64_t cz) const {
    return static_cast<float>(cellHeight(cx, cz)) * heightScale_ + heightOffset_;
}

// Reads no cell, so indices outside the grid work too. Origin 100, cell size 60 and cx = 2 give
// (100 + 120) / 100 = 2.2.
void GridMap::cellCorner(int64_t cx, int64_t cz, float* x, float* z) const {
    *x = static_cast<float>((double(originX_) + double(cx) * cellSize_) / 100.0);
    *z = static_cast<float>((double(originZ_) + double(cz) * cellSize_) / 100.0);
}

float GridMap::sdfSample(double x, double z) const {
    if (sdf_ == nullptr) return 0;
    float fx = (zvnum::toSingle(x) - sdfOriginX_) / sdfSpacing_;
    float fz = (zvnum::toSingle(z) - sdfOriginZ_) / sdfSpacing_;
    // Truncation toward zero: anything above -1 gives index 0 or more. NaN, infinities
    // and indices beyond 32 bits are off the field.
    constexpr float kIndexLimit = 2147483648.0f;
    // Written as a negated "all in range" so that NaN, for which each comparison fails, is
    // rejected as well. A spacing of 0 yields infinity or NaN and ends here.
    if (!(fx > -1.0f && fz > -1.0f && fx < kIndexLimit && fz < kIndexLimit)) return 0;
    int64_t ix = static_cast<int64_t>(fx), iz = static_cast<int64_t>(fz);
    // Interpolation also reads the next column and row, so with 5 samples across the last usable
    // index is 3.
    if (ix >= int64_t(sdfWidth_) - 1 || iz >= int64_t(sdfHeight_) - 1) return 0;
    // Between -1 and 0 the index is 0 and the fraction negative, which extends the slope of the
    // first two samples outward.
    float tx = fx - static_cast<float>(ix), tz = fz - static_cast<float>(iz);
    auto at = [this](int64_t sx, int64_t sz) {
        const unsigned char* q = sdf_ + 2 * (sz * sdfWidth_ + sx);
        return static_cast<float>(read16(q));
    };
    float s00 = at(ix, iz), s10 = at(ix + 1, iz), s01 = at(ix, iz + 1), s11 = at(ix + 1, iz + 1);
    // Blends along x in both rows, then along z. Samples 0, 100 and 200, 300 with tx = 0.25 and tz
    // = 0.5 give 25 and 225, hence 125 before scaling.
    float value = ((1 - tx) * s00 + tx * s10) * (1 - tz) + ((1 - tx) * s01 + tx * s11) * tz;
    return value * sdfScale_;
}

}  // namespace gridmap
