#pragma once
// The main Lua state as the game gets it, with the ZVNEngine module registered by the
// system's set-up, the sample value classes loaded and opentolualibs run; the runtime's log
// messages are kept for the test. Everything (scene objects included) goes afterwards.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "support/LuaTestState.h"
#include "support/LuaValueClasses.h"

namespace zvtest {

// Lua helpers every chunk of these tests can use (defined by SetUp):
//   errorOf(f, ...)          the error text of pcall(f, ...) without a position, nil when it ran
//   near(a, b [, eps])       |a - b| <= eps (1e-4)
//   vnear(v, x, y, z [, eps]) every component near
//   count(...)               select('#', ...)
extern const char* const kTbxLuaHelpers;

class TbxStateTest : public ::testing::Test {
protected:
    // The value classes' path is the test program's, so that part is here.
    void SetUp() override {
        openState();
        ASSERT_NE(L, nullptr);
        ASSERT_EQ(loadValueClasses(L), "");
        ASSERT_EQ(luaRunError(L, "opentolualibs()"), "");
        ASSERT_EQ(luaRunError(L, kTbxLuaHelpers), "");
    }
    void TearDown() override;
    void openState();

    // "" on success, else the error text (without a position).
    std::string run(const std::string& chunk);
    std::string eval(const std::string& expression) { return luaEval(L, expression); }
    // The runtime's log messages since the test began, one per entry.
    const std::vector<std::string>& runtimeLog() const;
    bool runtimeLogContains(const std::string& needle) const;

    lua_State* L = nullptr;
};


}  // namespace zvtest
