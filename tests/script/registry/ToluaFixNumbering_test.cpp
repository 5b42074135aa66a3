// Reference ids and function handles as a fresh process numbers them. Its own program, so no
// other test has taken numbers first.
#include <gtest/gtest.h>

#include "platform/engine2d/script/ScriptEngine.h"
#include "script/registry/ToluaFix.h"
#include "support/LuaStackFixture.h"

namespace {

using zvtest::TestNode;

class ToluaFixNumbering : public zvtest::LuaStackTest {};

TEST_F(ToluaFixNumbering, IdsAndHandlesStartAtOneAndCountUp) {
    TestNode a, b;
    // Nothing the set-up ran has taken an id or a handle.
    EXPECT_EQ(toluafix_pushusertype(L, &a.m_luaID, &a, "ui.TestNode"), 0);
    EXPECT_EQ(a.m_luaID, 1);
    EXPECT_EQ(toluafix_pushusertype(L, &a.m_luaID, &a, "ui.TestNode"), 0);
    EXPECT_EQ(a.m_luaID, 1);
    EXPECT_EQ(toluafix_pushusertype(L, &b.m_luaID, &b, "ui.TestNode"), 0);
    EXPECT_EQ(b.m_luaID, 2);
    lua_settop(L, 0);

    lua_pushnumber(L, 7);
    EXPECT_EQ(toluafix_ref_function(L, -1, 0), 0);  // not a function: no handle used
    ASSERT_EQ(run("f1 = function() end f2 = function() end"), "");
    lua_getglobal(L, "f1");
    EXPECT_EQ(toluafix_ref_function(L, -1, 0), 1);
    lua_getglobal(L, "f2");
    EXPECT_EQ(toluafix_ref_function(L, -1, 0), 2);
    lua_getglobal(L, "f1");
    EXPECT_EQ(toluafix_ref_function(L, -1, 0), 3);  // a fresh handle even for the same function
    lua_settop(L, 0);
}

}  // namespace
