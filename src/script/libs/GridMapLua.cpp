// The Lua module "gridmap": one walkability map per Lua state, its queries and walking
// paths. The map and its path finder live in a userdata shared by the module's functions
// as their upvalue, so closing the state frees them.
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "base/LogTag.h"
#include "platform/android/AndroidLog.h"
#include "script/values/ValueTypes.h"
#include "script/libs/GridMap.h"
#include "script/libs/GridPathFinder.h"
#include "script/libs/NativeLibs.h"
#include "script/libs/NumberConversion.h"

namespace {

using gridmap::CellIndex;
using gridmap::GridMap;
using gridmap::GridPathFinder;

// Registry key of the metatable whose __gc destroys a GridMapState.
const char* const kStateMeta = "gridmap.state";

// The finder holds its own copy of the map's size and flags, so it answers only for the map it was
// reset with; both are therefore replaced and dropped together.
struct GridMapState {
    GridMap map;
    std::unique_ptr<GridPathFinder> finder;

    void release() {
        finder.reset();
        map.clear();
    }
};

// Valid only inside closures made by luaopen_gridmap, which carry the userdata as upvalue 1.
// stateGc is not one of them and gets the userdata as its argument.
GridMapState& stateOf(lua_State* L) {
    return *static_cast<GridMapState*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int stateGc(lua_State* L) {
    // Only the destructor runs here: Lua owns the userdata block and frees it itself, so a delete
    // would free it twice.
    static_cast<GridMapState*>(lua_touserdata(L, 1))->~GridMapState();
    return 0;
}

// Script-facing lines go to standard output, as the module always printed them.
void printLine(const char* text) {
    std::printf("%s\n", text);
    // Flushed at once because stdout may be fully buffered when it is not a terminal, and the line
    // could otherwise appear late or be lost in a crash.
    std::fflush(stdout);
}

void printOutOfBlock(const CellIndex& c) {
    std::printf("out of block %" PRId64 " %" PRId64 "\n", c.cx, c.cz);
    std::fflush(stdout);
}

// The cell under the world position in arguments 1 and 2; false, with `noMap` printed,
// when no map is loaded.
bool cellAtArguments(lua_State* L, const GridMap& map, const char* noMap, CellIndex* c) {
    // Tested before the arguments are read, so without a map even a missing or non-numeric
    // coordinate raises no Lua error.
    if (!map.loaded()) {
        printLine(noMap);
        return false;
    }
    *c = map.queryCell(luaL_checknumber(L, 1), luaL_checknumber(L, 2));
    return true;
}

const char* loadStatusText(gridmap::LoadStatus status) {
    switch (status) {
        case gridmap::LoadStatus::TooShort: return "shorter than the 36-byte minimum";
        case gridmap::LoadStatus::Truncated: return "shorter than its header announces";
        case gridmap::LoadStatus::BadSize: return "a dimension below 1 or too many cells";
        case gridmap::LoadStatus::Ok: break;
    }
    return "accepted";
}

int lgridmap_load(lua_State* L) {
    GridMapState& s = stateOf(L);
    size_t size = 0;
    // The strict type test keeps numbers from being converted to text; anything but a string goes
    // in as a null pointer with size 0.
    const char* bytes = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &size) : nullptr;
    // The old map goes before the new bytes are judged, so a refused load does not bring the
    // previous map back.
    s.release();
    gridmap::LoadStatus status = s.map.load(bytes, size);
    if (status != gridmap::LoadStatus::Ok) {
        android::logPrint(android::LOG_ERROR, kZorvaneLogTag, "gridmap: map of %zu bytes refused: %s", size,
                          loadStatusText(status));
        // The script sees the same message for a refused map and for lack of memory; only the log
        // tells them apart.
        return luaL_error(L, "ferror in function 'lgridmap_load'.");
    }
    // A map that wants no finder still serves mask and height queries, but calculatePath then
    // returns nothing for it.
    if (s.map.wantsPathFinder()) {
        s.finder.reset(new (std::nothrow) GridPathFinder());
        if (!s.finder || !s.finder->reset(s.map)) {
            android::logPrint(android::LOG_ERROR, kZorvaneLogTag, "gridmap: no memory for a path finder of %d x %d cells",
                              s.map.width(), s.map.height());
            // luaL_error does not return, so the state is emptied first; otherwise a map without
            // its finder would stay loaded. The log call above still needs the map's size and so
            // precedes this.
            s.release();
            return luaL_error(L, "ferror in function 'lgridmap_load'.");
        }
    }
    lua_pushboolean(L, 1);
    return 1;
}

// Returns nothing without a map, 1 for a position outside the grid, and the cell's mask otherwise.
int lgridmap_getmask(lua_State* L) {
    const GridMap& map = stateOf(L).map;
    CellIndex c;
    if (!cellAtArguments(L, map, "gmap null in function 'lgridmap_getmask'.", &c)) return 0;
    if (!map.inside(c)) {
        printOutOfBlock(c);
        lua_pushnumber(L, 1);
        return 1;
    }
    lua_pushnumber(L, map.mask(c.cx, c.cz));
    return 1;
}

int lgridmap_checkmask(lua_State* L) {
    const GridMap& map = stateOf(L).map;
    CellIndex c;
    if (!cellAtArguments(L, map, "gmap null in function 'lgridmap_checkmask'.", &c)) return 0;
    // The fraction is dropped and negatives keep their two's-complement bits: 3.9 becomes 3, which
    // matches a mask of 2 since 2 & 3 is 2, while -1 tests all 64 bits. Read before the grid test,
    // so a missing third argument is an error outside the grid too.
    uint64_t bits = zvnum::integerBits(luaL_checknumber(L, 3));
    if (!map.inside(c)) {
        printOutOfBlock(c);
        lua_pushnumber(L, 0);
        return 1;
    }
    lua_pushboolean(L, (map.mask(c.cx, c.cz) & bits) != 0);
    return 1;
}

int lgridmap_getheight(lua_State* L) {
    const GridMap& map = stateOf(L).map;
    CellIndex c;
    if (!cellAtArguments(L, map, "gmap null in function 'lgridmap_getheight'.", &c)) return 0;
    if (!map.inside(c)) {
        printOutOfBlock(c);
        // No result at all, so a script assigning the call gets nil rather than a height it could
        // mistake for a real one.
        return 0;
    }
    lua_pushnumber(L, map.worldHeight(c.cx, c.cz));
    return 1;
}

int lgridmap_release(lua_State* L) {
    // Empties the state but keeps the userdata, so the module's functions stay callable and load
    // can fill it again.
    stateOf(L).release();
    return 0;
}

int lgridmap_sdfValid(lua_State* L) {
    lua_pushboolean(L, stateOf(L).map.hasSdf());
    return 1;
}

// Scripts know this as sdfSample; the printed message carries the C++ name instead.
int lgridmap_sdSample(lua_State* L) {
    const GridMap& map = stateOf(L).map;
    if (!map.hasSdf()) {
        printLine("gmap null in function 'lgridmap_sdSample'.");
        return 0;
    }
    lua_pushnumber(L, map.sdfSample(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
    return 1;
}

// Returns nothing when there is no path, true and the points for a straight walk, or true, the
// points and a parallel table of special flags for a searched one.
int lgridmap_calculatePath(lua_State* L) {
    GridMapState& s = stateOf(L);
    if (!s.map.loaded()) return 0;
    // All four numbers are read before the vector exists: a Lua error may leave by longjmp, which
    // would skip its destructor.
    double sx = luaL_checknumber(L, 1), sz = luaL_checknumber(L, 2);
    double tx = luaL_checknumber(L, 3), tz = luaL_checknumber(L, 4);
    std::vector<gridmap::PathPoint> points;
    gridmap::PathKind kind = gridmap::calculatePath(s.map, s.finder.get(), sx, sz, tx, tz, &points);
    // Also the answer for a null finder, an end outside the grid, a blocked start, or a start and
    // target in the same cell.
    if (kind == gridmap::PathKind::None) return 0;
    lua_pushboolean(L, 1);
    int count = static_cast<int>(points.size());
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        // The middle component is always 0; a script that needs the ground height must ask
        // getheight.
        tolua_pushvec3(L, points[i].x, 0, points[i].z);
        lua_rawseti(L, -2, i + 1);
    }
    // Both points of a straight walk are unflagged, so the flag table is omitted and the script's
    // third value is nil.
    if (kind == gridmap::PathKind::Straight) return 2;
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        lua_pushboolean(L, points[i].special);
        lua_rawseti(L, -2, i + 1);
    }
    return 3;
}

}  // namespace

int luaopen_gridmap(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"load", lgridmap_load},
        {"getmask", lgridmap_getmask},
        {"checkmask", lgridmap_checkmask},
        {"getheight", lgridmap_getheight},
        {"release", lgridmap_release},
        {"sdfValid", lgridmap_sdfValid},
        {"sdfSample", lgridmap_sdSample},
        {"calculatePath", lgridmap_calculatePath},
        {nullptr, nullptr},
    };
    lua_newtable(L);
    void* memory = lua_newuserdata(L, sizeof(GridMapState));
    // Built before the metatable is attached, since __gc would otherwise run the destructor on raw
    // memory.
    new (memory) GridMapState();
    // Pushes the metatable either way, but returns 0 when the name is already registered, so __gc
    // is set just once per Lua state.
    if (luaL_newmetatable(L, kStateMeta)) {
        lua_pushcfunction(L, stateGc);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    for (const luaL_Reg* f = functions; f->name; ++f) {
        // Each closure takes its own copy of the reference to the one userdata. With the closure
        // on top, the stack is module table, userdata, closure, hence index -3 below.
        lua_pushvalue(L, -1);
        lua_pushcclosure(L, f->func, 1);
        lua_setfield(L, -3, f->name);
    }
    // Drops the userdata from the stack and leaves the module table as the result; the closures
    // keep the state alive.
    lua_pop(L, 1);
    return 1;
}
