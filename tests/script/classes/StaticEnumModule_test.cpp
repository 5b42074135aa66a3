// Static classes, enumerations and lazily loaded modules of the class runtime.
#include <gtest/gtest.h>

#include <string>

#include "script/classes/ClassRuntime.h"
#include "support/LuaSampleClasses.h"
#include "support/LuaTestState.h"

namespace {

using zvtest::LuaTestState;
using zvtest::withoutPosition;

// Checks tables that act as classes or namespaces: static classes with getters and setters,
// enumerations, and module tables that load members through package.preload on first access. Tests
// either read the sample Clock and Mode from Lua or open modules and classes through the C API,
// where beginpremodule, beginclass, endclass and endpremodule have to nest in that order. The
// strict flag and the current module path are kept outside the Lua state, so TearDown resets both.
class StaticEnumModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        toluaflags = kToluaFlagStrict;
        zvtest::registerSampleClasses(lua.L());
    }
    void TearDown() override {
        toluaflags = kToluaFlagStrict;
        initmodulebuffer();
        EXPECT_EQ(lua_gettop(lua.L()), 0);
    }
    std::string error(const std::string& chunk) { return withoutPosition(lua.errorOf(chunk)); }

    LuaTestState lua{LuaTestState::Open::ClassRuntime};
};

TEST_F(StaticEnumModuleTest, StaticClassMembersAndAccessors) {
    // Reading frame counts up, 1 then 2, so the getter runs on both reads; Reset starts the count
    // again.
    EXPECT_EQ(lua.eval("Clock.frame, Clock.frame"), "1,2");
    ASSERT_TRUE(lua.run("Clock.Reset()"));
    EXPECT_EQ(lua.eval("Clock.frame"), "1");
    ASSERT_TRUE(lua.run("Clock.scale = 0.5"));
    EXPECT_EQ(zvtest::sampleCounters().clockScale, 0.5);
    EXPECT_EQ(lua.eval("Clock.scale"), "0.5");
    EXPECT_EQ(lua.eval("getmetatable(Clock) == Clock, Clock['.name'], package.loaded.Clock == Clock"),
              "true,Clock,true");
    EXPECT_EQ(lua.eval("tolua.typename(Clock)"), "class Clock");
}

TEST_F(StaticEnumModuleTest, StaticClassRefusesUnknownMembers) {
    EXPECT_EQ(error("return Clock.missing"), "field or property missing does not exist");
    EXPECT_EQ(error("Clock.missing = 1"), "field or property missing does not exist");
    // frame can be read but not written, and the refusal reads the same as for an unknown name.
    EXPECT_EQ(error("Clock.frame = 1"), "field or property frame does not exist");
    // Turning strict mode off silences unknown reads; unknown writes still raise.
    tolua_setflag(kToluaFlagStrict, false);
    EXPECT_EQ(lua.eval("Clock.missing"), "nil");
    EXPECT_EQ(error("Clock.missing = 1"), "field or property missing does not exist");
}

TEST_F(StaticEnumModuleTest, EnumerationValuesAndCaching) {
    EXPECT_EQ(lua.eval("Mode.Fast, Mode.Slow, Mode.Missing"), "1,2,nil");
    EXPECT_EQ(lua.eval("Mode.Dynamic, Mode.Dynamic"), "101,101");
    // Two reads, one native call: the first result, 101, is stored in the enumeration's metatable
    // and serves the second.
    EXPECT_EQ(zvtest::sampleCounters().dynamicReads, 1);
    EXPECT_EQ(lua.eval("rawget(getmetatable(Mode), 'Dynamic')"), "101");
    EXPECT_EQ(lua.eval("tolua.typename(Mode)"), "class Mode");
}

TEST_F(StaticEnumModuleTest, EnumerationWritesRaise) {
    const std::string text = "the left-hand side of an assignment must be a variable, a property or an indexer";
    EXPECT_EQ(error("Mode.Fast = 3"), text);
    EXPECT_EQ(error("Mode.Other = 3"), text);
    EXPECT_EQ(lua.eval("Mode.Fast"), "1");
}

TEST_F(StaticEnumModuleTest, ClassRegisteredInsideAModule) {
    lua_State* L = lua.L();
    ASSERT_TRUE(tolua_beginpremodule(L, "Game.UI"));
    EXPECT_STREQ(tolua_modulepath(), "Game.UI");
    // The open module path prefixes the class name, so Button is registered as Game.UI.Button.
    int ref = tolua_beginclass(L, "Button", zvtest::sampleClassRef("Shape"));
    tolua_endclass(L);
    tolua_endpremodule(L, ref);
    EXPECT_STREQ(tolua_modulepath(), "");
    // endpremodule leaves the class found through ref on top of the module table; setglobal takes
    // the class and the pop removes the module.
    lua_setglobal(L, "pushed");
    lua_pop(L, 1);
    EXPECT_EQ(lua.eval("pushed == Game.UI.Button, tolua.typename(Game.UI.Button)"), "true,class Game.UI.Button");
    EXPECT_EQ(lua.eval("package.loaded['Game.UI.Button'] == Game.UI.Button"), "true");
    EXPECT_EQ(lua.eval("Game['.name'], Game.UI['.name'], getmetatable(Game.UI) == Game.UI"), "Game,Game.UI,true");
}

// A preload function that registers a class into its module and returns it, as generated
// lazy bindings do.
int openButton(lua_State* L) {
    tolua_beginpremodule(L, "Game.UI");
    int ref = tolua_beginclass(L, "Button", 0);
    // The class table is on top between beginclass and endclass, so rawset at -3 stores New in it.
    // Calling the class runs New, which is how Game.UI.Button() yields 'a button'.
    lua_pushliteral(L, "New");
    lua_pushcfunction(L, [](lua_State* S) {
        lua_pushliteral(S, "a button");
        return 1;
    });
    lua_rawset(L, -3);
    tolua_endclass(L);
    tolua_endpremodule(L, ref);
    // The result is the class table that endpremodule left on top.
    return 1;
}

TEST_F(StaticEnumModuleTest, LazyModulesLoadThroughPreload) {
    lua_State* L = lua.L();
    tolua_addpreload(L, "Game.UI");
    EXPECT_EQ(lua_gettop(L), 0);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, openButton);
    lua_setfield(L, -2, "Game.UI.Button");
    lua_pop(L, 2);
    ASSERT_TRUE(lua.run("package.preload['Game.Util'] = function(name) return {from = name} end"));

    // rawget shows the state before the first access: the loader has not run. Indexing runs it and
    // stores the result in the module.
    EXPECT_EQ(lua.eval("rawget(Game.UI, 'Button')"), "nil");
    EXPECT_EQ(lua.eval("Game.UI.Button()"), "a button");
    EXPECT_EQ(lua.eval("rawget(Game.UI, 'Button') == Game.UI.Button"), "true");
    // The loader receives the full dotted name, and Game looks in preload too although addpreload
    // was given Game.UI.
    EXPECT_EQ(lua.eval("Game.Util.from"), "Game.Util");
    // Modules never raise for a missing member, strict or not.
    EXPECT_EQ(lua.eval("Game.Missing, Game.UI.Missing"), "nil,nil");
}

TEST_F(StaticEnumModuleTest, ClassAndStaticTablesFallBackToPreload) {
    ASSERT_TRUE(lua.run(R"(
        package.preload['Circle.Style'] = function() return 'circle style' end
        package.preload['Clock.Zone'] = function() return 'clock zone' end
    )"));
    EXPECT_EQ(lua.eval("Circle.Style, Clock.Zone"), "circle style,clock zone");
    // Objects do not take the fallback: only class and static tables are modules.
    ASSERT_TRUE(lua.run("c = Circle(1)"));
    EXPECT_EQ(error("return c.Style"), "field or property Style does not exist");
}

TEST_F(StaticEnumModuleTest, FailingPreloadRaisesItsError) {
    // Level 0 keeps Lua from adding a position, so the message can be compared whole.
    ASSERT_TRUE(lua.run("package.preload['Game.Broken'] = function() error('cannot load', 0) end"));
    tolua_addpreload(lua.L(), "Game");
    EXPECT_EQ(lua.errorOf("return Game.Broken"), "cannot load");
}

TEST_F(StaticEnumModuleTest, CreateAndPushDottedTables) {
    lua_State* L = lua.L();
    ASSERT_TRUE(tolua_createtable(L, "a.b.c"));
    lua_pushliteral(L, "deep");
    lua_setfield(L, -2, "v");
    lua_pop(L, 1);
    // Tables made this way are plain: unlike a module, a.b has no metatable.
    EXPECT_EQ(lua.eval("a.b.c.v, getmetatable(a.b)"), "deep,nil");
    ASSERT_TRUE(tolua_pushluatable(L, "a.b"));
    EXPECT_TRUE(lua_istable(L, -1));
    lua_pop(L, 1);
    ASSERT_TRUE(lua.run("a.n = 5"));
    // A missing entry, a number at the end or in the middle, and empty path segments fail without
    // leaving a value on the stack.
    for (const char* path : {"a.missing", "a.n", "a.n.x", "", "a..b", "a."}) {
        EXPECT_FALSE(tolua_pushluatable(L, path)) << path;
        EXPECT_EQ(lua_gettop(L), 0) << path;
    }
    for (const char* path : {"a.n.x", "", "a..b"}) {
        EXPECT_FALSE(tolua_createtable(L, path)) << path;
        EXPECT_EQ(lua_gettop(L), 0) << path;
    }
    // Failure here differs from the two functions above: a nil is pushed, and the caller has to
    // pop it.
    EXPECT_FALSE(tolua_beginpremodule(L, "a.n"));
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

TEST_F(StaticEnumModuleTest, ModulePathHasNoLengthLimit) {
    lua_State* L = lua.L();
    std::string path = "root";
    // 4 characters for root, 10 x 7 for level0 to level9 and 30 x 8 for the rest make 314.
    for (int i = 0; i < 40; ++i) path += ".level" + std::to_string(i);
    ASSERT_GT(path.size(), 300u);
    ASSERT_TRUE(tolua_beginpremodule(L, path.c_str()));
    int ref = tolua_beginclass(L, "Leaf", 0);
    tolua_endclass(L);
    tolua_endpremodule(L, ref);
    lua_pop(L, 2);
    EXPECT_EQ(lua.eval("tolua.typename(root.level0.level1.level2.level3.level4.level5.level6.level7.level8."
                       "level9.level10.level11.level12.level13.level14.level15.level16.level17.level18."
                       "level19.level20.level21.level22.level23.level24.level25.level26.level27.level28."
                       "level29.level30.level31.level32.level33.level34.level35.level36.level37.level38."
                       "level39.Leaf)"),
              "class " + path + ".Leaf");
    pushmodule("x");
    pushmodule("y");
    EXPECT_STREQ(tolua_modulepath(), "x.y");
    initmodulebuffer();
    EXPECT_STREQ(tolua_modulepath(), "");
}

}  // namespace
