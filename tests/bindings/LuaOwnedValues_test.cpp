// Values whose native objects Lua owns (property blocks, matrices, animation events, data
// buffers): a script that reaches a class's collector and calls it itself, even twice or on
// a value of another class, deletes nothing twice; the emptied value then answers its members
// with its class's error for a missing object.
#include <gtest/gtest.h>

#include <string>

#include "support/UiBindingFixture.h"

namespace {

using zvtest::UiBindingTest;
using zvtest::withoutPosition;

class LuaOwnedValues : public UiBindingTest {};

TEST_F(LuaOwnedValues, ACollectorCalledByAScriptDeletesOnce) {
    struct Case {
        const char* make;    // an expression giving the value
        const char* member;  // a call on `v` once it is emptied
        const char* error;
    };
    const Case cases[] = {
        {"ZVNEngine.MaterialPropertyBlock.New()", "v:AddFloat('_X', 1)",
         "invalid 'cobj' in function 'MaterialPropertyBlock_USER_AddFloat'"},
        {"ZVNEngine.AnimationEvent.new()", "return v.data", "invalid 'self' in function 'AnimationEvent_Get_PropData'"},
        {"ZVNEngine.Matrix4x4.new()", nullptr, nullptr},
        {"ui.Data:new()", "v:getSize()", "invalid 'cobj' in function 'lua_uiLayer_Data_getSize'"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ("", run(std::string("v = ") + c.make + "\n" +
                          "local collect = getmetatable(v)['.collector']\n"
                          "assert(type(collect) == 'function')\n"
                          "collect(ui.Node:create())  -- another class's value: nothing\n"
                          "collect({}); collect(nil); collect(1)\n"
                          "collect(v); collect(v)\n"
                          "collectgarbage(); collectgarbage()"))
            << c.make;
        if (c.member) {
            EXPECT_EQ(c.error, withoutPosition(run(std::string("local v = v\n") + c.member))) << c.make;
        }
        ASSERT_EQ("", run("v = nil; collectgarbage(); collectgarbage()"));
    }
}

TEST_F(LuaOwnedValues, AValueOfAnotherClassKeepsItsObject) {
    ASSERT_EQ("", run("b = ZVNEngine.MaterialPropertyBlock.New()\n"
                      "getmetatable(ui.Data:new())['.collector'](b)\n"
                      "getmetatable(ZVNEngine.Matrix4x4.new())['.collector'](b)\n"
                      "b:AddFloat('_X', 2)\n"
                      "b = nil; collectgarbage(); collectgarbage()"));
}

}  // namespace
