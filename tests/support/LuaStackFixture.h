#pragma once
// A full main Lua state for tests, built by the 2D script engine with the system's set-up,
// and a few native classes bound into it through tolua++ the way the 2D and 3D bindings bind
// theirs:
//   TestNode   : e2d::Ref               "ui.TestNode", method value() (raises
//                                        "invalid 'cobj' in function 'TestNode_value'" on a
//                                        proxy whose object is gone), isNull()
//   TestSprite : TestNode               "ui.TestSprite" (base "ui.TestNode"), in g_luaType
//   TestGameObject : rt::Object          "ZVNEngine.GameObject", class id 1, in g_lua3dType
//   TestAnimationState : rt::TrackedReferenceBase   "ZVNEngine.AnimationState"
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "platform/engine2d/base/Ref.h"
#include "platform/runtime/core/Object.h"
#include "platform/runtime/core/TrackedReferenceBase.h"
#include "support/LuaTestState.h"

namespace zvtest {

struct TestNode : e2d::Ref {
    explicit TestNode(int v = 0) : value(v) {}
    int value;
};
struct TestSprite : TestNode {
    using TestNode::TestNode;
};
struct TestGameObject : rt::Object {
    static constexpr int kClassID = 1;
    TestGameObject() : rt::Object(kClassID) {}
};
struct TestAnimationState : rt::TrackedReferenceBase {};

// Registers the four classes (and the map entries) into L.
void registerTestClasses(lua_State* L);

// The engine with the full set-up for each test, the test classes registered, the log
// emptied and its echo off; everything torn down afterwards (engine, director, file
// utilities).
class LuaStackTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string run(const std::string& chunk) { return luaRunError(L, chunk); }
    std::string eval(const std::string& expression) { return luaEval(L, expression); }

    lua_State* L = nullptr;
};

}  // namespace zvtest
