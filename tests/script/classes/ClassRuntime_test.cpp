// Classes of the class runtime, driven by scripts in a real LuaJIT state: inheritance,
// accessors, strict and loose lookup, numeric indexers, construction and the error texts.
#include <gtest/gtest.h>

#include <string>

#include "platform/android/AndroidLog.h"
#include "script/classes/ClassRuntime.h"
#include "support/LuaSampleClasses.h"
#include "support/LuaTestState.h"

namespace {

using zvtest::LuaTestState;
using zvtest::withoutPosition;

class ClassRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        toluaflags = kToluaFlagStrict;
        zvtest::registerSampleClasses(lua.L());
        ASSERT_EQ(lua_gettop(lua.L()), 0);
    }
    void TearDown() override {
        toluaflags = kToluaFlagStrict;
        EXPECT_EQ(lua_gettop(lua.L()), 0);
    }
    std::string error(const std::string& chunk) { return withoutPosition(lua.errorOf(chunk)); }

    LuaTestState lua{LuaTestState::Open::ClassRuntime};
};

TEST_F(ClassRuntimeTest, ConstructionAndInheritedMembers) {
    ASSERT_TRUE(lua.run("c = Circle(2)  d = Circle.New(5)")) << lua.lastError();
    EXPECT_EQ(lua.eval("c.radius, d.radius"), "2,5");
    EXPECT_EQ(lua.eval("c:Area()"), "12");
    // Base-class method, getter and accessor pair reached through the chain.
    EXPECT_EQ(lua.eval("c:Describe(), c.kind"), "shape:Circle,Circle");
    ASSERT_TRUE(lua.run("c.radius = 3  c.tag = 7"));
    EXPECT_EQ(lua.eval("c.radius, c.tag, d.tag"), "3,7,0");
    EXPECT_EQ(lua.eval("getmetatable(c) == getmetatable(d)"), "true");
}

TEST_F(ClassRuntimeTest, ClassMetatableLayout) {
    EXPECT_EQ(lua.eval("getmetatable(Circle)['.name'], getmetatable(Circle)['.ref'] > 64"), "Circle,true");
    EXPECT_EQ(lua.eval("getmetatable(getmetatable(Circle)) == getmetatable(Shape)"), "true");
    EXPECT_EQ(lua.eval("rawget(getmetatable(Circle), tolua.gettag) ~= nil, package.loaded.Circle == Circle"),
              "true,true");
    lua_getglobal(lua.L(), "Circle");
    EXPECT_EQ(tolua_getclassref(lua.L(), -1), zvtest::sampleClassRef("Circle"));
    EXPECT_EQ(tolua_getmetatableref(lua.L(), -1), zvtest::sampleClassRef("Circle"));
    lua_pop(lua.L(), 1);
    lua_newtable(lua.L());
    EXPECT_EQ(tolua_getclassref(lua.L(), -1), 0);
    EXPECT_EQ(tolua_getmetatableref(lua.L(), -1), -1);
    lua_pop(lua.L(), 1);
}

TEST_F(ClassRuntimeTest, ReopeningAClassKeepsItsMetatable) {
    lua_State* L = lua.L();
    int circle = zvtest::sampleClassRef("Circle");
    ASSERT_TRUE(lua.run("old = Circle  c = Circle(2)"));
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    EXPECT_EQ(tolua_beginclass(L, "Circle", zvtest::sampleClassRef("Shape"), circle), circle);
    lua_pushliteral(L, "Extra");
    lua_pushcfunction(L, [](lua_State* S) {
        lua_pushliteral(S, "extra");
        return 1;
    });
    lua_rawset(L, -3);
    tolua_endclass(L);
    lua_pop(L, 1);
    // Existing objects share the metatable, so they see the added member.
    EXPECT_EQ(lua.eval("c:Extra(), c:Area(), old ~= Circle, getmetatable(old) == getmetatable(Circle)"),
              "extra,12,true,true");

    android::setLogEcho(false);
    android::clearLog();
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    int fresh = tolua_beginclass(L, "Lost", 12345, 54321);
    tolua_endclass(L);
    lua_pop(L, 1);
    EXPECT_NE(fresh, 54321);
    EXPECT_TRUE(android::logContains("holds no metatable"));
    EXPECT_EQ(lua.eval("getmetatable(Lost)['.ref'] == " + std::to_string(fresh) + ", getmetatable(getmetatable(Lost))"),
              "true,nil");
}

TEST_F(ClassRuntimeTest, StrictAndLooseLookup) {
    ASSERT_TRUE(lua.run("c = Circle(1)"));
    EXPECT_EQ(error("return c.nothing"), "field or property nothing does not exist");
    EXPECT_EQ(error("return Circle.Nothing"), "field or property Nothing does not exist");
    EXPECT_EQ(error("c.nothing = 1"), "field or property nothing does not exist");
    // A read-only property has no setter anywhere on the chain.
    EXPECT_EQ(error("c.kind = 'x'"), "field or property kind does not exist");
    EXPECT_EQ(error("Circle.fresh = 1"), "field or property fresh does not exist");

    tolua_setflag(kToluaFlagStrict, false);
    EXPECT_FALSE(tolua_getflag(kToluaFlagStrict));
    EXPECT_EQ(lua.eval("c.nothing, Circle.Nothing"), "nil,nil");
    // Loose lookup only affects reads: objects still never take new fields.
    EXPECT_EQ(error("c.nothing = 1"), "field or property nothing does not exist");
}

TEST_F(ClassRuntimeTest, ErrorPositionNamesTheScriptLine) {
    ASSERT_TRUE(lua.run("c = Circle(1)"));
    EXPECT_EQ(lua.errorOf("local x = 1\nreturn c.nothing"), "test:2: field or property nothing does not exist");
}

TEST_F(ClassRuntimeTest, NumericKeys) {
    ASSERT_TRUE(lua.run("c = Circle(1)  g = Grid()"));
    // Circle has no ".geti": the base class's is found.
    EXPECT_EQ(lua.eval("c[4]"), "40");
    // No ".seti" on the first metatable: the write is dropped without an error.
    ASSERT_TRUE(lua.run("c[4] = 99")) << lua.lastError();
    EXPECT_EQ(lua.eval("c[4]"), "40");
    ASSERT_TRUE(lua.run("g[3] = 1.5  g[-1] = 2"));
    EXPECT_EQ(lua.eval("g[3], g[-1], g[7]"), "1.5,2,nil");
    // Numeric keys never read raw members or getters.
    EXPECT_EQ(lua.eval("rawget(getmetatable(g), 1), g[1]"), "nil,nil");
}

TEST_F(ClassRuntimeTest, MethodsFoundOnClassTablesAreCached) {
    EXPECT_EQ(lua.eval("rawget(Circle, 'Area')"), "nil");
    EXPECT_EQ(lua.eval("type(Circle.Area)"), "function");
    EXPECT_EQ(lua.eval("rawget(Circle, 'Area') == getmetatable(Circle).Area"), "true");
    // Inherited methods are cached in the derived class table as well.
    EXPECT_EQ(lua.eval("Circle.Describe == Shape.Describe, rawget(Circle, 'Describe') ~= nil"), "true,true");
    // Non-function members are not cached.
    EXPECT_EQ(lua.eval("Circle['.name'], rawget(Circle, '.name')"), "Circle,nil");
}

TEST_F(ClassRuntimeTest, ConstructionErrors) {
    EXPECT_EQ(error("return Abstract()"), "attempt to perform ctor operation failed");
    // Base classes are not searched for "New".
    ASSERT_TRUE(lua.run("getmetatable(Shape).New = function() return 'shape' end"));
    EXPECT_EQ(lua.eval("Shape()"), "shape");
    ASSERT_TRUE(lua.run("rawset(getmetatable(Circle), 'New', nil)"));
    EXPECT_EQ(error("return Circle(1)"), "attempt to perform ctor operation failed");
    // Calling an object goes through the same event and wants a class table.
    ASSERT_TRUE(lua.run("g = Grid()"));
    EXPECT_NE(lua.errorOf("return g()").find("table expected"), std::string::npos) << lua.lastError();
}

TEST_F(ClassRuntimeTest, ReleasedObjectIndex) {
    lua_State* L = lua.L();
    int32_t index = zvtest::pushSampleObject(L, "Circle", 2);
    lua_setglobal(L, "c");
    zvtest::releaseSampleObject(L, index);
    // Members on the chain are still found; only a miss reports the released object.
    EXPECT_EQ(lua.eval("type(c.Area)"), "function");
    EXPECT_EQ(error("return c.missing"), "attemp to index missing on a nil value");
    EXPECT_EQ(error("c.missing = 1"), "attemp to index missing on a nil value");
    tolua_setflag(kToluaFlagStrict, false);
    EXPECT_EQ(error("return c.missing"), "attemp to index missing on a nil value");
}

// Userdata of other sizes are never read as a released index, even when their first four
// bytes hold 1: tolua++'s pointer userdata are 8 bytes, and a shorter block must not be
// read past its end.
TEST_F(ClassRuntimeTest, ReleasedTestLooksOnlyAtIndexSizedBlocks) {
    lua_State* L = lua.L();
    for (size_t size : {size_t{1}, size_t{2}, size_t{8}}) {
        unsigned char* block = static_cast<unsigned char*>(lua_newuserdata(L, size));
        for (size_t i = 0; i < size; ++i) block[i] = 0;
        block[0] = 1;
        lua_rawgeti(L, LUA_REGISTRYINDEX, zvtest::sampleClassRef("Grid"));
        lua_setmetatable(L, -2);
        lua_setglobal(L, "odd");
        EXPECT_EQ(error("return odd.missing"), "field or property missing does not exist") << size;
    }
}

TEST_F(ClassRuntimeTest, GuardRaisesAfterTheWrappedFunctionReturned) {
    ASSERT_TRUE(lua.run("c = Circle(1)"));
    EXPECT_EQ(error("return c.failing"), "shape failed while 1 guard alive");
    EXPECT_EQ(zvtest::sampleCounters().liveGuards, 0);
    // The flag was reset: the guard works again and other getters are unaffected.
    EXPECT_EQ(error("return c.failing"), "shape failed while 1 guard alive");
    EXPECT_EQ(lua.eval("c.radius"), "1");
}

int unguardedFailure(lua_State* L) {
    lua_pushliteral(L, "raised at once");
    return tolua_guarderror(L);
}

TEST_F(ClassRuntimeTest, GuardErrorOutsideAGuardRaisesAtOnce) {
    lua_register(lua.L(), "plain", unguardedFailure);
    EXPECT_EQ(lua.errorOf("plain()"), "raised at once");
    EXPECT_EQ(lua.eval("1 + 1"), "2");
}

TEST_F(ClassRuntimeTest, WrongReceiverReportsBadSelf) {
    ASSERT_TRUE(lua.run("c = Circle(1)"));
    // (No tail calls: they leave no name to report.)
    EXPECT_EQ(error("local r = c.Area(5) return r"), "bad argument #1 to 'Area' (sample object expected)");
    EXPECT_EQ(error("local t = {Area = c.Area} local r = t:Area() return r"),
              "calling 'Area' on bad self (sample object expected)");
    EXPECT_EQ(error("local r = pcall(c.Area, 5) or error(select(2, pcall(c.Area, 5)), 0)"),
              "bad argument #1 to '?' (sample object expected)");
}

TEST_F(ClassRuntimeTest, ScriptGetterTablesOnClasses) {
    // Scripts can add accessors to a class through tolua.gettag / tolua.settag.
    ASSERT_TRUE(lua.run(R"(
        local mt = getmetatable(Circle)
        local get = rawget(mt, tolua.gettag)
        get.diameter = function(self) return self.radius * 2 end
        local set = rawget(mt, tolua.settag)
        set.diameter = function(self, v) self.radius = v / 2 end
        c = Circle(3)
        c.diameter = 10
    )")) << lua.lastError();
    EXPECT_EQ(lua.eval("c.radius, c.diameter"), "5,10");
}

int thisGet(lua_State* L) {
    lua_pushfstring(L, "%s[%s]", lua_tostring(L, 1), lua_tostring(L, 2));
    return 1;
}

int thisSet(lua_State* L) {
    lua_concat(L, 3);
    lua_setglobal(L, "written");
    return 0;
}

TEST_F(ClassRuntimeTest, ThisProxyBindsItsValue) {
    lua_State* L = lua.L();
    lua_pushliteral(L, "obj");
    tolua_regthis(L, thisGet, thisSet);
    lua_setglobal(L, "proxy");
    tolua_regthis(L, nullptr, nullptr);
    lua_setglobal(L, "bare");
    lua_pop(L, 1);
    // The bound value replaces the proxy as first argument.
    EXPECT_EQ(lua.eval("proxy[3], proxy.k"), "obj[3],obj[k]");
    ASSERT_TRUE(lua.run("proxy.k = 'v'")) << lua.lastError();
    EXPECT_EQ(lua.eval("written"), "objkv");
    EXPECT_EQ(lua.eval("bare[1]"), "nil");
    EXPECT_EQ(error("bare.k = 1"), "field or property k does not exist");
}

}  // namespace
