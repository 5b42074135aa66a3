// Grid maps from the grid-map writer: walls to walk round, special cells, a distance field.
#include "FuzzSeeds.h"
#include "support/GridMapFileWriter.h"

namespace {

std::string input(uint8_t sx, uint8_t sz, uint8_t tx, uint8_t tz, const std::string& map) {
    return std::string{char(sx), char(sz), char(tx), char(tz)} + map;
}

}  // namespace

ZV_FUZZ_SEEDS(gridmap) {
    zvtest::GridMapSpec open(6, 4);
    seeds.add("open-straight", input(0, 0, 5, 3, zvtest::writeGridMap(open)));

    zvtest::GridMapSpec walls(24, 24);
    walls.cellSize = 50;
    walls.originX = -600;
    for (int z = 0; z < 20; ++z) walls.mask(12, z) = 1;  // a wall with a gap at the top
    for (int x = 3; x < 9; ++x) walls.mask(x, 8) = 2;     // special cells on the way
    walls.mask(20, 2) = 1;                                // a blocked target
    seeds.add("wall", input(2, 2, 20, 2, zvtest::writeGridMap(walls)));

    zvtest::GridMapSpec field(8, 8);
    field.version = 3;
    field.heightScale = 0.25f;  // a height map: no path finder
    field.heights.assign(64, 40);
    field.sdfWidth = 4;
    field.sdfHeight = 3;
    field.sdfSpacing = 2;
    field.sdf = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};
    seeds.add("distance-field", input(1, 1, 6, 6, zvtest::writeGridMap(field)));
}
