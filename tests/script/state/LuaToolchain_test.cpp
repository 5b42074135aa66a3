// Guards the link of the Lua toolchain: the VM is LuaJIT (never the plain Lua library,
// which is installed too and would win silently by link order), tolua++ works in it, and
// the C modules load through package.preload.
#include <gtest/gtest.h>
#include <link.h>
#include <tolua++.h>

#include <string>
#include <vector>

#include "support/LuaTestState.h"
#include "script/state/LuaOpeners.h"

namespace {

using zvtest::LuaTestState;

// Walks the shared objects mapped into the running process, so the result shows what was really
// loaded and not what the build asked for.
std::vector<std::string> loadedObjects() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // The loader may give no name for an entry; building a string from a null pointer is
            // undefined, so an empty one is stored.
            static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name ? info->dlpi_name : "");
            // A result other than 0 would end the walk early and leave libraries out of the list.
            return 0;
        },
        &names);
    return names;
}

TEST(LuaToolchain, TheVirtualMachineIsLuaJit) {
    LuaTestState lua;
    EXPECT_EQ(lua.eval("type(jit)"), "table");
    EXPECT_EQ(lua.eval("jit.version:sub(1, 10)"), "LuaJIT 2.1");
    EXPECT_EQ(lua.eval("type(require('string.buffer').new)"), "function");
    for (const std::string& name : loadedObjects()) {
        EXPECT_EQ(name.find("liblua5.1.so"), std::string::npos) << "plain Lua library loaded: " << name;
    }
}

// alive goes up in the constructor and down in the destructor, so the test can see both a missing
// delete and a second one.
struct Point {
    double x, y;
    static int alive;
    Point(double px, double py) : x(px), y(py) { ++alive; }
    ~Point() { --alive; }
};
int Point::alive = 0;

// Runs when Lua collects a proxy registered for collection, which makes the script the owner of
// the object.
int pointCollect(lua_State* L) {
    delete static_cast<Point*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

int pointNew(lua_State* L) {
    tolua_Error err;
    // Called as Point:new(2, 3.5), slot 1 holds the class table itself, not an object, so it is
    // checked with isusertable; the numbers are in slots 2 and 3.
    if (!tolua_isusertable(L, 1, "Point", 0, &err) || !tolua_isnumber(L, 2, 0, &err) ||
        !tolua_isnumber(L, 3, 0, &err)) {
        return luaL_error(L, "ferror in function 'new'.");
    }
    Point* p = new Point(tolua_tonumber(L, 2, 0), tolua_tonumber(L, 3, 0));
    tolua_pushusertype(L, p, "Point");
    // The proxy was just pushed, so the top is its index. Without this call Lua would collect the
    // proxy but leave the Point alive.
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int pointSum(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "Point", 0, &err)) return luaL_error(L, "ferror in function 'sum'.");
    auto* p = static_cast<Point*>(tolua_tousertype(L, 1, nullptr));
    // The type check passes for a proxy of the right class whose object is gone, so the pointer
    // needs a test of its own.
    if (!p) return luaL_error(L, "invalid 'self' in function 'sum'");
    tolua_pushnumber(L, p->x + p->y);
    return 1;
}

TEST(LuaToolchain, ToluaRegistersAndCallsAClass) {
    {
        LuaTestState lua;
        lua_State* L = lua.L();
        tolua_open(L);
        // The type name is registered before tolua_cclass uses it, and each beginmodule is matched
        // by an endmodule, which is what brings the stack back to 0.
        tolua_usertype(L, "Point");
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_cclass(L, "Point", "Point", "", pointCollect);
        tolua_beginmodule(L, "Point");
        tolua_function(L, "new", pointNew);
        tolua_function(L, "sum", pointSum);
        tolua_endmodule(L);
        tolua_endmodule(L);
        EXPECT_EQ(lua_gettop(L), 0);

        ASSERT_TRUE(lua.run("p = Point:new(2, 3.5)")) << lua.lastError();
        EXPECT_EQ(lua.eval("p:sum()"), "5.5");
        EXPECT_EQ(lua.eval("tolua.type(p)"), "Point");
        EXPECT_EQ(zvtest::withoutPosition(lua.errorOf("Point.sum(42)")), "ferror in function 'sum'.");
        EXPECT_EQ(Point::alive, 1);
        ASSERT_TRUE(lua.run("p = nil collectgarbage() collectgarbage()"));
        EXPECT_EQ(Point::alive, 0);
    }
    // Closing the state must not delete the collected Point again; a second delete would take the
    // count below 0.
    EXPECT_EQ(Point::alive, 0);
}

// require looks in package.preload first and calls the function found there, so the name has to
// match the one scripts pass to require.
void preload(lua_State* L, const char* name, lua_CFunction opener) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, opener);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}

TEST(LuaToolchain, SocketAndCjsonLoadFromPreload) {
    LuaTestState lua;
    lua_State* L = lua.L();
    // No file searcher may find the system's module files instead.
    ASSERT_TRUE(lua.run("package.path = '' package.cpath = ''"));
    preload(L, "socket.core", luaopen_socket_core);
    preload(L, "cjson", luaopen_cjson);
    preload(L, "cjson.safe", luaopen_cjson_safe);

    EXPECT_EQ(lua.eval("require('socket.core')._VERSION:sub(1, 9)"), "LuaSocket");
    EXPECT_EQ(lua.eval("type(require('socket.core').tcp)"), "function");
    // Both ends run in one thread. Port 0 lets the system pick a free port, and connect can finish
    // before accept because the listening socket queues the connection.
    ASSERT_TRUE(lua.run(R"(
        local s = require('socket.core')
        local server = assert(s.tcp4())
        assert(server:bind('127.0.0.1', 0))
        assert(server:listen(1))
        local _, port = server:getsockname()
        local client = assert(s.tcp4())
        assert(client:connect('127.0.0.1', port))
        local peer = assert(server:accept())
        assert(client:send('ping\n'))
        local line = assert(peer:receive('*l'))
        assert(line == 'ping', line)
        client:close() peer:close() server:close()
    )")) << lua.lastError();

    EXPECT_EQ(lua.eval("require('cjson').encode({a = {1, 2}})"), R"({"a":[1,2]})");
    // The backslash passes two layers of quoting: four in C++ become two in Lua and one in the
    // JSON text, which then decodes to the two UTF-8 bytes of é.
    EXPECT_EQ(lua.eval("require('cjson').decode('{\"k\":\"\\\\u00e9\"}').k"), "\xc3\xa9");
    // The safe module returns nil and a message where the plain one would raise an error.
    EXPECT_EQ(lua.eval("require('cjson.safe').decode('{x}')"),
              "nil,Expected object key string but found invalid token at character 2");
}

TEST(LuaToolchain, RenamedBitOpenerIsLuaBitOp) {
    LuaTestState lua;
    lua_State* L = lua.L();
    // LuaJIT's own bit functions are fast functions; LuaBitOp's are plain C functions.
    EXPECT_EQ(lua.eval("tostring(bit.band):find('builtin#', 1, true) ~= nil"), "true");
    lua_pushcfunction(L, luaopen_bit_custom);
    // The opener gets the module name as its argument, as it would from require, and its result is
    // kept under another global.
    lua_pushliteral(L, "bit");
    ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0) << lua_tostring(L, -1);
    lua_setglobal(L, "custombit");
    EXPECT_EQ(lua.eval("tostring(custombit.band):find('builtin#', 1, true) == nil"), "true");
    // 0xff and 0x0f share the low four bits, 15; 1 shifted left by 4 is 16.
    EXPECT_EQ(lua.eval("custombit.band(0xff, 0x0f), custombit.tohex(255), custombit.lshift(1, 4)"), "15,000000ff,16");
    EXPECT_EQ(lua.eval("bit.bxor(5, 3)"), "6");
}

}  // namespace
