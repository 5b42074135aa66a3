// tolua_openlibs: the reserved registry slots and what it leaves in the state.
#include <gtest/gtest.h>

#include <string>

#include "script/classes/ClassRuntime.h"
#include "support/LuaTestState.h"

namespace {

using zvtest::LuaTestState;

// Opens the class runtime in a bare state and compares the reserved registry slots with the
// globals and library tables they stand for. The value pushed beforehand shows that tolua_openlibs
// leaves the caller's stack alone. A second test takes ordinary registry references and expects
// their numbers to stay above the reserved range.
TEST(ClassRuntimeSetup, FillsTheReservedSlots) {
    LuaTestState lua(LuaTestState::Open::Nothing);
    lua_State* L = lua.L();
    lua_pushliteral(L, "caller's value");
    tolua_openlibs(L);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "caller's value");
    lua_pop(L, 1);

    // Evaluates the expression and compares it raw with the slot, so it must be the same object
    // and not merely an equal one.
    auto slotEquals = [L](int slot, const char* expression) {
        std::string chunk = std::string("return ") + expression;
        EXPECT_EQ(luaL_loadstring(L, chunk.c_str()), 0);
        lua_call(L, 0, 1);
        lua_rawgeti(L, LUA_REGISTRYINDEX, slot);
        bool same = lua_rawequal(L, -1, -2);
        lua_pop(L, 2);
        return same;
    };
    EXPECT_TRUE(slotEquals(tolua_slot::kGlobals, "_G"));
    EXPECT_TRUE(slotEquals(tolua_slot::kTraceback, "debug.traceback"));
    EXPECT_TRUE(slotEquals(tolua_slot::kTraceback, "traceback"));
    EXPECT_TRUE(slotEquals(tolua_slot::kRequire, "require"));
    EXPECT_TRUE(slotEquals(tolua_slot::kPreload, "package.preload"));
    EXPECT_TRUE(slotEquals(tolua_slot::kLoaded, "package.loaded"));
    EXPECT_TRUE(slotEquals(tolua_slot::kInt64Meta, "int64"));
    EXPECT_TRUE(slotEquals(tolua_slot::kUInt64Meta, "uint64"));
    EXPECT_EQ(tolua_getmainstate(L), L);

    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kObjectBox);
    ASSERT_TRUE(lua_istable(L, -1));
    ASSERT_TRUE(lua_getmetatable(L, -1));
    // Mode "v" makes the values weak, so the box does not keep its userdata alive.
    lua_getfield(L, -1, "__mode");
    EXPECT_STREQ(lua_tostring(L, -1), "v");
    lua_pop(L, 3);
    for (int slot : {tolua_slot::kFixedMap, tolua_slot::kBaseTableMeta}) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, slot);
        EXPECT_TRUE(lua_istable(L, -1)) << slot;
        lua_pop(L, 1);
    }
    // Slots left for the value types hold their own number until opentolualibs fills them.
    for (int slot : {6, 7, 18, 22, 24, 28, 33, 34, 64}) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, slot);
        EXPECT_EQ(lua_tointeger(L, -1), slot);
        lua_pop(L, 1);
    }
    EXPECT_EQ(lua.eval("type(Mathf), type(tolua), type(jit), type(string.format)"), "table,table,table,function");
}

TEST(ClassRuntimeSetup, ReferencesNeverTakeReservedSlots) {
    LuaTestState lua(LuaTestState::Open::ClassRuntime);
    lua_State* L = lua.L();
    for (int i = 0; i < 100; ++i) {
        lua_newtable(L);
        // Plain luaL_ref continues from the registry table's length, so the reserved slots must be
        // filled for its numbers to start above them.
        int ref = luaL_ref(L, LUA_REGISTRYINDEX);
        ASSERT_GT(ref, tolua_slot::kLastReserved);
        // Releasing half of them also exercises numbers reused from the free list.
        if (i % 2) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
