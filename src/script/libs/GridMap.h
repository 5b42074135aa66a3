#pragma once
// One walkability map of the game world: a grid of cells (block mask and height), laid out
// row by row (row = Z index, column = X index), optionally followed by a distance field.
// The map keeps its own copy of the bytes a script loaded and reads cells from it in place.
//
// File image (little-endian): version, origin X and Z and cell size in hundredths of a
// world unit, width and height in cells (signed 32-bit each), height offset and height
// scale (floats), then 4 bytes per cell (mask u16, height u16). From version 3 on a
// distance field follows: origin X and Z and spacing in world units (floats), width and
// height in samples (signed), value scale (float), then one u16 per sample.
#include <cstddef>
#include <cstdint>
#include <string>

namespace gridmap {

constexpr size_t kHeaderSize = 32;
constexpr size_t kMinimumMapSize = 36;  // shorter strings are refused outright
constexpr size_t kSdfHeaderSize = 24;
constexpr int kDefaultCellSize = 60;    // a stored cell size of 0 means this
// A path finder keeps one node per cell of the grid padded by one cell all round; grids whose
// padded size passes this many cells are refused rather than left to an allocation many
// times the size of the map string (a map of no cells pads to a large grid all the same).
constexpr int64_t kMaxCells = int64_t(1) << 24;
inline int64_t paddedCells(int64_t width, int64_t height) { return (width + 2) * (height + 2); }

constexpr uint16_t kMaskBlocked = 1;
constexpr uint16_t kMaskSpecial = 2;

enum class LoadStatus {
    Ok,
    TooShort,     // under 36 bytes
    Truncated,    // shorter than its header announces (cells or distance field)
    BadSize,      // a dimension below 1, or a padded grid past kMaxCells
};

// A cell index that may lie outside the grid; `valid` is false when the position could
// not be turned into an index at all (NaN, or too far away to count).
struct CellIndex {
    int64_t cx = 0;
    int64_t cz = 0;
    bool valid = false;
};

class GridMap {
public:
    // Takes a copy of `size` bytes. On any status but Ok the map stays empty.
    LoadStatus load(const char* bytes, size_t size);
    void clear();
    bool loaded() const { return !bytes_.empty(); }

    int32_t version() const { return version_; }
    int32_t originX() const { return originX_; }
    int32_t originZ() const { return originZ_; }
    int32_t cellSize() const { return cellSize_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    float heightOffset() const { return heightOffset_; }
    float heightScale() const { return heightScale_; }
    // Only maps whose height scale is 0 or less carry a path finder.
    bool wantsPathFinder() const { return loaded() && heightScale_ <= 0; }

    // World position to cell for the queries: the numerator truncated, then divided by
    // the cell size as integers.
    CellIndex queryCell(double x, double z) const;
    // World position to cell for the path search: the quotient taken in single precision
    // and truncated.
    CellIndex pathCell(double x, double z) const;
    bool inside(const CellIndex& c) const {
        return c.valid && c.cx >= 0 && c.cx < width_ && c.cz >= 0 && c.cz < height_;
    }
    bool inside(int64_t cx, int64_t cz) const { return cx >= 0 && cx < width_ && cz >= 0 && cz < height_; }

    // Cell fields; the caller has checked the cell is inside.
    uint16_t mask(int64_t cx, int64_t cz) const { return read16(cellAt(cx, cz)); }
    uint16_t cellHeight(int64_t cx, int64_t cz) const { return read16(cellAt(cx, cz) + 2); }
    // Outside cells count as blocked, so a search never leaves the grid.
    bool blocked(int64_t cx, int64_t cz) const {
        return !inside(cx, cz) || (cellAt(cx, cz)[0] & kMaskBlocked) != 0;
    }
    // Height in world units: stored height x height scale + height offset.
    float worldHeight(int64_t cx, int64_t cz) const;
    // The world position of a cell's corner (x, z).
    void cellCorner(int64_t cx, int64_t cz, float* x, float* z) const;

    bool hasSdf() const { return sdf_ != nullptr; }
    // Bilinear sample of the distance field times its value scale; 0 off the field.
    float sdfSample(double x, double z) const;

private:
    const unsigned char* cellAt(int64_t cx, int64_t cz) const { return cells_ + 4 * (cz * width_ + cx); }
    static uint16_t read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

    std::string bytes_;
    const unsigned char* cells_ = nullptr;
    const unsigned char* sdf_ = nullptr;  // first sample
    int32_t version_ = 0, originX_ = 0, originZ_ = 0, cellSize_ = 0, width_ = 0, height_ = 0;
    float heightOffset_ = 0, heightScale_ = 0;
    float sdfOriginX_ = 0, sdfOriginZ_ = 0, sdfSpacing_ = 0, sdfScale_ = 0;
    int32_t sdfWidth_ = 0, sdfHeight_ = 0;
};

}  // namespace gridmap
