// Peer tables, base tables, and the script utilities of the `tolua` table, also next to
// tolua++, which shares the userdata environment slot and the `tolua` table.
#include <gtest/gtest.h>
#include <tolua++.h>

#include <chrono>
#include <string>

#include "script/classes/ClassRuntime.h"
#include "support/LuaSampleClasses.h"
#include "support/LuaTestState.h"

namespace {

using zvtest::LuaTestState;
using zvtest::withoutPosition;

// Checks how objects behave once a script table, the peer, is attached to them, and what the
// helper functions in the `tolua` table return or refuse. Each test starts with a global `c`, a
// Circle of radius 2, runs script chunks against it and compares the results as comma-joined text.
// The last test opens tolua++ in the same state and then puts the class runtime's peer functions
// back. The Lua stack must be empty again when a test ends.
class PeerTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flags live outside the fixture, so a value left by another test would otherwise
        // carry over.
        toluaflags = kToluaFlagStrict;
        zvtest::registerSampleClasses(lua.L());
        ASSERT_TRUE(lua.run("c = Circle(2)"));
    }
    void TearDown() override { EXPECT_EQ(lua_gettop(lua.L()), 0); }
    std::string error(const std::string& chunk) { return withoutPosition(lua.errorOf(chunk)); }

    LuaTestState lua{LuaTestState::Open::ClassRuntime};
};

TEST_F(PeerTableTest, PeerFieldsReadAndWrite) {
    // foo is added after setpeer, so reading it through c shows that the peer is the table t
    // itself and not a copy.
    ASSERT_TRUE(lua.run("t = {}  tolua.setpeer(c, t)  t.foo = 1"));
    EXPECT_EQ(lua.eval("c.foo, tolua.getpeer(c) == t"), "1,true");
    // New fields go to the peer; native properties still reach their setters.
    ASSERT_TRUE(lua.run("c.bar = 'x'  c.radius = 4"));
    EXPECT_EQ(lua.eval("t.bar, rawget(t, 'radius'), c.radius"), "x,nil,4");
    // Numeric keys: a raw peer field wins; otherwise the class indexer decides.
    ASSERT_TRUE(lua.run("t[1] = 'peer'"));
    EXPECT_EQ(lua.eval("c[1], c[2]"), "peer,20");
    ASSERT_TRUE(lua.run("tolua.setpeer(c, nil)"));
    EXPECT_EQ(error("return c.foo"), "field or property foo does not exist");
    EXPECT_EQ(lua.eval("tolua.getpeer(c), c.radius"), "nil,4");
}

TEST_F(PeerTableTest, PeerOverridesReachTheNativeMethodThroughBase) {
    // self is c, so self:Area() would call the override again without end; self.base skips the
    // peer. The native area for radius 2 is 12, hence 13 from the override.
    ASSERT_TRUE(lua.run(R"(
        local t = {}
        tolua.setpeer(c, t)
        function t:Area() return self.base:Area() + 1 end
    )")) << lua.lastError();
    EXPECT_EQ(lua.eval("c:Area(), c.base:Area()"), "13,12");
    EXPECT_EQ(lua.eval("c.base.radius, c.base.kind, c.base.missing"), "2,Circle,nil");
    // A property write through base reaches the object, while a write to an unknown name is
    // dropped: it neither raises nor lands in the peer.
    ASSERT_TRUE(lua.run("c.base.radius = 3  c.base.missing = 1"));
    EXPECT_EQ(lua.eval("c.radius, rawget(tolua.getpeer(c), 'missing')"), "3,nil");
    EXPECT_EQ(lua.eval("getmetatable(c.base) == getmetatable(tolua.getpeer(c).base)"), "true");
    // base is a table standing for the object: both stack entries give the same native pointer,
    // but the vptr table test holds for base alone.
    lua_getglobal(lua.L(), "c");
    lua_getfield(lua.L(), -1, "base");
    EXPECT_TRUE(tolua_isvptrtable(lua.L(), -1));
    EXPECT_EQ(tolua_rawnetobj(lua.L(), -1), tolua_rawnetobj(lua.L(), -2));
    EXPECT_FALSE(tolua_isvptrtable(lua.L(), -2));
    lua_pop(lua.L(), 2);
}

TEST_F(PeerTableTest, PeerMetatablesAndAccessorTables) {
    // The getter sits on the peer and the setter on the peer's metatable, so both levels are
    // searched. Setting half to 5 stores radius 10, from which double gives 20.
    ASSERT_TRUE(lua.run(R"(
        Script = {}
        Script.__index = Script
        function Script:Hello() return 'hello ' .. self.kind end
        local t = setmetatable({}, Script)
        local get = tolua.initget(t)
        get.double = function(self) return self.radius * 2 end
        local set = tolua.initset(Script)
        set.half = function(self, v) self.radius = v * 2 end
        tolua.setpeer(c, t)
        c.half = 5
    )")) << lua.lastError();
    EXPECT_EQ(lua.eval("c:Hello(), c.double, c.radius"), "hello Circle,20,10");
    EXPECT_EQ(lua.eval("rawget(tolua.getpeer(c), tolua.gettag) ~= nil"), "true");
    // A peer that is its own metatable (a common script idiom) ends the walk.
    ASSERT_TRUE(lua.run("local s = {} setmetatable(s, s) tolua.setpeer(c, s)"));
    // s leads back to itself, so a lookup that kept following metatables would not end.
    EXPECT_EQ(error("return c.nothing"), "field or property nothing does not exist");
}

TEST_F(PeerTableTest, SetpeerArgumentErrors) {
    EXPECT_EQ(error("tolua.setpeer({}, {})"), "Invalid argument #1 to setpeer: userdata expected.");
    EXPECT_EQ(error("tolua.setpeer(1)"), "Invalid argument #1 to setpeer: userdata expected.");
    EXPECT_NE(error("tolua.setpeer(c, 5)").find("table expected"), std::string::npos);
    // getpeer gives nil for an object without a peer, for a table and for no argument; c also
    // shows that the refused setpeer attached nothing.
    EXPECT_EQ(lua.eval("tolua.getpeer(c), tolua.getpeer({}), tolua.getpeer()"), "nil,nil,nil");
}

TEST_F(PeerTableTest, TypenameResults) {
    lua_State* L = lua.L();
    // A userdata whose metatable holds a number under .name: the number does not count as a class
    // name, so typename answers [undefined].
    lua_newuserdata(L, 4);
    lua_newtable(L);
    lua_pushliteral(L, ".name");
    lua_pushinteger(L, 5);
    lua_rawset(L, -3);
    lua_setmetatable(L, -2);
    lua_setglobal(L, "unnamed");
    struct Case {
        const char* args;
        const char* expected;
    } cases[] = {
        {"", "[no object]"},
        {"c", "Circle"},
        {"unnamed", "[undefined]"},
        {"newproxy(false)", "userdata"},
        {"Circle", "class Circle"},
        {"{}", "table"},
        {"setmetatable({}, {})", "table"},
        {"1", "number"},
        {"'s'", "string"},
        {"nil", "nil"},
        {"print", "function"},
        {"c, {}", "table"},
        {"{}, c", "Circle"},
    };
    // The two-argument cases show that the last argument is the one described: `c, {}` gives table
    // and `{}, c` gives Circle.
    for (const Case& k : cases) {
        EXPECT_EQ(lua.eval(std::string("tolua.typename(") + k.args + ")"), k.expected) << k.args;
    }
}

TEST_F(PeerTableTest, GetfunctionWalksTheChain) {
    EXPECT_EQ(lua.eval("tolua.getfunction(c, 'Area') == getmetatable(c).Area"), "true");
    EXPECT_EQ(lua.eval("tolua.getfunction(c, 'Describe') == getmetatable(Shape).Describe"), "true");
    // A getter is returned itself, not called.
    EXPECT_EQ(lua.eval("type(tolua.getfunction(c, 'radius')), tolua.getfunction(c, 'radius')(c)"), "function,2");
    EXPECT_EQ(lua.eval("tolua.getfunction(c, 'missing'), tolua.getfunction(Circle, 'Area') ~= nil"), "nil,true");
    EXPECT_EQ(lua.eval("tolua.getfunction(1, 'x')"), "nil");
}

TEST_F(PeerTableTest, ToluaTableFields) {
    EXPECT_EQ(lua.eval("tolua.version, type(tolua.gettag), tolua.gettag ~= tolua.settag"),
              "1.0.5,userdata,true");
    // Wall-clock seconds with the sub-second part: whole seconds would be up to 1 s off.
    lua_getglobal(lua.L(), "tolua");
    lua_getfield(lua.L(), -1, "gettime");
    lua_call(lua.L(), 0, 1);
    double script = lua_tonumber(lua.L(), -1);
    lua_pop(lua.L(), 2);
    double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(script, now, 0.05);
}

struct Node {
    int value;
};

int nodeValue(lua_State* L) {
    auto* n = static_cast<Node*>(tolua_tousertype(L, 1, nullptr));
    lua_pushinteger(L, n ? n->value : -1);
    return 1;
}

// tolua++'s open replaces setpeer and getpeer in the shared `tolua` table; once every
// runtime is open the class runtime's pair is put back, with tolua++'s other fields kept.
TEST_F(PeerTableTest, CoexistsWithTolua) {
    lua_State* L = lua.L();
    // Opened after the class runtime, so tolua++'s setpeer and getpeer overwrite the ones already
    // in the table.
    tolua_open(L);
    tolua_usertype(L, "Node");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "Node", "Node", "", nullptr);
    tolua_beginmodule(L, "Node");
    tolua_function(L, "value", nodeValue);
    tolua_endmodule(L);
    tolua_endmodule(L);
    // Lua keeps the bare address and the state outlives the test body, so the node must not be an
    // automatic local.
    static Node node{42};
    tolua_pushusertype(L, &node, "Node");
    lua_setglobal(L, "node");

    EXPECT_EQ(lua.eval("tolua.version, type(tolua.cast), type(tolua.typename)"), "1.0.5,function,function");
    lua_getglobal(L, "tolua");
    lua_getfield(L, -1, "setpeer");
    lua_CFunction toluaSetpeer = lua_tocfunction(L, -1);
    lua_pop(L, 2);

    tolua_installpeerfunctions(L);
    lua_getglobal(L, "tolua");
    lua_getfield(L, -1, "setpeer");
    EXPECT_NE(lua_tocfunction(L, -1), toluaSetpeer);
    lua_pop(L, 2);
    EXPECT_EQ(lua.eval("type(tolua.cast), type(tolua.type), type(tolua.inherit), tolua.version"),
              "function,function,function,1.0.5");

    // Our setpeer on a tolua++ object: tolua++'s index event reads the same peer.
    ASSERT_TRUE(lua.run("local t = {extra = 7} tolua.setpeer(node, t)")) << lua.lastError();
    // t was created with extra alone, so its base field was put there by our setpeer.
    EXPECT_EQ(lua.eval("node.extra, node:value(), type(tolua.getpeer(node).base)"), "7,42,table");
    EXPECT_EQ(lua.eval("tolua.type(node), tolua.typename(c)"), "Node,Circle");
    // And on our objects, peers still work after tolua++ opened.
    ASSERT_TRUE(lua.run("local t = {} tolua.setpeer(c, t) t.foo = 1"));
    EXPECT_EQ(lua.eval("c.foo, c.base.radius"), "1,2");
}

}  // namespace
