// The preload table of the system's native modules.
#include <gtest/gtest.h>

#include "host/MediaLua.h"
#include "script/libs/NativeLibs.h"
#include "support/LuaTestState.h"

namespace {

using zvtest::LuaTestState;

TEST(LuaExtensions, PreloadEntriesInOrder) {
    host::InstallLuaModules();  // "media" is the host's: it fills its place in the order
    LuaTestState lua;
    // Record the order of the stores through a proxy in place of package.preload.
    ASSERT_TRUE(lua.run(R"(
        order = {}
        real = package.preload
        package.preload = setmetatable({}, { __newindex = function(t, k, v)
            order[#order + 1] = k
            real[k] = v
        end })
    )"));
    EXPECT_EQ(luaopen_lua_extensions(lua.L()), 0);
    EXPECT_EQ(lua_gettop(lua.L()), 0);
    EXPECT_EQ(lua.eval("table.concat(order, ' ')"), "cjson lsocket media gridmap snapshot socket.core qmath");
    ASSERT_TRUE(lua.run("package.preload = real"));
    EXPECT_EQ(lua.eval("type(require('lsocket').connect), require('lsocket')._VERSION"), "function,1.3");
    EXPECT_EQ(lua.eval("type(require('qmath').fastSin), type(require('snapshot'))"), "function,function");
    EXPECT_EQ(lua.eval("require('cjson').encode({1, 2})"), "[1,2]");
    EXPECT_EQ(lua.eval("type(require('socket.core').gettime)"), "function");
}

TEST(LuaExtensions, NoPackageTableIsLoggedNotFatal) {
    LuaTestState lua;
    ASSERT_TRUE(lua.run("package = nil"));
    EXPECT_EQ(luaopen_lua_extensions(lua.L()), 0);
    EXPECT_EQ(lua_gettop(lua.L()), 0);
}

}  // namespace
