/*
 * Registers a small set of native classes for Lua tests: a base with a derived class, a grid
 * indexed by integers, a class with no members, a static class and an enum. The objects live in
 * one process-wide store and Lua holds only an index into it, which self() turns back into the
 * object. registerSampleClasses() has to run before objects are pushed, since it empties the store
 * and records the class references that pushing looks up. Counters in the same store show how
 * often certain getters ran.
 */
#include "support/LuaSampleClasses.h"

#include <map>
#include <memory>
#include <vector>

#include "script/classes/ClassRuntime.h"

namespace zvtest {
namespace {

// One struct serves all the classes: `kind` carries the class name, `radius` matters to circles
// and `items` to grids.
struct SampleObject {
    std::string kind;
    double radius = 0;
    double tag = 0;
    std::map<lua_Integer, double> items;
};

// Objects are held by pointer, so the address self() returns survives growth of the vector. A
// released slot stays empty and is not reused, so an old index cannot reach a newer object until
// the next registration clears the list.
struct SampleStore {
    std::vector<std::unique_ptr<SampleObject>> objects;  // index -> object
    std::map<std::string, int> refs;
    SampleCounters counters;
};

SampleStore& store() {
    static SampleStore s;
    return s;
}

// The receiver: an object-index userdata or a peer's base table bound to one.
SampleObject* self(lua_State* L) {
    // Three cases are refused: a released or lower index, one past the end, and a slot whose
    // object is gone. lua_error() does not return, so callers use the result without a null check.
    int32_t index = tolua_rawnetobj(L, 1);
    auto& objects = store().objects;
    if (index > kToluaReleasedIndex && static_cast<size_t>(index) < objects.size() && objects[index]) {
        return objects[index].get();
    }
    tolua_argerror(L, 1, "sample object expected");
    lua_error(L);
    return nullptr;
}

int32_t addObject(const std::string& kind, double radius) {
    auto& objects = store().objects;
    // Indexes 0 and 1 are never objects: 1 marks a released one.
    if (objects.size() < 2) objects.resize(2);
    auto object = std::make_unique<SampleObject>();
    object->kind = kind;
    object->radius = radius;
    objects.push_back(std::move(object));
    return static_cast<int32_t>(objects.size() - 1);
}

int shapeDescribe(lua_State* L) {
    lua_pushstring(L, ("shape:" + self(L)->kind).c_str());
    return 1;
}

int shapeGetKind(lua_State* L) {
    lua_pushstring(L, self(L)->kind.c_str());
    return 1;
}

int shapeGetTag(lua_State* L) {
    lua_pushnumber(L, self(L)->tag);
    return 1;
}

int shapeSetTag(lua_State* L) {
    self(L)->tag = luaL_checknumber(L, 2);
    return 0;
}

int shapeGeti(lua_State* L) {
    // The answer depends on the key alone, so index 3 gives 30 on whatever object it is asked.
    lua_pushnumber(L, luaL_checknumber(L, 2) * 10);
    return 1;
}

// Counts its own live instances, so a test can tell from the counter whether a destructor ran on
// an error path.
struct GuardCounter {
    GuardCounter() { ++store().counters.liveGuards; }
    ~GuardCounter() { --store().counters.liveGuards; }
};

int shapeGetFailing(lua_State* L) {
    GuardCounter alive;
    // The text is built while the guard lives, so it says 1 when no other guard exists.
    std::string text = "shape failed while " + std::to_string(store().counters.liveGuards) + " guard alive";
    lua_pushstring(L, text.c_str());
    return tolua_guarderror(L);
}

int circleNew(lua_State* L) {
    double radius = luaL_optnumber(L, 1, 1);
    pushSampleObject(L, "Circle", radius);
    return 1;
}

int circleArea(lua_State* L) {
    double r = self(L)->radius;
    // The factor is 3, not pi, which keeps results exact for small whole numbers: radius 2 gives
    // 12.
    lua_pushnumber(L, 3.0 * r * r);
    return 1;
}

int circleGetRadius(lua_State* L) {
    lua_pushnumber(L, self(L)->radius);
    return 1;
}

int circleSetRadius(lua_State* L) {
    self(L)->radius = luaL_checknumber(L, 2);
    return 0;
}

int gridNew(lua_State* L) {
    pushSampleObject(L, "Grid");
    return 1;
}

int gridGeti(lua_State* L) {
    SampleObject* grid = self(L);
    // find() rather than operator[], so that reading an absent key gives nil and does not insert a
    // zero.
    auto it = grid->items.find(luaL_checkinteger(L, 2));
    if (it == grid->items.end()) {
        lua_pushnil(L);
    } else {
        lua_pushnumber(L, it->second);
    }
    return 1;
}

int gridSeti(lua_State* L) {
    // A nil value raises an argument error here; it does not remove the entry.
    self(L)->items[luaL_checkinteger(L, 2)] = luaL_checknumber(L, 3);
    return 0;
}

int clockGetFrame(lua_State* L) {
    // The value grows by one with each read, so a cached result would show as a repeated number;
    // Reset starts it again from 1.
    lua_pushinteger(L, ++store().counters.frameReads);
    return 1;
}

int clockGetScale(lua_State* L) {
    lua_pushnumber(L, store().counters.clockScale);
    return 1;
}

int clockSetScale(lua_State* L) {
    // Static setters get (class table, value).
    store().counters.clockScale = luaL_checknumber(L, 2);
    return 0;
}

int clockReset(lua_State*) {
    store().counters.frameReads = 0;
    return 0;
}

int modeGetDynamic(lua_State* L) {
    // With the counter at 0 the first read gives 101 and the next 102, so this value too reveals
    // whether the getter ran again.
    lua_pushinteger(L, 100 + ++store().counters.dynamicReads);
    return 1;
}

// Expects the class table on top of the stack; once name and function are pushed it sits at -3.
// The raw set bypasses any __newindex the table may have.
void method(lua_State* L, const char* name, lua_CFunction f) {
    lua_pushstring(L, name);
    lua_pushcfunction(L, f);
    lua_rawset(L, -3);
}

}  // namespace

void registerSampleClasses(lua_State* L) {
    SampleStore& s = store();
    // The store outlives a Lua state, so objects, references and counters of an earlier
    // registration are dropped first.
    s.objects.clear();
    s.refs.clear();
    s.counters = SampleCounters{};

    // The globals table stays on the stack below the whole registration and is popped at the end.
    lua_pushvalue(L, LUA_GLOBALSINDEX);

    // The returned reference is kept for two uses: as the base of Circle below, and in `refs` for
    // pushing objects later. Classes without a base pass 0.
    int shape = tolua_beginclass(L, "Shape", 0);
    method(L, "Describe", shapeDescribe);
    method(L, ".geti", shapeGeti);
    tolua_variable1(L, "kind", shapeGetKind, nullptr);
    tolua_variable1(L, "tag", shapeGetTag, shapeSetTag);
    tolua_variable1(L, "failing", shapeGetFailing, nullptr);
    tolua_endclass(L);
    s.refs["Shape"] = shape;

    int circle = tolua_beginclass(L, "Circle", shape);
    method(L, "New", circleNew);
    method(L, "Area", circleArea);
    tolua_variable1(L, "radius", circleGetRadius, circleSetRadius);
    tolua_endclass(L);
    s.refs["Circle"] = circle;

    int grid = tolua_beginclass(L, "Grid", 0);
    method(L, "New", gridNew);
    method(L, ".geti", gridGeti);
    method(L, ".seti", gridSeti);
    tolua_endclass(L);
    s.refs["Grid"] = grid;

    s.refs["Abstract"] = tolua_beginclass(L, "Abstract", 0);
    tolua_endclass(L);

    tolua_beginstaticclass(L, "Clock");
    method(L, "Reset", clockReset);
    tolua_variable1(L, "frame", clockGetFrame, nullptr);
    tolua_variable1(L, "scale", clockGetScale, clockSetScale);
    tolua_endstaticclass(L);

    tolua_beginenum(L, "Mode");
    // Fast and Slow are plain fields with fixed values, while Dynamic goes through a getter.
    lua_pushinteger(L, 1);
    lua_setfield(L, -2, "Fast");
    lua_pushinteger(L, 2);
    lua_setfield(L, -2, "Slow");
    tolua_variable1(L, "Dynamic", modeGetDynamic, nullptr);
    tolua_endenum(L);

    lua_pop(L, 1);
}

SampleCounters& sampleCounters() { return store().counters; }

int sampleClassRef(const std::string& className) {
    auto it = store().refs.find(className);
    return it == store().refs.end() ? LUA_NOREF : it->second;
}

int32_t pushSampleObject(lua_State* L, const std::string& className, double radius) {
    // The object is stored first, as its index is what the userdata carries. The class name is not
    // checked here: an unregistered one reaches the push as LUA_NOREF.
    int32_t index = addObject(className, radius);
    tolua_pushnewudata(L, sampleClassRef(className), index);
    return index;
}

void releaseSampleObject(lua_State* L, int32_t index) {
    // The index inside the userdata is overwritten in place, so Lua variables still holding it see
    // a released object and self() raises an error for them.
    if (tolua_pushudata(L, index)) {
        int32_t released = kToluaReleasedIndex;
        *static_cast<int32_t*>(lua_touserdata(L, -1)) = released;
        lua_pop(L, 1);
    }
    auto& objects = store().objects;
    // The object is freed even when no userdata was found for it. Emptying the slot instead of
    // erasing it keeps the other indexes valid.
    if (index >= 0 && static_cast<size_t>(index) < objects.size()) objects[index].reset();
}

}  // namespace zvtest
