// Grid maps of outside bytes: the load, a path finder for maps that get one, every query at
// cells chosen by the input, and a walk between two of them. A map that loads gets its path
// finder, and an answer has the points its kind promises.
//
// Input: four u8 cell choices (start x, z, target x, z, each taken modulo the grid), then
// the map's bytes.
#include <cmath>
#include <vector>

#include "FuzzSupport.h"
#include "script/libs/GridMap.h"
#include "script/libs/GridPathFinder.h"

namespace {

// The world position of the middle of cell (cx, cz).
void cellMiddle(const gridmap::GridMap& map, int64_t cx, int64_t cz, double* x, double* z) {
    *x = (map.originX() + (double(cx) + 0.5) * map.cellSize()) / 100.0;
    *z = (map.originZ() + (double(cz) + 0.5) * map.cellSize()) / 100.0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    zvfuzz::InputReader in(data, size);
    const uint8_t choice[4] = {in.byte(), in.byte(), in.byte(), in.byte()};
    const std::vector<uint8_t> bytes = in.rest();
    gridmap::GridMap map;
    if (map.load(reinterpret_cast<const char*>(bytes.data()), bytes.size()) != gridmap::LoadStatus::Ok) return 0;
    ZV_FUZZ_CHECK(map.width() >= 1 && map.height() >= 1);
    gridmap::GridPathFinder finder;
    const bool hasFinder = map.wantsPathFinder();
    if (hasFinder) ZV_FUZZ_CHECK(finder.reset(map));

    double sx, sz, tx, tz;
    cellMiddle(map, choice[0] % map.width(), choice[1] % map.height(), &sx, &sz);
    cellMiddle(map, choice[2] % map.width(), choice[3] % map.height(), &tx, &tz);
    for (double x : {sx, tx, -1e30, 1e30, std::nan("")}) {
        for (double z : {sz, tz}) {
            gridmap::CellIndex c = map.queryCell(x, z);
            if (map.inside(c)) {
                map.mask(c.cx, c.cz);
                map.worldHeight(c.cx, c.cz);
            }
            map.pathCell(x, z);
            map.sdfSample(x, z);
        }
    }
    std::vector<gridmap::PathPoint> points;
    gridmap::PathKind kind = gridmap::calculatePath(map, hasFinder ? &finder : nullptr, sx, sz, tx, tz, &points);
    // A straight walk is its two ends; a search gives its turning points, at least the
    // target (a road over special cells only collapses into that one point).
    if (kind == gridmap::PathKind::Straight) ZV_FUZZ_CHECK(points.size() == 2);
    if (kind == gridmap::PathKind::Searched) ZV_FUZZ_CHECK(!points.empty());
    for (const gridmap::PathPoint& p : points) ZV_FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.z));
    return 0;
}
