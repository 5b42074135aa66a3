#include "script/libs/GridPathFinder.h"

#include <algorithm>
#include <new>

#include "script/libs/NumberConversion.h"

namespace gridmap {

namespace {

// The cells of the straight line from (x0, y0) to (x1, y1): n = max(|dx|, |dy|) steps of
// dx / n and dy / n in single precision, cell k = truncate(x0 + k x step). Each product
// goes through a volatile so the compiler cannot fuse it with the addition: a fused
// multiply-add rounds once instead of twice and would shift cells on some targets.
// Calls visit(cx, cz) for k = 1..n until it returns true; returns whether it did.
template <class Visit>
bool walkLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Visit visit) {
    int64_t dx = x1 - x0, dy = y1 - y0;
    int64_t n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    if (n == 0) return false;
    float stepX = static_cast<float>(dx) / static_cast<float>(n);
    float stepY = static_cast<float>(dy) / static_cast<float>(n);
    for (int64_t k = 1; k <= n; ++k) {
        volatile float offsetX = static_cast<float>(k) * stepX;
        volatile float offsetY = static_cast<float>(k) * stepY;
        float px = static_cast<float>(x0) + offsetX;
        float py = static_cast<float>(y0) + offsetY;
        if (visit(static_cast<int64_t>(px), static_cast<int64_t>(py))) return true;
    }
    return false;
}

}  // namespace

bool GridPathFinder::reset(const GridMap& map) {
    nodes_.reset();
    flags_.reset();
    width_ = height_ = stride_ = 0;
    padded_ = 0;
    generation_ = 0;
    heap_.clear();
    int32_t width = map.width(), height = map.height();
    if (!map.loaded() || width < 1 || height < 1 || paddedCells(width, height) > kMaxCells) return false;
    size_t stride = size_t(width) + 2;
    size_t padded = stride * (size_t(height) + 2);
    // Zeroed records: generation 0 is never current, so every node starts cleared.
    nodes_.reset(new (std::nothrow) Node[padded]());
    flags_.reset(new (std::nothrow) uint8_t[padded]);
    if (!nodes_ || !flags_) {
        nodes_.reset();
        flags_.reset();
        return false;
    }
    for (size_t i = 0; i < padded; ++i) flags_[i] = kMaskBlocked;
    for (int32_t z = 0; z < height; ++z)
        for (int32_t x = 0; x < width; ++x)
            flags_[(size_t(z) + 1) * stride + size_t(x) + 1] =
                static_cast<uint8_t>(map.mask(x, z) & (kMaskBlocked | kMaskSpecial));
    width_ = width;
    height_ = height;
    stride_ = static_cast<int32_t>(stride);
    padded_ = padded;
    heap_.reserve(128);
    return true;
}

GridPathFinder::Node& GridPathFinder::touch(int32_t index) {
    Node& n = nodes_[index];
    if ((n.stamp >> kGenerationShift) != generation_) n = Node{0, -1, generation_ << kGenerationShift};
    return n;
}

// Min-heap on f. A new entry rises only past parents strictly greater, so among equal f
// the earlier entry stays in front.
void GridPathFinder::push(HeapEntry e) {
    heap_.push_back(e);
    size_t i = heap_.size() - 1;
    while (i > 0) {
        size_t parent = (i - 1) / 2;
        if (!(e.f < heap_[parent].f)) break;
        heap_[i] = heap_[parent];
        i = parent;
    }
    heap_[i] = e;
}

// Takes the front; the last entry sinks from the root, choosing the right child only when
// it is strictly smaller than the left, and stopping once that child is not strictly
// smaller than the sinking entry.
GridPathFinder::HeapEntry GridPathFinder::pop() {
    HeapEntry front = heap_[0];
    HeapEntry last = heap_.back();
    heap_.pop_back();
    size_t n = heap_.size();
    if (n == 0) return front;
    size_t i = 0;
    for (;;) {
        size_t child = 2 * i + 1;
        if (child >= n) break;
        // Added rather than branched on: which child wins is a coin toss to the predictor.
        if (child + 1 < n) child += static_cast<size_t>(heap_[child + 1].f < heap_[child].f);
        if (!(heap_[child].f < last.f)) break;
        heap_[i] = heap_[child];
        i = child;
    }
    heap_[i] = last;
    return front;
}

bool GridPathFinder::search(int64_t sx, int64_t sz, int64_t tx, int64_t tz, std::vector<PathTurn>* turns) {
    turns->clear();
    expanded_ = 0;
    if (!nodes_ || sx < 0 || sx >= width_ || sz < 0 || sz >= height_ || tx < 0 || tx >= width_ || tz < 0 ||
        tz >= height_)
        return false;
    // Clearing every node costs the whole grid per search; a new generation clears only
    // what this search touches, with the same results.
    if (++generation_ == kGenerationLimit) {
        for (size_t i = 0; i < padded_; ++i) nodes_[i].stamp = 0;
        generation_ = 1;
    }
    heap_.clear();

    const int32_t stride = stride_;
    auto paddedIndex = [stride](int64_t x, int64_t z) { return static_cast<int32_t>((z + 1) * stride + x + 1); };
    const int32_t start = paddedIndex(sx, sz);
    const int32_t target = paddedIndex(tx, tz);
    touch(start).stamp |= kClosed;
    int32_t current = start;
    for (;;) {
        ++expanded_;
        const Node& cur = nodes_[current];
        const uint8_t curCode = static_cast<uint8_t>(cur.stamp & kCodeMask);
        const int64_t curG = cur.g;
        const int64_t cx = cellX(current), cz = cellZ(current);
        // dx outer, dy inner: the visiting order decides among equal costs.
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const int32_t index = current + dy * stride + dx;
                if (flags_[index] & kMaskBlocked) continue;
                Node& next = touch(index);
                if (next.stamp & kClosed) continue;
                const uint8_t code = directionCode(dx, dy);
                if (index == target) {
                    next.parent = current;
                    next.stamp = (next.stamp & ~kCodeMask) | code;
                    goto found;
                }
                const bool diagonal = dx != 0 && dy != 0;
                if (diagonal && ((flags_[current + dx] & kMaskBlocked) || (flags_[current + dy * stride] & kMaskBlocked)))
                    continue;
                const int64_t cost = curG + (diagonal ? kDiagonalCost : kStraightCost) + (code != curCode ? kTurnCost : 0);
                if (next.g == 0 || cost < next.g) {
                    next.g = cost;
                    next.parent = current;
                    next.stamp = (next.stamp & ~kCodeMask) | code;
                    const int64_t nx = cx + dx, nz = cz + dy;
                    const int64_t h = ((tx > nx ? tx - nx : nx - tx) + (tz > nz ? tz - nz : nz - tz)) * kHeuristicCost;
                    push(HeapEntry{cost + h, index});
                }
            }
        }
        // Entries of nodes closed since they were pushed are stale.
        for (;;) {
            if (heap_.empty()) return false;
            current = pop().index;
            if (!(nodes_[current].stamp & kClosed)) break;
        }
        nodes_[current].stamp |= kClosed;
    }

found:
    auto codeOf = [this](int32_t i) { return static_cast<uint8_t>(nodes_[i].stamp & kCodeMask); };
    for (int32_t i = target;; i = nodes_[i].parent) {
        if (flags_[i] & kMaskSpecial) nodes_[i].stamp = (nodes_[i].stamp & ~kCodeMask) | kCodeSpecial;
        if (i == start) break;
    }
    // The target, then every node whose code differs from the one walked just before it.
    uint8_t previous = codeOf(target);
    turns->push_back(PathTurn{tx, tz, previous});
    for (int32_t i = nodes_[target].parent;; i = nodes_[i].parent) {
        uint8_t code = codeOf(i);
        if (code != previous) turns->push_back(PathTurn{cellX(i), cellZ(i), code});
        previous = code;
        if (i == start) break;
    }
    std::reverse(turns->begin(), turns->end());
    return true;
}

PathKind calculatePath(const GridMap& map, GridPathFinder* finder, double startX, double startZ, double targetX,
                       double targetZ, std::vector<PathPoint>* points) {
    points->clear();
    if (!map.loaded() || finder == nullptr) return PathKind::None;
    if (finder->width() != map.width() || finder->height() != map.height()) return PathKind::None;
    CellIndex s = map.pathCell(startX, startZ), t = map.pathCell(targetX, targetZ);
    if (!map.inside(s) || !map.inside(t)) return PathKind::None;
    if (map.blocked(s.cx, s.cz)) return PathKind::None;

    float goalX = zvnum::toSingle(targetX), goalZ = zvnum::toSingle(targetZ);
    int64_t tx = t.cx, tz = t.cz;
    if (map.blocked(tx, tz)) {
        // The first free cell on the way back to the start stands in for the target.
        bool found = walkLine(t.cx, t.cz, s.cx, s.cz, [&](int64_t x, int64_t z) {
            if (map.blocked(x, z)) return false;
            tx = x;
            tz = z;
            return true;
        });
        if (!found) return PathKind::None;
        map.cellCorner(tx, tz, &goalX, &goalZ);
    }
    if (tx == s.cx && tz == s.cz) return PathKind::None;

    int64_t dx = tx - s.cx, dy = tz - s.cz;
    if ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) < kStraightWalkLimit &&
        !walkLine(s.cx, s.cz, tx, tz, [&](int64_t x, int64_t z) { return map.blocked(x, z); })) {
        points->push_back(PathPoint{zvnum::toSingle(startX), zvnum::toSingle(startZ), false});
        points->push_back(PathPoint{goalX, goalZ, false});
        return PathKind::Straight;
    }

    std::vector<PathTurn> turns;
    if (!finder->search(s.cx, s.cz, tx, tz, &turns)) return PathKind::None;
    points->reserve(turns.size());
    for (const PathTurn& turn : turns) {
        PathPoint p{0, 0, turn.code == kCodeSpecial};
        map.cellCorner(turn.cx, turn.cz, &p.x, &p.z);
        points->push_back(p);
    }
    points->back().x = goalX;
    points->back().z = goalZ;
    return PathKind::Searched;
}

}  // namespace gridmap
