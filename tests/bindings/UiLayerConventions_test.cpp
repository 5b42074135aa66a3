// The 2D engine's generated bindings in the full main Lua state: the error texts and log
// lines of their convention through the real tolua++, and the push of nodes by UI kind.
#include <gtest/gtest.h>

#include "support/UiBindingFixture.h"

namespace {

using zvtest::UiBindingTest;

class UiLayerConventions : public UiBindingTest {};

TEST_F(UiLayerConventions, MethodErrorsNameTheBinding) {
    ASSERT_EQ("", run("node = keep(ui.Node:create())"));
    struct Case {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"ui.Node.getTag(5)", "ferror in function 'lua_uiLayer_Node_getTag'."},
        {"ui.Node.getTag(ui.Director:getInstance())", "ferror in function 'lua_uiLayer_Node_getTag'."},
        {"ui.Node.getTag(nil)", "invalid 'cobj' in function 'lua_uiLayer_Node_getTag'"},
        {"node:setTag()", "ferror in function 'lua_uiLayer_Node_setTag'."},
        {"node:setTag(1, 2)", "ferror in function 'lua_uiLayer_Node_setTag'."},
        {"ui.Node.create(5)", "ferror in function 'lua_uiLayer_Node_create'."},
        {"ui.Node:create(1)", "ferror in function 'lua_uiLayer_Node_create'."},
        {"ui.ScaleTo:create(1)", "ferror in function 'lua_uiLayer_ScaleTo_create'."},
    };
    // Lua puts the caller's position in front, as for any error raised in a call.
    for (const Case& c : cases) EXPECT_EQ(c.error, zvtest::withoutPosition(run(c.chunk))) << c.chunk;
}

TEST_F(UiLayerConventions, WrongCountsWriteTheirLineFirst) {
    ASSERT_EQ("", run("node = keep(ui.Node:create())"));
    clearLog();
    run("node:setTag(1, 2)");
    EXPECT_TRUE(logged("setTag has wrong number of arguments: 2, was expecting 1 \n"));
    run("ui.Node:create(1)");
    EXPECT_TRUE(logged("create has wrong number of arguments: 1, was expecting 0\n "));
    // The expected count of an overloaded member is the one its binding names.
    run("ui.ScaleTo:create(1)");
    EXPECT_TRUE(logged("create has wrong number of arguments: 1, was expecting 2\n "));
}

TEST_F(UiLayerConventions, AnArgumentThatDoesNotConvertIsSilent) {
    ASSERT_EQ("", run("node = keep(ui.Node:create()); node:setTag(7)"));
    clearLog();
    EXPECT_EQ("", run("r = select('#', node:setTag('seven'))"));
    EXPECT_EQ("0", eval("r"));
    EXPECT_EQ("7", eval("node:getTag()"));
    EXPECT_TRUE(logged("#ferror:"));
    // A number must be a number: text that reads as one is not.
    EXPECT_EQ("", run("node:setTag('8')"));
    EXPECT_EQ("7", eval("node:getTag()"));
    // A nil boolean reads as false on the 2D side.
    EXPECT_EQ("", run("node:setVisible(nil)"));
    EXPECT_EQ("false", eval("node:isVisible()"));
}

TEST_F(UiLayerConventions, NodesArriveUnderTheClassOfTheirKind) {
    ASSERT_EQ("", run(R"(
        parent = keep(ui.Node:create())
        parent:addChild(ui.LayerColor:create({r = 1, g = 2, b = 3, a = 4}, 10, 20), 0, 5)
        parent:addChild(ui.Layer:create(), 1, 6)
        parent:addChild(ui.Node:create())
    )"));
    EXPECT_EQ("ui.LayerColor", eval("tolua.type(parent:getChildByTag(5))"));
    EXPECT_EQ("ui.Layer", eval("tolua.type(parent:getChildByTag(6))"));
    EXPECT_EQ("nil", eval("parent:getChildByTag(99)"));
    EXPECT_EQ("3,ui.LayerColor,ui.Layer,ui.Node",
              eval("#parent:getChildren(), tolua.type(parent:getChildren()[1]), "
                   "tolua.type(parent:getChildren()[2]), tolua.type(parent:getChildren()[3])"));
    EXPECT_EQ("10,20", eval("parent:getChildByTag(5):getContentSize().width, parent:getChildByTag(5):getContentSize().height"));
    EXPECT_EQ("true", eval("parent:getChildByTag(5):getParent() == parent"));
    // One proxy per object.
    EXPECT_EQ("true", eval("parent:getChildByTag(5) == parent:getChildren()[1]"));
}

}  // namespace
