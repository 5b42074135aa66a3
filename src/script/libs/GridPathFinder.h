#pragma once
// Walking paths over a GridMap: a straight walk when the target is near and in sight,
// otherwise an A* search over eight neighbours whose steps cost 10,000 straight and 14,142
// diagonal, plus 15,000 whenever the direction changes, with the Manhattan distance x
// 10,000 as heuristic. The answer is the list of turning points, each flagged when its
// cell is special (mask bit 1).
//
// Main thread only: the finder's node records are reused by every search.
#include <cstdint>
#include <memory>
#include <vector>

#include "script/libs/GridMap.h"

namespace gridmap {

// Arrival direction codes by offset (dx, dy); kCodeSpecial marks a node on a special cell
// once the path is known, kCodeNone a node never reached.
constexpr uint8_t kCodeNone = 0;
constexpr uint8_t kCodeSpecial = 10;
inline uint8_t directionCode(int dx, int dy) {
    static const uint8_t codes[3][3] = {{1, 2, 3}, {4, 13, 6}, {7, 8, 9}};
    return codes[dx + 1][dy + 1];
}

constexpr int64_t kStraightCost = 10000;
constexpr int64_t kDiagonalCost = 14142;
constexpr int64_t kTurnCost = 15000;
constexpr int64_t kHeuristicCost = 10000;  // per cell of Manhattan distance
constexpr int kStraightWalkLimit = 20;     // |dx| + |dy| below this may walk straight

// One turning point of a searched path, start to target.
struct PathTurn {
    int64_t cx, cz;
    uint8_t code;
};

class GridPathFinder {
public:
    GridPathFinder() = default;
    GridPathFinder(const GridPathFinder&) = delete;
    GridPathFinder& operator=(const GridPathFinder&) = delete;

    // Node records and a copy of the walkable and special flags of `map`; false (and no
    // records) when the memory cannot be had. The finder answers for that map until the
    // next reset.
    bool reset(const GridMap& map);
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // Searches from the start cell to the target cell (both inside the grid, unblocked
    // and distinct) and fills `turns` from start to target; false when no path exists.
    bool search(int64_t sx, int64_t sz, int64_t tx, int64_t tz, std::vector<PathTurn>* turns);
    // The nodes the last search expanded (its start included): what a search costs, whatever
    // the machine.
    uint32_t expandedCount() const { return expanded_; }

private:
    // 16 bytes, so that big grids stay cache friendly. `stamp` holds the search
    // generation that last touched the node (upper 27 bits), the closed flag (bit 4) and
    // the arrival direction code (bits 0 to 3).
    struct Node {
        int64_t g;       // cost so far; 0 = not reached (only the start keeps 0 once reached)
        int32_t parent;  // padded cell index, -1 for none
        uint32_t stamp;
    };
    struct HeapEntry {
        int64_t f;
        int32_t index;
    };
    static constexpr uint32_t kClosed = 16;
    static constexpr uint32_t kCodeMask = 15;
    static constexpr int kGenerationShift = 5;
    static constexpr uint32_t kGenerationLimit = uint32_t(1) << (32 - kGenerationShift);

    // A node as the current search sees it: one from an earlier search reads as cleared.
    Node& touch(int32_t index);
    void push(HeapEntry e);
    HeapEntry pop();
    int64_t cellX(int32_t index) const { return index % stride_ - 1; }
    int64_t cellZ(int32_t index) const { return index / stride_ - 1; }

    // Both arrays cover the grid with a border of one blocked cell on every side, so the
    // eight neighbours of any inside cell are plain index offsets.
    std::unique_ptr<Node[]> nodes_;
    std::unique_ptr<uint8_t[]> flags_;  // kMaskBlocked and kMaskSpecial per padded cell
    int32_t width_ = 0, height_ = 0, stride_ = 0;
    size_t padded_ = 0;
    uint32_t generation_ = 0;
    uint32_t expanded_ = 0;
    std::vector<HeapEntry> heap_;
};

enum class PathKind { None, Straight, Searched };

// One point of the answer: a world position (x, 0, z) and whether its node is special.
struct PathPoint {
    float x, z;
    bool special;
};

// The whole road from two world positions: cells, blocked start and target, the straight
// walk, then the search. `finder` may be null (a map without one answers nothing).
PathKind calculatePath(const GridMap& map, GridPathFinder* finder, double startX, double startZ, double targetX,
                       double targetZ, std::vector<PathPoint>* points);

}  // namespace gridmap
