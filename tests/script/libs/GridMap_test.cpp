// The "gridmap" module: map loading and its refusals, the queries, the distance field, and
// walking paths checked against a reference A* written here from the search rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "script/values/ValueTypes.h"
#include "script/libs/GridMap.h"
#include "script/libs/GridPathFinder.h"
#include "script/libs/NativeLibs.h"
#include "support/GridMapFileWriter.h"
#include "support/LuaTestState.h"
#include "support/LuaValueClasses.h"

namespace {

using zvtest::GridMapSpec;
using zvtest::LuaTestState;
using zvtest::writeGridMap;

// Builds binary grid maps in memory, loads them through the script module or the C++ classes, and
// checks refusals, cell queries, distance samples and walking paths. Script tests compare printed
// text as well as results, because a query without a map returns nothing or false instead of
// raising. Random-map tests put the same query to the system's finder and to a plain reference
// search and compare both as text. The reference repeats the float rounding, move order and tie
// handling, since a route that is merely as good would still differ.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A script state as the game has it: class runtime, value classes opened, preload table.
class GridMapLua : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        toluaopen_opentolualibs(L);
        ASSERT_EQ(zvtest::loadValueClasses(L), "");
        ASSERT_TRUE(lua.run("opentolualibs()")) << lua.lastError();
        luaopen_lua_extensions(L);
        // require finds the module through the libraries opened just before, and describe needs
        // the Vector3 class loaded above. Counting the arguments with select tells a call that
        // returned nothing from one that returned nil.
        ASSERT_TRUE(lua.run(R"(
            gridmap = require 'gridmap'
            -- 'none', or the points as (x,y,z) and, after '|', the flags.
            function describe(...)
                local n, ok, points, flags = select('#', ...), ...
                if n == 0 then return 'none' end
                local out = {}
                for _, p in ipairs(points) do
                    assert(getmetatable(p) == Vector3)
                    out[#out + 1] = string.format('(%g,%g,%g)', p.x, p.y, p.z)
                end
                local text = n .. ' ' .. tostring(ok) .. ' ' .. table.concat(out, ' ')
                if flags then
                    local f = {}
                    for _, v in ipairs(flags) do f[#f + 1] = tostring(v) end
                    text = text .. ' | ' .. table.concat(f, ' ')
                end
                return text
            end
        )")) << lua.lastError();
    }

    void setBytes(const char* name, const std::string& bytes) {
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, name);
    }

    // Loads the map through the module; "" on success, else the error text.
    std::string load(const std::string& bytes) {
        setBytes("mapBytes", bytes);
        return lua.errorOf("assert(gridmap.load(mapBytes) == true)");
    }

    // eval with what the module printed to standard output.
    std::string evalPrinting(const std::string& expression, std::string* printed) {
        testing::internal::CaptureStdout();
        std::string result = lua.eval(expression);
        *printed = testing::internal::GetCapturedStdout();
        return result;
    }

    LuaTestState lua{LuaTestState::Open::ClassRuntime};
    lua_State* L = lua.L();
};

TEST(GridMapWriter, HeaderMatchesTheFileLayout) {
    GridMapSpec s(3, 2);
    s.version = 3;
    s.originX = -1000;
    s.originZ = 500;
    s.cellSize = 100;
    s.heightOffset = 0.5f;
    s.heightScale = 0;
    // Fields are little-endian 32-bit values: -1000 is FFFFFC18 and appears as 18 FC FF FF, 500 as
    // F4 01 00 00, and the float 0.5 as 00 00 00 3F.
    EXPECT_EQ(hex(writeGridMap(s).substr(0, 32)),
              "03 00 00 00 18 FC FF FF F4 01 00 00 64 00 00 00 03 00 00 00 02 00 00 00 00 00 00 3F 00 00 00 00");
}

TEST_F(GridMapLua, RefusedMapsRaiseTheLoadErrorAndLeaveNoMap) {
    GridMapSpec good(4, 3);
    good.version = 3;
    good.sdfWidth = 2;
    good.sdfHeight = 2;
    good.sdf = {1, 2, 3, 4};
    const std::string full = writeGridMap(good);
    // 32 header bytes, 4 x 3 cells with a 2-byte mask and a 2-byte height (48), 24 bytes of
    // distance field header and 2 x 2 samples of 2 bytes (8).
    ASSERT_EQ(full.size(), 32u + 48u + 24u + 8u);
    GridMapSpec negative(2, 2);
    negative.width = -2;
    std::string negativeBytes = writeGridMap(negative);
    GridMapSpec huge(1, 1);
    // 4 x 0x7FFFFFFF x 0x7FFFFFFF leaves 4 in 32 bits, just the size of one cell, so a wrapped
    // product could pass a length check.
    huge.width = 0x7FFFFFFF;
    huge.height = 0x7FFFFFFF;  // 4 x W x H wraps in 32 bits
    GridMapSpec badSdf = good;
    badSdf.sdfWidth = -1;
    // No cells, so nothing is cut short, but a path finder pads the grid by one all round.
    GridMapSpec flat(1, 1);
    flat.width = 0x7FFFFFFF;
    flat.height = 0;
    flat.masks.clear();
    GridMapSpec thin = flat;
    thin.width = 0;
    thin.height = 0x7FFFFFFF;
    // Within the cell limit, but not once padded.
    GridMapSpec padded(4095, 4095);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // 4095 x 4095 is 16,769,025 cells; with the border it becomes 4097 x 4097, or 16,785,409, and
    // the limit lies between the two. The 35-byte case is one byte short of a header and a single
    // cell.
    const Case cases[] = {
        {"35 bytes", std::string(35, '\0')},
        {"cells cut short", full.substr(0, 32 + 47)},
        {"no distance field header", full.substr(0, 32 + 48 + 23)},
        {"distance field samples cut short", full.substr(0, full.size() - 1)},
        {"negative width", negativeBytes + std::string(16, '\0')},
        {"absurd size", writeGridMap(huge)},
        {"negative field width", writeGridMap(badSdf)},
        {"height 0", writeGridMap(flat) + std::string(5, '\0')},
        {"width 0", writeGridMap(thin) + std::string(4, '\0')},
        {"padded grid past the cell limit", writeGridMap(padded)},
    };
    for (const Case& c : cases) {
        // A good map goes in first, so the checks afterwards also prove that a refused load drops
        // the map that was there.
        ASSERT_EQ(load(full), "") << c.what;
        // Cleared after the good load, so the "refused" entry must come from the bad one.
        android::clearLog();
        EXPECT_EQ(zvtest::withoutPosition(load(c.bytes)), "ferror in function 'lgridmap_load'.") << c.what;
        EXPECT_TRUE(android::logContains("refused")) << c.what;
        std::string printed;
        EXPECT_EQ(evalPrinting("select('#', gridmap.getmask(0.5, 0.5)), gridmap.sdfValid()", &printed), "0,false")
            << c.what;
        EXPECT_EQ(printed, "gmap null in function 'lgridmap_getmask'.\n") << c.what;
    }
    EXPECT_EQ(zvtest::withoutPosition(lua.errorOf("gridmap.load(nil)")), "ferror in function 'lgridmap_load'.");
    // The whole map is still accepted, and a 36-byte one-cell map is the smallest.
    EXPECT_EQ(load(full), "");
    EXPECT_EQ(load(writeGridMap(GridMapSpec(1, 1))), "");
}

TEST_F(GridMapLua, WithoutAMapTheQueriesPrintAndReturnNothing) {
    std::string printed;
    // Five queries return no value at all, which select('#') shows as 0, while sdfValid returns
    // false. calculatePath and sdfValid are silent, hence four printed lines for six calls.
    EXPECT_EQ(evalPrinting("select('#', gridmap.getmask(1, 1)), select('#', gridmap.checkmask(1, 1, 1)),"
                           "select('#', gridmap.getheight(1, 1)), select('#', gridmap.calculatePath(1, 1, 2, 2)),"
                           "select('#', gridmap.sdfSample(1, 1)), gridmap.sdfValid()",
                           &printed),
              "0,0,0,0,0,false");
    EXPECT_EQ(printed,
              "gmap null in function 'lgridmap_getmask'.\n"
              "gmap null in function 'lgridmap_checkmask'.\n"
              "gmap null in function 'lgridmap_getheight'.\n"
              "gmap null in function 'lgridmap_sdSample'.\n");
}

TEST_F(GridMapLua, QueriesReadTheCellUnderAPosition) {
    GridMapSpec s(3, 2);
    s.originX = -1000;  // -10.00
    s.originZ = 500;    // 5.00
    s.cellSize = 100;
    s.heightOffset = 0.5f;
    s.heightScale = 0.25f;
    // Cells are stored row by row. For (-8.5, 6.5) the column is (-850 + 1000) / 100 = 1.5 and the
    // row (650 - 500) / 100 = 1.5, both cut to 1, so index 1 x 3 + 1 = 4 holds mask 5. Heights are
    // offset plus sample times scale: 0.5 + 10 x 0.25 = 3.
    s.masks = {0, 1, 2, 4, 5, 0xFFFF};
    s.heights = {0, 10, 20, 30, 40, 65535};
    ASSERT_EQ(load(writeGridMap(s)), "");
    struct Case {
        const char* call;
        const char* result;
        const char* printed;
    };
    // For checkmask one shared bit is enough: mask 2 against 3 passes. Outside the map the answers
    // differ by function: getmask gives 1, checkmask the number 0, and getheight no value.
    const Case cases[] = {
        {"gridmap.getmask(-9.5, 5.5)", "0", ""},
        {"gridmap.getmask(-8.5, 5.5)", "1", ""},
        {"gridmap.getmask(-7.5, 6.5)", "65535", ""},
        {"gridmap.getmask(-8.5, 6.5)", "5", ""},
        {"gridmap.checkmask(-8.5, 6.5, 4)", "true", ""},
        {"gridmap.checkmask(-8.5, 6.5, 2)", "false", ""},
        {"gridmap.checkmask(-7.5, 5.5, 3)", "true", ""},
        {"gridmap.getheight(-8.5, 5.5)", "3", ""},
        {"gridmap.getheight(-7.5, 6.5)", "16384.25", ""},
        // Truncation toward zero: up to one cell before the origin still reads cell 0.
        {"gridmap.getmask(-10.5, 5.5)", "0", ""},
        {"gridmap.getmask(-11.5, 5.5)", "1", "out of block -1 0\n"},
        {"gridmap.getmask(-6.5, 5.5)", "1", "out of block 3 0\n"},
        {"gridmap.checkmask(-9.5, 7.5, 1)", "0", "out of block 0 2\n"},
        {"select('#', gridmap.getheight(-9.5, 3.5))", "0", "out of block 0 -1\n"},
    };
    for (const Case& c : cases) {
        std::string printed;
        EXPECT_EQ(evalPrinting(c.call, &printed), c.result) << c.call;
        EXPECT_EQ(printed, c.printed) << c.call;
    }
    // NaN and huge positions are outside, never an index made up by a bad conversion.
    for (const char* position : {"0/0", "1e300", "-1e300", "math.huge"}) {
        std::string printed;
        std::string call = std::string("gridmap.getmask(") + position + ", 5.5), gridmap.checkmask(-9.5, " + position +
                           ", 1), select('#', gridmap.getheight(" + position + ", " + position + "))";
        EXPECT_EQ(evalPrinting(call, &printed), "1,0,0") << position;
        EXPECT_EQ(printed.rfind("out of block ", 0), 0u) << position;
    }
    EXPECT_NE(lua.errorOf("gridmap.getmask('x', 1)"), "");
}

TEST_F(GridMapLua, CellSizeZeroMeansSixty) {
    GridMapSpec s(3, 1);
    s.cellSize = 0;
    s.masks = {0, 7, 0};
    ASSERT_EQ(load(writeGridMap(s)), "");
    // With 60 units per cell, 0.9 is 90 / 60 = 1.5 and falls in cell 1, while 0.5 stays in cell 0.
    // A size of 100 would put both in cell 0.
    EXPECT_EQ(lua.eval("gridmap.getmask(0.9, 0.3), gridmap.getmask(0.5, 0.3)"), "7,0");
}

TEST_F(GridMapLua, DistanceFieldSamplesBilinearly) {
    GridMapSpec v2(2, 2);
    ASSERT_EQ(load(writeGridMap(v2)), "");
    std::string printed;
    EXPECT_EQ(evalPrinting("gridmap.sdfValid(), select('#', gridmap.sdfSample(1, 1))", &printed), "false,0");
    EXPECT_EQ(printed, "gmap null in function 'lgridmap_sdSample'.\n");

    GridMapSpec s(2, 2);
    s.version = 3;
    s.sdfOriginX = 1.0f;
    s.sdfOriginZ = 2.0f;
    s.sdfSpacing = 0.5f;
    s.sdfWidth = 4;
    s.sdfHeight = 3;
    s.sdfScale = 0.01f;
    s.sdf = {0, 100, 200, 300, 1000, 1100, 1200, 1300, 5000, 5100, 5300, 65535};
    ASSERT_EQ(load(writeGridMap(s)), "");
    EXPECT_EQ(lua.eval("gridmap.sdfValid()"), "true");
    // A separate bilinear formula to compare with. For (1.3, 2.7) the field position is (0.6,
    // 1.4): row 1 blends 1000 and 1100 to 1060, row 2 blends 5000 and 5100 to 5060, and 0.6 x 1060
    // + 0.4 x 5060 = 2660, scaled to 26.6.
    auto expected = [&](double x, double z) {
        double fx = (x - 1.0) / 0.5, fz = (z - 2.0) / 0.5;
        int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
        // Both neighbours are needed, so the last column and row already count as outside: x = 2.5
        // gives fx = 3 and the answer 0.
        if (fx <= -1 || fz <= -1 || ix >= 3 || iz >= 2) return 0.0;
        double tx = fx - ix, tz = fz - iz;
        auto at = [&](int a, int b) { return double(s.sdf[b * 4 + a]); };
        return (((1 - tx) * at(ix, iz) + tx * at(ix + 1, iz)) * (1 - tz) +
                ((1 - tx) * at(ix, iz + 1) + tx * at(ix + 1, iz + 1)) * tz) *
               0.01;
    };
    const double points[][2] = {{1.0, 2.0}, {1.3, 2.7}, {2.2, 2.9}, {2.49, 2.99}, {1.75, 2.25},
                                {0.4, 2.0}, {2.5, 2.0}, {1.0, 3.0}, {1.2, 1.4}, {9, 9}};
    for (const auto& p : points) {
        lua_getglobal(L, "gridmap");
        lua_getfield(L, -1, "sdfSample");
        lua_pushnumber(L, p[0]);
        lua_pushnumber(L, p[1]);
        ASSERT_EQ(lua_pcall(L, 2, 1, 0), 0);
        double got = lua_tonumber(L, -1), want = expected(p[0], p[1]);
        lua_pop(L, 2);
        EXPECT_NEAR(got, want, 1e-4 * std::max(1.0, std::fabs(want))) << p[0] << "," << p[1];
    }
    EXPECT_EQ(lua.eval("gridmap.sdfSample(0/0, 2), gridmap.sdfSample(1e300, 2)"), "0,0");
}

TEST_F(GridMapLua, ReleaseAndIndependentStates) {
    GridMapSpec s(2, 2);
    s.masks = {3, 0, 0, 0};
    ASSERT_EQ(load(writeGridMap(s)), "");
    LuaTestState other(LuaTestState::Open::ClassRuntime);
    luaopen_lua_extensions(other.L());
    // A second state has a map of its own.
    std::string printed;
    testing::internal::CaptureStdout();
    EXPECT_EQ(other.eval("select('#', require('gridmap').getmask(0.5, 0.5))"), "0");
    printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "gmap null in function 'lgridmap_getmask'.\n");
    EXPECT_EQ(lua.eval("gridmap.getmask(0.5, 0.5)"), "3");
    EXPECT_EQ(evalPrinting("select('#', gridmap.release()), select('#', gridmap.getmask(0.5, 0.5))", &printed),
              "0,0");
    EXPECT_EQ(printed, "gmap null in function 'lgridmap_getmask'.\n");
}

// ---- paths through the module -------------------------------------------------------

TEST_F(GridMapLua, PathVectors) {
    GridMapSpec open(30, 30);
    ASSERT_EQ(load(writeGridMap(open)), "");
    // Near and in sight: a straight walk from position to position, no flags.
    EXPECT_EQ(lua.eval("describe(gridmap.calculatePath(2.5, 2.5, 7.5, 2.5))"), "2 true (2.5,0,2.5) (7.5,0,2.5)");
    EXPECT_EQ(lua.eval("describe(gridmap.calculatePath(2.5, 2.5, 2.7, 2.9))"), "none");  // same cell
    EXPECT_EQ(lua.eval("describe(gridmap.calculatePath(-5, 2.5, 7.5, 2.5))"), "none");   // start outside
    EXPECT_EQ(lua.eval("describe(gridmap.calculatePath(2.5, 2.5, 7.5, 31))"), "none");   // target outside

    // A target inside a wall ends at the corner of the first free cell on the way back.
    GridMapSpec wall(30, 30);
    for (int z = 0; z < 30; ++z)
        for (int x = 10; x <= 12; ++x) wall.mask(x, z) = 1;
    wall.mask(2, 20) = 1;
    ASSERT_EQ(load(writeGridMap(wall)), "");
    // Walking back from cell 11 meets 10, still blocked, then 9, which is free; the path ends at
    // that cell's corner (9, 5) and not at its centre.
    EXPECT_EQ(lua.eval("describe(gridmap.calculatePath(2.5, 5.5, 11.5, 5.5))"), "2 true (2.5,0,5.5) (9,0,5)");
    EXPECT_EQ(lua.eval("describe(gridmap.calculatePath(2.5, 20.5, 5.5, 5.5))"), "none");  // blocked start
    EXPECT_EQ(lua.eval("describe(gridmap.calculatePath(2.5, 5.5, 20.5, 5.5))"), "none");  // wall splits the map

    // Three special cells in a row become one flagged point.
    GridMapSpec strip(30, 3);
    // From cell 1 to cell 25 the distance is 24, past the bound for straight walks, so a search
    // runs even in open view. The run 10 to 12 is reported by its last cell, 12, and 9 is the last
    // cell before it. The start becomes a cell corner, while the target keeps its exact position.
    for (int x = 10; x <= 12; ++x) strip.mask(x, 1) = 2;
    ASSERT_EQ(load(writeGridMap(strip)), "");
    EXPECT_EQ(lua.eval("describe(gridmap.calculatePath(1.5, 1.5, 25.5, 1.5))"),
              "3 true (1,0,1) (9,0,1) (12,0,1) (25.5,0,1.5) | false false true false");

    // A map with a positive height scale has no path finder.
    GridMapSpec terrain(30, 30);
    terrain.heightScale = 0.5f;
    ASSERT_EQ(load(writeGridMap(terrain)), "");
    EXPECT_EQ(lua.eval("describe(gridmap.calculatePath(2.5, 2.5, 7.5, 2.5))"), "none");
}

// ---- reference search ----------------------------------------------------------------

// Single-precision operations emulated in double: one binary64 operation on binary32
// inputs, rounded to binary32, is the correctly rounded binary32 result.
float f32(double v) { return static_cast<float>(v); }

struct RefPoint {
    float x, z;
    bool flag;
    bool operator==(const RefPoint& o) const { return x == o.x && z == o.z && flag == o.flag; }
};

struct RefResult {
    int kind = 0;  // 0 nothing, 1 straight, 2 searched
    std::vector<RefPoint> points;
};

// A textbook A* over eight neighbours on a freshly cleared grid, with the game's step
// costs, turn penalty and heap order, and the straight-walk and wall rules in front.
class ReferencePathFinder {
public:
    explicit ReferencePathFinder(const GridMapSpec& s) : s_(s) {}

    // Turns positions into cells, moves a walled target back to free ground, tries a straight walk
    // and falls back on the search. Kind 0 comes back for a position outside, a blocked start,
    // equal cells or no route.
    RefResult find(double sx, double sz, double tx, double tz) {
        RefResult r;
        int cs = s_.cellSize == 0 ? 60 : s_.cellSize;
        // The subtraction is done in double and then narrowed, the division is done in float, and
        // the cast cuts toward zero. Rounding at another point could move a position on a cell
        // border into the neighbouring cell.
        auto cell = [&](double p, int origin) { return static_cast<long>(f32(p * 100.0 - origin) / float(cs)); };
        long x0 = cell(sx, s_.originX), y0 = cell(sz, s_.originZ);
        long x1 = cell(tx, s_.originX), y1 = cell(tz, s_.originZ);
        if (!in(x0, y0) || !in(x1, y1) || blocked(x0, y0)) return r;
        float goalX = f32(tx), goalZ = f32(tz);
        if (blocked(x1, y1)) {
            std::vector<std::pair<long, long>> back = line(x1, y1, x0, y0);
            bool found = false;
            for (auto& c : back) {
                if (!blocked(c.first, c.second)) {
                    x1 = c.first;
                    y1 = c.second;
                    found = true;
                    break;
                }
            }
            if (!found) return r;
            goalX = cornerX(x1);
            goalZ = cornerZ(y1);
        }
        // Tested after the wall step, since moving the target back can bring it onto the start
        // cell.
        if (x0 == x1 && y0 == y1) return r;
        // The bound is on the sum of both axes: 10 right and 9 down may go straight, 10 and 10
        // goes to the search.
        if (std::labs(x1 - x0) + std::labs(y1 - y0) < 20) {
            bool free = true;
            for (auto& c : line(x0, y0, x1, y1)) free = free && !blocked(c.first, c.second);
            if (free) {
                r.kind = 1;
                r.points = {{f32(sx), f32(sz), false}, {goalX, goalZ, false}};
                return r;
            }
        }
        if (!search(x0, y0, x1, y1, &r)) return RefResult{};
        r.kind = 2;
        // The search returns cell corners; the last one is replaced by the goal, the first stays a
        // corner.
        r.points.back().x = goalX;
        r.points.back().z = goalZ;
        return r;
    }

private:
    // A heap entry with its estimated total cost. One cell may have several entries, as
    // improvements are pushed without removing the older ones.
    struct Entry {
        long x, y;
        long long f;
    };

    bool in(long x, long y) const { return x >= 0 && y >= 0 && x < s_.width && y < s_.height; }
    bool blocked(long x, long y) const { return !in(x, y) || (s_.maskAt(x, y) & 1); }
    float cornerX(long x) const { return f32((double(s_.originX) + double(x) * cellSize()) / 100.0); }
    float cornerZ(long z) const { return f32((double(s_.originZ) + double(z) * cellSize()) / 100.0); }
    int cellSize() const { return s_.cellSize == 0 ? 60 : s_.cellSize; }

    // Lists the cells from the first point to the last, leaving out the first and taking one step
    // per cell of the longer axis. The shorter axis is cut toward zero, not rounded: (0,0) to
    // (4,2) gives (1,0), (2,1), (3,1), (4,2). The result is empty when both ends are the same
    // cell.
    static std::vector<std::pair<long, long>> line(long x0, long y0, long x1, long y1) {
        std::vector<std::pair<long, long>> out;
        long n = std::max(std::labs(x1 - x0), std::labs(y1 - y0));
        if (n == 0) return out;
        float sx = f32(double(x1 - x0) / double(n)), sy = f32(double(y1 - y0) / double(n));
        for (long k = 1; k <= n; ++k)
            out.push_back({static_cast<long>(f32(double(x0) + double(f32(double(k) * sx)))),
                           static_cast<long>(f32(double(y0) + double(f32(double(k) * sy))))});
        return out;
    }

    // Numbers the moves 1 to 9, so (1, 0) is 2 x 3 + 1 + 1 = 8. The centre would be 5 and becomes
    // 13, but no cell gets it, because the current cell is closed before its neighbours are looked
    // at. 0 stays free for the start and 10 for special cells.
    static int code(int dx, int dy) { return (dx + 1) * 3 + (dy + 1) + 1 == 5 ? 13 : (dx + 1) * 3 + (dy + 1) + 1; }

    // Binary min-heap on f: an entry climbs only past strictly greater parents; the root's
    // replacement sinks toward the right child only when it is strictly smaller than the
    // left, while that child is strictly smaller than it.
    void heapPush(Entry e) {
        heap_.push_back(e);
        size_t i = heap_.size() - 1;
        // Strict comparison leaves equal costs in place. Which of two equal entries is popped
        // first decides between equally cheap routes, so this has to match the system's heap.
        while (i > 0 && e.f < heap_[(i - 1) / 2].f) {
            std::swap(heap_[i], heap_[(i - 1) / 2]);
            i = (i - 1) / 2;
        }
    }
    Entry heapPop() {
        Entry top = heap_.front();
        heap_.front() = heap_.back();
        heap_.pop_back();
        size_t i = 0;
        for (;;) {
            size_t l = 2 * i + 1, r = l + 1, c = l;
            if (l >= heap_.size()) break;
            if (r < heap_.size() && heap_[r].f < heap_[l].f) c = r;
            if (!(heap_[c].f < heap_[i].f)) break;
            std::swap(heap_[c], heap_[i]);
            i = c;
        }
        return top;
    }

    // Expands cells from the start, closing the cheapest heap entry in turn, until the target
    // turns up as a neighbour. Then the parents are followed back and the route is reduced to the
    // cells where the direction code changes. Returns false, with no points added, when the heap
    // runs dry.
    bool search(long sx, long sy, long tx, long ty, RefResult* r) {
        size_t n = size_t(s_.width) * s_.height;
        // 0 means not reached yet. That is unambiguous because a step costs at least 10000, and
        // the start, which also has 0, is closed from the beginning.
        std::vector<long long> g(n, 0);
        std::vector<int> dir(n, 0);
        std::vector<long> parent(n, -1);
        std::vector<char> closed(n, 0);
        heap_.clear();
        auto idx = [&](long x, long y) { return size_t(y) * s_.width + x; };
        closed[idx(sx, sy)] = 1;
        long cx = sx, cy = sy;
        bool reached = false;
        while (!reached) {
            size_t ci = idx(cx, cy);
            for (int dx = -1; dx <= 1 && !reached; ++dx) {
                for (int dy = -1; dy <= 1 && !reached; ++dy) {
                    long nx = cx + dx, ny = cy + dy;
                    if (blocked(nx, ny) || closed[idx(nx, ny)]) continue;
                    size_t ni = idx(nx, ny);
                    // The search stops when the target is first seen beside the current cell, not
                    // when it is popped, and before the corner rule below. A last diagonal step
                    // may therefore pass a blocked side cell, and the route need not be the
                    // cheapest.
                    if (nx == tx && ny == ty) {
                        parent[ni] = long(ci);
                        dir[ni] = code(dx, dy);
                        reached = true;
                        break;
                    }
                    if (dx && dy && (blocked(cx + dx, cy) || blocked(cx, cy + dy))) continue;
                    long long step = (dx && dy) ? 14142 : 10000;
                    // The start has code 0, which matches no move, so the first step pays the
                    // penalty as well: 25000 when straight, then 10000 for going on in the same
                    // direction.
                    if (code(dx, dy) != dir[ci]) step += 15000;
                    long long cost = g[ci] + step;
                    if (g[ni] == 0 || cost < g[ni]) {
                        g[ni] = cost;
                        parent[ni] = long(ci);
                        dir[ni] = code(dx, dy);
                        // The estimate counts both axes at 10000, so a diagonal is rated 20000
                        // though it costs 14142. It can exceed the true remaining cost, and the
                        // order of expansion then affects the route found.
                        heapPush({nx, ny, cost + (std::labs(tx - nx) + std::labs(ty - ny)) * 10000LL});
                    }
                }
            }
            if (reached) break;
            Entry e;
            // Entries left over from dearer routes to a cell are skipped, since a cheaper entry
            // has already closed it.
            do {
                if (heap_.empty()) return false;
                e = heapPop();
            } while (closed[idx(e.x, e.y)]);
            closed[idx(e.x, e.y)] = 1;
            cx = e.x;
            cy = e.y;
        }
        // Target to start: special cells first, then the nodes where the code changes.
        std::vector<size_t> chain;
        // The start's parent stays -1, as closed cells are not written to, and that ends the walk.
        for (long i = long(idx(tx, ty)); i != -1; i = parent[i]) chain.push_back(size_t(i));
        for (size_t i : chain)
            if (s_.masks[i] & 2) dir[i] = 10;
        std::vector<size_t> turns;
        // Seen from the target, the cell kept is the first with a new code, which is the last of
        // its run in walking direction. Special cells share code 10, so a run of them collapses in
        // the same way.
        for (size_t k = 0; k < chain.size(); ++k)
            if (k == 0 || dir[chain[k]] != dir[chain[k - 1]]) turns.push_back(chain[k]);
        for (size_t k = turns.size(); k-- > 0;) {
            long x = long(turns[k] % s_.width), y = long(turns[k] / s_.width);
            r->points.push_back({cornerX(x), cornerZ(y), dir[turns[k]] == 10});
        }
        return true;
    }

    const GridMapSpec& s_;
    std::vector<Entry> heap_;
};

RefResult systemPath(const gridmap::GridMap& map, gridmap::GridPathFinder* finder, double sx, double sz, double tx,
                     double tz) {
    std::vector<gridmap::PathPoint> points;
    RefResult r;
    gridmap::PathKind kind = gridmap::calculatePath(map, finder, sx, sz, tx, tz, &points);
    r.kind = kind == gridmap::PathKind::None ? 0 : kind == gridmap::PathKind::Straight ? 1 : 2;
    for (const auto& p : points) r.points.push_back({p.x, p.z, p.special});
    return r;
}

std::string describe(const RefResult& r) {
    std::string out = std::to_string(r.kind) + ":";
    for (const auto& p : r.points)
        out += " (" + std::to_string(p.x) + "," + std::to_string(p.z) + (p.flag ? ",s)" : ")");
    return out;
}

TEST(GridPathSearch, AgreesWithTheReferenceOnRandomMaps) {
    // A fixed seed repeats the same maps, so the map and query numbers in a failure can be found
    // again.
    std::mt19937 rng(20240611);
    int searched = 0, straight = 0, none = 0;
    for (int m = 0; m < 300; ++m) {
        int w = std::uniform_int_distribution<int>(4, 56)(rng);
        int h = std::uniform_int_distribution<int>(4, 56)(rng);
        GridMapSpec s(w, h);
        const int cellSizes[] = {100, 0, 37, 250};
        s.cellSize = cellSizes[m % 4];
        s.originX = std::uniform_int_distribution<int>(-5000, 5000)(rng);
        s.originZ = std::uniform_int_distribution<int>(-5000, 5000)(rng);
        double density = std::uniform_real_distribution<double>(0.0, 0.42)(rng);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (auto& mask : s.masks) {
            if (unit(rng) < density) mask |= 1;
            if (unit(rng) < 0.12) mask |= 2;
            // Bit 8 is neither wall nor special in the reference, so it must not change a route.
            if (unit(rng) < 0.1) mask |= 8;
        }
        gridmap::GridMap map;
        std::string bytes = writeGridMap(s);
        ASSERT_EQ(map.load(bytes.data(), bytes.size()), gridmap::LoadStatus::Ok);
        gridmap::GridPathFinder finder;  // reused across the map's queries
        ASSERT_TRUE(finder.reset(map));
        ReferencePathFinder reference(s);
        int cs = s.cellSize == 0 ? 60 : s.cellSize;
        // Cell centres stay clear of the borders, where rounding would decide the cell. With size
        // 37 and origin 0, cell 3 gives 3.5 x 37 / 100 = 1.295.
        auto centre = [&](int c, int origin) { return (origin + (c + 0.5) * cs) / 100.0; };
        for (int q = 0; q < 6; ++q) {
            int x0 = std::uniform_int_distribution<int>(0, w - 1)(rng);
            int y0 = std::uniform_int_distribution<int>(0, h - 1)(rng);
            int x1 = std::uniform_int_distribution<int>(0, w - 1)(rng);
            int y1 = std::uniform_int_distribution<int>(0, h - 1)(rng);
            double sx = centre(x0, s.originX), sz = centre(y0, s.originZ);
            double tx = centre(x1, s.originX), tz = centre(y1, s.originZ);
            RefResult want = reference.find(sx, sz, tx, tz);
            RefResult got = systemPath(map, &finder, sx, sz, tx, tz);
            ASSERT_EQ(describe(got), describe(want)) << "map " << m << " query " << q;
            (want.kind == 2 ? searched : want.kind == 1 ? straight : none)++;
        }
    }
    // The random maps reach every kind of answer, mostly through the search.
    EXPECT_GT(searched, 600);
    EXPECT_GT(straight, 50);
    EXPECT_GT(none, 100);
}

TEST(GridPathSearch, TurningPointsAreNotCapped) {
    // A serpentine: walls across every other row, open at alternating ends, so the path
    // turns four times per wall.
    const int w = 6, h = 601;
    GridMapSpec s(w, h);
    // Walls fill the 300 odd rows from 1 to 599. Row 1 is open at x = 5, row 3 at x = 0, and so
    // on.
    for (int z = 1; z < h; z += 2)
        for (int x = 0; x < w; ++x)
            if (x != ((z / 2) % 2 == 0 ? w - 1 : 0)) s.mask(x, z) = 1;
    std::string bytes = writeGridMap(s);
    gridmap::GridMap map;
    ASSERT_EQ(map.load(bytes.data(), bytes.size()), gridmap::LoadStatus::Ok);
    gridmap::GridPathFinder finder;
    ASSERT_TRUE(finder.reset(map));
    RefResult got = systemPath(map, &finder, 0.5, 0.5, 0.5, h - 0.5);
    EXPECT_EQ(got.kind, 2);
    // Each wall adds the cell where the route turns toward the gap and the one it reaches behind
    // it; 300 x 2 and the start give 601 points.
    EXPECT_GT(got.points.size(), 600u);
    ReferencePathFinder reference(s);
    EXPECT_EQ(describe(got), describe(reference.find(0.5, 0.5, 0.5, h - 0.5)));
}

TEST(GridPathSearch, FinderOfAnotherMapAnswersNothing) {
    std::string small = writeGridMap(GridMapSpec(4, 4)), big = writeGridMap(GridMapSpec(8, 8));
    gridmap::GridMap smallMap, bigMap;
    ASSERT_EQ(smallMap.load(small.data(), small.size()), gridmap::LoadStatus::Ok);
    ASSERT_EQ(bigMap.load(big.data(), big.size()), gridmap::LoadStatus::Ok);
    gridmap::GridPathFinder finder;
    ASSERT_TRUE(finder.reset(smallMap));
    EXPECT_EQ(systemPath(bigMap, &finder, 0.5, 0.5, 7.5, 7.5).kind, 0);
    std::vector<gridmap::PathTurn> turns;
    // search takes cells, not positions, and has to check them against its own 4 x 4 grid.
    EXPECT_FALSE(finder.search(0, 0, 7, 7, &turns));  // cells beyond the finder's grid
    EXPECT_TRUE(turns.empty());
    EXPECT_TRUE(finder.search(0, 0, 3, 3, &turns));
}

}  // namespace
