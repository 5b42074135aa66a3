// The `tolua` table's casts and ownership functions in the main state: what tolua++'s own
// forms read unchecked (a type no class has, a number for it, a missing table, a userdata that
// is no object, an object the engine owns) is refused, and what they did for sound arguments
// they still do.
#include <gtest/gtest.h>
#include <tolua++.h>

#include <string>

#include "support/LuaStackFixture.h"

namespace {

using zvtest::LuaStackTest;
using zvtest::TestNode;

class ToluaChecks : public LuaStackTest {
protected:
    void SetUp() override {
        LuaStackTest::SetUp();
        tolua_pushusertype(L, &node, "ui.TestNode");
        lua_setglobal(L, "node");
        lua_pushlightuserdata(L, &node);
        lua_setglobal(L, "light");
    }
    TestNode node{7};
};

TEST_F(ToluaChecks, ArgumentsThatAreNoClassOrNoObjectRaise) {
    const struct {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"tolua.cast(node, 'NoSuchClass')", "Invalid argument #2 to cast: 'NoSuchClass' is not a registered class."},
        {"tolua.cast(node, 'tolua_gc')", "Invalid argument #2 to cast: 'tolua_gc' is not a registered class."},
        {"tolua.cast(node, 5)", "Invalid argument #2 to cast: the name of a registered class expected."},
        {"tolua.cast(node)", "Invalid argument #2 to cast: the name of a registered class expected."},
        {"tolua.cast(newproxy(true), 'ui.TestNode')", "Invalid argument #1 to cast: object of a registered class expected."},
        {"tolua.cast(io.stdout, 'ui.TestNode')", "Invalid argument #1 to cast: object of a registered class expected."},
        {"tolua.cast(12, 'ui.TestNode')", "Invalid argument #1 to cast: object of a registered class expected."},
        {"tolua.cast({['.c_instance'] = newproxy()}, 'ui.TestNode')",
         "Invalid argument #1 to cast: its .c_instance is no object of a registered class."},
        {"tolua.inherit(nil)", "Invalid argument #1 to inherit: table expected."},
        {"tolua.inherit(node, node)", "Invalid argument #1 to inherit: table expected."},
        {"tolua.inherit({}, newproxy())", "Invalid argument #2 to inherit: object of a registered class expected."},
        {"tolua.inherit({}, 3)", "Invalid argument #2 to inherit: object of a registered class expected."},
        {"tolua.takeownership(node)", "Invalid argument #1 to takeownership: the ui.TestNode object belongs to the engine."},
        {"tolua.takeownership(tolua.cast(node, 'ui.TestSprite'))",
         "Invalid argument #1 to takeownership: the ui.TestSprite object belongs to the engine."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chunk);
        const std::string error = run(c.chunk);
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
    EXPECT_EQ(7, node.value);
}

TEST_F(ToluaChecks, SoundArgumentsGetWhatTolua_PlusPlusGave) {
    EXPECT_EQ("ui.TestNode,7", eval("tolua.type(tolua.cast(light, 'ui.TestNode')), tolua.cast(light, 'ui.TestNode'):value()"));
    EXPECT_EQ("ui.TestSprite,7", eval("tolua.type(tolua.cast(node, 'ui.TestSprite')), "
                                      "tolua.cast(node, 'ui.TestSprite'):value()"));
    EXPECT_EQ("nil", eval("tolua.cast(nil, 'ui.TestNode')"));
    // A table that inherits an object stands for it.
    ASSERT_EQ("", run("t = {}; tolua.inherit(t, node)"));
    EXPECT_EQ("true,7", eval("rawequal(t['.c_instance'], node), tolua.cast(t, 'ui.TestSprite'):value()"));
    EXPECT_EQ("nil", eval("tolua.cast({}, 'ui.TestNode')"));
    ASSERT_EQ("", run("tolua.inherit(t, nil)"));
    EXPECT_EQ("nil", eval("rawget(t, '.c_instance')"));
    // What is no object is not taken or given back; neither is an object Lua owns already.
    EXPECT_EQ("false,false,false,false", eval("tolua.takeownership(newproxy()), tolua.takeownership({}), "
                                              "tolua.releaseownership(newproxy()), tolua.releaseownership(7)"));
    tolua_pushusertype(L, new TestNode(3), "ui.TestNode");
    tolua_register_gc(L, lua_gettop(L));
    lua_setglobal(L, "owned");
    EXPECT_EQ("false", eval("tolua.takeownership(owned)"));
    EXPECT_EQ("true,false", eval("tolua.releaseownership(owned), tolua.releaseownership(owned)"));
    // Given back: the collector will not free it, the test does.
    lua_getglobal(L, "owned");
    delete static_cast<TestNode*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
}

}  // namespace
