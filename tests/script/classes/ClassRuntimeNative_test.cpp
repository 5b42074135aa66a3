// The native interface of the class runtime that binding code calls: references with
// holder counts, protected table access, the traceback handler, require, error texts,
// positions, buffers and object-index userdata.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/android/AndroidLog.h"
#include "script/classes/ClassRuntime.h"
#include "support/LuaTestState.h"

namespace {

using zvtest::LuaTestState;

// Calls the tolua C functions directly on a Lua state that is opened anew for each test. Values
// travel over the Lua stack, so the tests check what a call returns and also what it pops and
// pushes. TearDown requires an empty stack, which means a test has to pop whatever it was given,
// and a function that leaves a stray value fails even where nothing else notices. Scripts supply
// the functions, tables and errors the C side works on.
class ClassRuntimeNativeTest : public ::testing::Test {
protected:
    // Some tests provoke log messages on purpose; they are looked up in the log and need not be
    // echoed.
    void SetUp() override { android::setLogEcho(false); }
    void TearDown() override { EXPECT_EQ(lua_gettop(L), 0); }

    // Has to be declared before L, because members are initialised in declaration order and L is
    // taken from it.
    LuaTestState lua{LuaTestState::Open::ClassRuntime};
    lua_State* L = lua.L();
};

TEST_F(ClassRuntimeNativeTest, SameValueSameReference) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    // toluaL_ref pops the value it stores, so a copy is pushed first and the table stays for the
    // next call.
    int first = toluaL_ref(L);
    lua_pushvalue(L, -1);
    int second = toluaL_ref(L);
    EXPECT_EQ(first, second);
    EXPECT_GT(first, tolua_slot::kLastReserved);
    lua_pushliteral(L, "text");
    int text = toluaL_ref(L);
    lua_pushliteral(L, "text");
    // Equal Lua strings are the same value, so a second push of the text finds the first
    // reference.
    EXPECT_EQ(toluaL_ref(L), text);
    EXPECT_NE(text, first);
    lua_pushnil(L);
    // nil takes no slot and gives the fixed LUA_REFNIL.
    EXPECT_EQ(toluaL_ref(L), LUA_REFNIL);
    lua_pop(L, 1);
}

// One holder letting go must not free the number another holder still uses.
TEST_F(ClassRuntimeNativeTest, ReferenceLivesUntilTheLastHolderLetsGo) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    int ref = toluaL_ref(L);
    lua_pushvalue(L, -1);
    // The same number again, now with two holders; the table below stays on the stack for
    // comparison.
    ASSERT_EQ(toluaL_ref(L), ref);

    toluaL_unref(L, ref);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 1);
    lua_newtable(L);
    // Had the first release freed the slot, this new table could have been given the same number.
    int other = toluaL_ref(L);
    EXPECT_NE(other, ref);

    // The second holder lets go, so the slot no longer contains the table.
    toluaL_unref(L, ref);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
    lua_pop(L, 1);
    // After the last release the value gets a fresh reference with one holder.
    lua_pushvalue(L, -1);
    int again = toluaL_ref(L);
    // One release is enough here, which shows that the count started again at one and kept nothing
    // from the earlier holders.
    toluaL_unref(L, again);
    lua_rawgeti(L, LUA_REGISTRYINDEX, again);
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
    toluaL_unref(L, other);
}

TEST_F(ClassRuntimeNativeTest, UnrefRefusesNumbersItDoesNotHold) {
    lua_newtable(L);
    int ref = toluaL_ref(L);
    toluaL_unref(L, ref);
    // Emptied so that the message found below can come only from the second release.
    android::clearLog();
    toluaL_unref(L, ref);  // twice: must not put the slot on the free list again
    EXPECT_TRUE(android::logContains("is not held"));
    toluaL_unref(L, tolua_slot::kFixedMap);
    EXPECT_TRUE(android::logContains("is not a reference that can be released"));
    // The refused release must leave the reserved slot as it was, still holding its table.
    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kFixedMap);
    EXPECT_TRUE(lua_istable(L, -1));
    lua_pop(L, 1);
    toluaL_unref(L, LUA_NOREF);
    toluaL_unref(L, LUA_REFNIL);
    // Two new values get two different numbers (a doubled free-list entry would repeat one).
    lua_newtable(L);
    int a = toluaL_ref(L);
    lua_newtable(L);
    int b = toluaL_ref(L);
    EXPECT_NE(a, b);
}

TEST_F(ClassRuntimeNativeTest, NanGetsAReferenceOfItsOwn) {
    // NaN cannot be a Lua table key, so it cannot be found again by value; it must still get a
    // usable number.
    lua_pushnumber(L, std::nan(""));
    int ref = toluaL_ref(L);
    EXPECT_GT(ref, tolua_slot::kLastReserved);
    toluaL_unref(L, ref);
}

TEST_F(ClassRuntimeNativeTest, ProtectedTableAccess) {
    // Level 0 keeps the position out of the error text, so the messages can be compared whole.
    ASSERT_TRUE(lua.run(R"(
        plain = {a = 1}
        hostile = setmetatable({}, {
            __index = function(_, k) error('no read of ' .. k, 0) end,
            __newindex = function(_, k) error('no write of ' .. k, 0) end,
        })
    )"));
    lua_getglobal(L, "plain");
    EXPECT_EQ(tolua_getfield(L, -1, "a"), 0);
    EXPECT_EQ(lua_tointeger(L, -1), 1);
    lua_pop(L, 1);
    lua_pushinteger(L, 2);
    // The index is -2 because the value lies on top of the table; the call pops that value.
    EXPECT_EQ(tolua_setfield(L, -2, "b"), 0);
    lua_pushliteral(L, "b");
    EXPECT_EQ(tolua_gettable(L, -2), 0);
    EXPECT_EQ(lua_tointeger(L, -1), 2);
    lua_pop(L, 1);
    lua_pushliteral(L, "c");
    lua_pushinteger(L, 3);
    EXPECT_EQ(tolua_settable(L, -3), 0);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_pop(L, 1);
    EXPECT_EQ(lua.eval("plain.b, plain.c"), "2,3");

    lua_getglobal(L, "hostile");
    // A failed read pushes the error message where the result would have been, so one pop serves
    // both outcomes.
    EXPECT_NE(tolua_getfield(L, -1, "x"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "no read of x");
    lua_pop(L, 1);
    lua_pushinteger(L, 1);
    EXPECT_NE(tolua_setfield(L, -2, "y"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "no write of y");
    lua_pop(L, 1);
    lua_pushliteral(L, "k");
    EXPECT_NE(tolua_gettable(L, -2), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "no read of k");
    lua_pop(L, 1);
    lua_pushliteral(L, "k");
    lua_pushinteger(L, 1);
    // Key and value are consumed on failure too and the message takes their place, so the final
    // pop of 2 removes the message and the table.
    EXPECT_NE(tolua_settable(L, -3), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "no write of k");
    lua_pop(L, 2);

    // Pseudo-indices work as they are.
    EXPECT_EQ(tolua_getfield(L, LUA_GLOBALSINDEX, "plain"), 0);
    EXPECT_TRUE(lua_istable(L, -1));
    lua_pop(L, 1);
}

TEST_F(ClassRuntimeNativeTest, TracebackHandler) {
    ASSERT_TRUE(lua.run(R"(
        function fails() error('boom') end
        function run(f, ...) local args = {...} return select(2, xpcall(function() f(unpack(args)) end, handler)) end
    )"));
    tolua_pushtraceback(L);
    lua_setglobal(L, "handler");
    std::string traced = lua.eval("run(fails)");
    // The handler's own frame is skipped: the trace starts where the error was raised.
    EXPECT_EQ(traced.rfind("test:2: boom\nstack traceback:\n\t[C]: in function 'error'\n\ttest:2:", 0), 0u)
        << traced;

    // A message that already contains a traceback comes back unchanged, so nested handlers do not
    // append a second one.
    ASSERT_TRUE(lua.run("function fails_traced() error('x\\nstack traceback:\\n\\tsomewhere', 0) end"));
    EXPECT_EQ(lua.eval("run(fails_traced)"), "x\nstack traceback:\n\tsomewhere");
    // An error value that is a table passes through as it is, and its fields stay readable.
    ASSERT_TRUE(lua.run("function fails_table() error({code = 3}) end"));
    EXPECT_EQ(lua.eval("run(fails_table).code"), "3");
    // A nil error leaves just the trace, whose heading is 16 characters long.
    ASSERT_TRUE(lua.run("function fails_nil() error(nil) end"));
    EXPECT_EQ(lua.eval("run(fails_nil):sub(1, 16)"), "stack traceback:");

    // With a thread first, the message is the second argument.
    ASSERT_TRUE(lua.run("co = coroutine.create(function() coroutine.yield() end) coroutine.resume(co)"));
    std::string other = lua.eval("handler(co, 'in thread')");
    EXPECT_EQ(other.rfind("in thread\nstack traceback:", 0), 0u) << other;
}

TEST_F(ClassRuntimeNativeTest, BeginPcallRunsAReferencedFunction) {
    ASSERT_TRUE(lua.run("function ok(x) return x * 2 end function bad() error('bad', 0) end"));
    lua_getglobal(L, "ok");
    int okRef = toluaL_ref(L);
    // Pushes the handler and then the referenced function, and returns the handler's stack index
    // for lua_pcall. The arguments go on top.
    int handler = tolua_beginpcall(L, okRef);
    lua_pushinteger(L, 21);
    EXPECT_EQ(lua_pcall(L, 1, 1, handler), 0);
    EXPECT_EQ(lua_tointeger(L, -1), 42);
    // Removes the result and the handler, which lua_pcall leaves on the stack.
    lua_pop(L, 2);

    lua_getglobal(L, "bad");
    int badRef = toluaL_ref(L);
    handler = tolua_beginpcall(L, badRef);
    // No results are requested, yet a failed call still leaves its message, so two values have to
    // be popped again.
    EXPECT_NE(lua_pcall(L, 0, 0, handler), 0);
    std::string message = lua_tostring(L, -1);
    EXPECT_EQ(message.rfind("bad\nstack traceback:", 0), 0u) << message;
    lua_pop(L, 2);
}

TEST_F(ClassRuntimeNativeTest, RequireReturnsAStatus) {
    // Entries in package.preload are tried before files, so these modules need none on disk.
    ASSERT_TRUE(lua.run(R"(
        package.preload.good = function() return 'good module' end
        package.preload.broken = function() error('broken module', 0) end
    )"));
    EXPECT_EQ(tolua_require(L, "good"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "good module");
    lua_pop(L, 1);
    EXPECT_NE(tolua_require(L, "broken"), 0);
    std::string message = lua_tostring(L, -1);
    EXPECT_EQ(message.rfind("broken module\nstack traceback:", 0), 0u) << message;
    lua_pop(L, 1);
    EXPECT_NE(tolua_require(L, "absent"), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("module 'absent' not found"), std::string::npos);
    lua_pop(L, 1);
}

// tolua_argerror pushes the text without raising it, so the function can return it to the script
// as an ordinary result.
int checkSecond(lua_State* L) {
    tolua_argerror(L, 2, "number expected");
    return 1;
}

// Returns two values: the position text pushed by tolua_where, then the line number.
int whereAmI(lua_State* L) {
    int line = tolua_where(L, 1);
    lua_pushinteger(L, line);
    return 2;
}

TEST_F(ClassRuntimeNativeTest, ArgumentErrorTexts) {
    tolua_argerror(L, 3, "no frame");
    EXPECT_STREQ(lua_tostring(L, -1), "bad argument #3 (no frame)");
    lua_pop(L, 1);
    lua_register(L, "check", checkSecond);
    ASSERT_TRUE(lua.run("obj = {check = check}"));
    // A method call passes obj as a hidden first argument, so #2 is reported as #1. Called through
    // pcall the function has no name and no script line, which gives '?' and no position. The
    // result goes through a local because a tail call would lose the name.
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"local r = check() return r", "test:1: bad argument #2 to 'check' (number expected)"},
        {"local r = obj.check() return r", "test:1: bad argument #2 to 'check' (number expected)"},
        {"local r = obj:check() return r", "test:1: bad argument #1 to 'check' (number expected)"},
        {"local r = select(2, pcall(check)) return r", "bad argument #2 to '?' (number expected)"},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(luaL_loadbuffer(L, k.chunk, std::strlen(k.chunk), "=test"), 0);
        lua_call(L, 0, 1);
        EXPECT_STREQ(lua_tostring(L, -1), k.expected) << k.chunk;
        lua_pop(L, 1);
    }
    // With the hidden self discounted, argument 1 becomes 0, and the text speaks of a bad self
    // instead of a number.
    lua_register(L, "self_check", [](lua_State* S) {
        tolua_argerror(S, 1, "bad");
        return 1;
    });
    ASSERT_TRUE(lua.run("obj.self_check = self_check"));
    EXPECT_EQ(lua.eval("(function() local r = obj:self_check() return r end)()"),
              "eval:1: calling 'self_check' on bad self (bad)");
}

TEST_F(ClassRuntimeNativeTest, WherePositions) {
    lua_register(L, "where", whereAmI);
    EXPECT_EQ(lua.eval("(function()\n\nlocal a, b = where() return a, b end)()"), "eval:3:,3");
    // With no function running the line is -1, but an empty string is still pushed and must be
    // popped.
    EXPECT_EQ(tolua_where(L, 1), -1);
    EXPECT_STREQ(lua_tostring(L, -1), "");
    lua_pop(L, 1);
}

TEST_F(ClassRuntimeNativeTest, RotatingBuffers) {
    luaL_Buffer* first = tolua_buffinit(L);
    tolua_addstring(first, "ab");
    tolua_addchar(first, 'c');
    // The length of 2 counts, not the terminator, so "xx" is left out.
    tolua_addlstring(first, "dexx", 2);
    tolua_pushresult(first);
    EXPECT_STREQ(lua_tostring(L, -1), "abcde");
    lua_pop(L, 1);
    luaL_Buffer* seen[4] = {first, tolua_buffinit(L), tolua_buffinit(L), tolua_buffinit(L)};
    for (int i = 1; i < 4; ++i) {
        tolua_pushresult(seen[i]);
        lua_pop(L, 1);
        for (int j = 0; j < i; ++j) EXPECT_NE(seen[i], seen[j]);
    }
    // Four buffers are handed out in turn, so a fifth started before the first is finished would
    // take over its storage.
    luaL_Buffer* fifth = tolua_buffinit(L);
    EXPECT_EQ(fifth, first);
    // A text longer than one buffer still comes out whole.
    std::string big(20000, 'z');
    tolua_addlstring(fifth, big.data(), big.size());
    tolua_pushresult(fifth);
    EXPECT_EQ(lua_objlen(L, -1), big.size());
    lua_pop(L, 1);
}

TEST_F(ClassRuntimeNativeTest, ThinForms) {
    EXPECT_EQ(tolua_strlen(nullptr), 0);
    EXPECT_EQ(tolua_strlen("four"), 4);
    char* copy = tolua_tocbuffer("abc\0def", 7);
    ASSERT_NE(copy, nullptr);
    // Compares 8 bytes: the 7 given, including the embedded zero, and the terminator added after
    // them.
    EXPECT_EQ(std::memcmp(copy, "abc\0def\0", 8), 0);
    tolua_freebuffer(copy);
    EXPECT_EQ(tolua_loadbuffer(L, "return 7", 8, "=chunk"), 0);
    lua_call(L, 0, 1);
    EXPECT_EQ(tolua_tointeger(L, -1), 7);
    lua_pop(L, 1);
    tolua_pushlstring(L, "a\0b", 3);
    size_t len = 0;
    tolua_tolstring(L, -1, &len);
    EXPECT_EQ(len, 3u);
    EXPECT_EQ(tolua_objlen(L, -1), 3u);
    lua_pop(L, 1);
    ASSERT_TRUE(lua.run("t = {1, 2, 3}"));
    lua_getglobal(L, "t");
    EXPECT_EQ(tolua_getn(L, -1), 3);
    lua_pop(L, 1);
    EXPECT_NE(tolua_newuserdata(L, 16), nullptr);
    EXPECT_EQ(lua_objlen(L, -1), 16u);
    lua_pop(L, 1);
}

TEST_F(ClassRuntimeNativeTest, ObjectIndexUserdata) {
    lua_newtable(L);
    int meta = toluaL_ref(L);
    tolua_pushnewudata(L, meta, 7);
    // The userdata holds nothing but the 4-byte object index.
    EXPECT_EQ(lua_objlen(L, -1), 4u);
    EXPECT_EQ(tolua_rawnetobj(L, -1), 7);
    lua_getfenv(L, -1);
    EXPECT_TRUE(lua_rawequal(L, -1, LUA_REGISTRYINDEX));
    lua_pop(L, 1);
    // Finds the userdata by its index and pushes that same one; on a miss nothing is pushed.
    ASSERT_TRUE(tolua_pushudata(L, 7));
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
    EXPECT_FALSE(tolua_pushudata(L, 8));

    // The object box holds its userdata weakly.
    lua.run("collectgarbage() collectgarbage()");
    EXPECT_FALSE(tolua_pushudata(L, 7));

    tolua_newudata(L, 9);
    EXPECT_EQ(tolua_rawnetobj(L, -1), 9);
    lua_pop(L, 1);
    // 8 bytes, twice the size of an object index, so it must not be read as one.
    lua_newuserdata(L, 8);
    lua_newtable(L);
    lua_pushnumber(L, 1);
    EXPECT_EQ(tolua_rawnetobj(L, -3), -1);  // not index sized
    EXPECT_EQ(tolua_rawnetobj(L, -2), -1);  // a table that is not a base table
    EXPECT_EQ(tolua_rawnetobj(L, -1), -1);
    EXPECT_FALSE(tolua_isvptrtable(L, -2));
    EXPECT_FALSE(tolua_isvptrtable(L, -1));
    lua_pop(L, 3);
}

}  // namespace
