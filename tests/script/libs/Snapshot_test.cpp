// The heap snapshot: which objects it lists, who refers to them and under which labels.
// Addresses differ from run to run, so descriptions are taken apart and compared with the
// addresses of the objects themselves.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "script/libs/NativeLibs.h"
#include "support/LuaTestState.h"

namespace {

using zvtest::LuaTestState;

// Builds small object graphs in Lua, stores the heap snapshot taken of them in the global S, and
// checks what S says about chosen objects. S maps an object's address, held as light userdata, to
// a text made of a head and then the referrers with their labels. SnapshotTest::describe finds an
// object in S and splits its text into this struct, which count and from then query. A chunk must
// therefore assign S before describe is called, and must leave its objects reachable so that later
// expressions can still name them.
struct Description {
    bool listed = false;
    std::string head;  // "table ", "userdata ", "cfunction ", a source text ...
    std::vector<std::pair<std::string, std::string>> referrers;  // address, label

    size_t count(const std::string& address, const std::string& label) const {
        size_t n = 0;
        // The comparison yields 0 or 1, so the sum counts the exact pairs; from ignores the label
        // and so also shows that a referrer is absent altogether.
        for (const auto& r : referrers) n += r.first == address && r.second == label;
        return n;
    }
    size_t from(const std::string& address) const {
        size_t n = 0;
        for (const auto& r : referrers) n += r.first == address;
        return n;
    }
};

class SnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        lua_State* L = lua.L();
        // The opening function leaves the snapshot function on the stack, and setting the global
        // takes it off again.
        ASSERT_EQ(luaopen_snapshot(L), 1);
        lua_setglobal(L, "snapshot");
    }

    // The address text of the value of `expression`, as the descriptions print it.
    std::string address(const std::string& expression) {
        lua_State* L = lua.L();
        std::string chunk = "return " + expression;
        EXPECT_EQ(luaL_loadstring(L, chunk.c_str()), 0);
        lua_call(L, 0, 1);
        char text[40];
        // This has to give the same spelling as the addresses inside the snapshot texts, because
        // the tests compare the two as strings.
        std::snprintf(text, sizeof text, "%p", lua_topointer(L, -1));
        lua_pop(L, 1);
        return text;
    }

    // The entry of the global snapshot result S for the value of `expression`.
    Description describe(const std::string& expression) {
        lua_State* L = lua.L();
        std::string chunk = "return S, " + expression;
        EXPECT_EQ(luaL_loadstring(L, chunk.c_str()), 0);
        lua_call(L, 0, 2);
        Description d;
        // With the key pushed, the stack holds S, the value and the key, so S is at -3. The raw
        // get replaces the key with the entry, which leaves three values to pop at the end.
        lua_pushlightuserdata(L, const_cast<void*>(lua_topointer(L, -1)));
        lua_rawget(L, -3);
        // An object missing from S gives nil here, and the description keeps its defaults: not
        // listed, no head, no referrers.
        if (lua_isstring(L, -1)) {
            d.listed = true;
            std::string text = lua_tostring(L, -1);
            // Only an address followed by " : " starts a referrer. A label such as "inside :
            // test:6" stays whole because no address stands before its colon, and "[table:0x...]"
            // does too because a bracket follows its address. The "(nil)" form is how glibc prints
            // a null pointer.
            static const std::regex marker("(0x[0-9a-f]+|\\(nil\\)) : ");
            auto begin = std::sregex_iterator(text.begin(), text.end(), marker);
            std::vector<std::smatch> marks(begin, std::sregex_iterator());
            d.head = marks.empty() ? text : text.substr(0, static_cast<size_t>(marks[0].position()));
            // Each label runs from the end of its marker to the start of the next one, or to the
            // end of the text. For example, "table 0x10 : a 0x20 : [key]" gives the head "table "
            // and the pairs (0x10, a) and (0x20, [key]).
            for (size_t i = 0; i < marks.size(); ++i) {
                size_t start = static_cast<size_t>(marks[i].position() + marks[i].length());
                size_t end = i + 1 < marks.size() ? static_cast<size_t>(marks[i + 1].position()) : text.size();
                std::string label = text.substr(start, end - start);
                if (!label.empty() && label.back() == ' ') label.pop_back();
                d.referrers.emplace_back(marks[i][1].str(), label);
            }
        }
        lua_pop(L, 3);
        return d;
    }

    // A failed ASSERT leaves only this helper, so the calling test goes on to its next statement.
    void run(const std::string& chunk) { ASSERT_TRUE(lua.run(chunk)) << lua.lastError(); }

    LuaTestState lua;
};

TEST_F(SnapshotTest, TablesWithTheirReferrersAndLabels) {
    run(R"(
        shared = {}
        holder1 = { a = shared, [2.5] = {}, [false] = {} }
        holder2 = { shared, [true] = shared }
        withmeta = setmetatable({}, { name = "meta" })
        S = snapshot()
    )");
    Description shared = describe("shared");
    ASSERT_TRUE(shared.listed);
    EXPECT_EQ(shared.head, "table ");
    EXPECT_EQ(shared.count(address("holder1"), "a"), 1u);
    EXPECT_EQ(shared.from(address("holder2")), 1u);  // one label per referrer
    EXPECT_EQ(shared.count(address("_G"), "shared"), 1u);
    // The three are holder1, holder2 and _G. holder2 holds the table under both 1 and true but
    // still counts once.
    EXPECT_EQ(shared.referrers.size(), 3u);
    EXPECT_EQ(describe("holder1[2.5]").count(address("holder1"), "[2.5]"), 1u);
    EXPECT_EQ(describe("holder1[false]").count(address("holder1"), "[false]"), 1u);
    EXPECT_EQ(describe("getmetatable(withmeta)").count(address("withmeta"), "[metatable]"), 1u);
    Description registry = describe("debug.getregistry()");
    EXPECT_EQ(registry.head, "table ");
    EXPECT_EQ(registry.referrers.size(), 1u);
    EXPECT_EQ(registry.referrers[0].second, "[registry]");
    // Strings and numbers are not objects of the snapshot.
    run("n = 0 for k, v in pairs(S) do n = n + 1 assert(type(k) == 'userdata' and type(v) == 'string') end");
    // The asserts in the loop would also pass on an empty S, so the count must not be zero.
    EXPECT_NE(lua.eval("n"), "0");
}

TEST_F(SnapshotTest, WeakModesHideTheirSide) {
    // The globals also hold all five objects, so they stay alive and listed, and a count of zero
    // from a weak table means that its reference was left out.
    run(R"(
        kobj, vobj, vk, vv, kk = {}, {}, {}, {}, {}
        weakk = setmetatable({}, { __mode = "k" })
        weakk[kobj] = vobj
        weakv = setmetatable({}, { __mode = "v" })
        weakv[vk] = vv
        strong = { [kk] = true }
        S = snapshot()
    )");
    EXPECT_EQ(describe("kobj").from(address("weakk")), 0u);
    // Weak keys hide only the key side. The value is still reported, and as its key is a table,
    // the label spells out that table's address.
    EXPECT_EQ(describe("vobj").count(address("weakk"), "[table:" + address("kobj") + "]"), 1u);
    EXPECT_EQ(describe("vv").from(address("weakv")), 0u);
    EXPECT_EQ(describe("vk").count(address("weakv"), "[key]"), 1u);
    EXPECT_EQ(describe("kk").count(address("strong"), "[key]"), 1u);
}

TEST_F(SnapshotTest, FunctionsUpvaluesAndEnvironments) {
    run(R"(
        local up = {}
        function f()
            return up
        end
        wrapped = coroutine.wrap(function() end)
        S = snapshot()
    )");
    Description f = describe("f");
    ASSERT_TRUE(f.listed);
    EXPECT_EQ(f.head, "test:3 ");  // short source and the line it is defined on
    // debug.getupvalue returns the name and then the value, and select keeps the value.
    EXPECT_EQ(describe("debug.getupvalue(f, 1) and select(2, debug.getupvalue(f, 1))").count(address("f"), "up"), 1u);
    EXPECT_EQ(describe("_G").count(address("f"), "[environment]"), 1u);
    // A native function without upvalues is not listed; one with upvalues is, with no source.
    EXPECT_FALSE(describe("snapshot").listed);
    Description wrapped = describe("wrapped");
    ASSERT_TRUE(wrapped.listed);
    EXPECT_EQ(wrapped.head, "cfunction ");
    // The function made by coroutine.wrap keeps its thread as an upvalue. Upvalues of native
    // functions have no names, hence the fixed label.
    EXPECT_EQ(describe("select(2, debug.getupvalue(wrapped, 1))").count(address("wrapped"), "[upvalue]"), 1u);
}

TEST_F(SnapshotTest, UserdataMetatableAndEnvironment) {
    // newproxy(true) creates a userdata with a fresh metatable, which gives plain Lua code an
    // object that has both a metatable and an environment.
    run("proxy = newproxy(true) getmetatable(proxy).tag = 'p' S = snapshot()");
    Description proxy = describe("proxy");
    ASSERT_TRUE(proxy.listed);
    EXPECT_EQ(proxy.head, "userdata ");
    EXPECT_EQ(describe("getmetatable(proxy)").count(address("proxy"), "[metatable]"), 1u);
    EXPECT_EQ(describe("debug.getfenv(proxy)").count(address("proxy"), "[uservalue]"), 1u);
}

TEST_F(SnapshotTest, ThreadsStacksAndLocals) {
    run(R"(
        arg1 = {}
        co = coroutine.create(function(a)
            local inside = {}
            held = inside
            coroutine.yield()
        end)
        coroutine.resume(co, arg1)
        body = function() end
        fresh = coroutine.create(body)
        local mylocal = {}
        keep = mylocal
        S = snapshot()
    )");
    Description co = describe("co");
    ASSERT_TRUE(co.listed);
    EXPECT_NE(co.head.find("test:6 "), std::string::npos) << co.head;  // where it waits
    EXPECT_EQ(describe("held").count(address("co"), "inside : test:6"), 1u);
    EXPECT_EQ(describe("arg1").count(address("co"), "a : test:6"), 1u);
    // A thread that has not run yet holds its function in stack slot 1.
    EXPECT_EQ(describe("body").count(address("fresh"), "[1]"), 1u);
    // The running thread's own locals, from the level above the snapshot call.
    EXPECT_EQ(describe("keep").count(address("debug.getregistry().mainthread"), "mylocal : test:13"), 1u);
}

TEST_F(SnapshotTest, TakenInsideACoroutine) {
    // The coroutine has finished by the time of the checks, but its thread can still be reached as
    // the upvalue of the wrap function, so its address can be looked up.
    run(R"(
        waiting = coroutine.wrap(function()
            local mine = {}
            kept = mine
            S = snapshot()
        end)
        waiting()
        main = debug.getregistry().mainthread
    )");
    // The running coroutine is walked from the level above the call; the main thread from 0.
    EXPECT_EQ(describe("kept").count(address("select(2, debug.getupvalue(waiting, 1))"), "mine : test:5"), 1u);
    // The main thread is only waiting for the coroutine here, yet it must be listed as well.
    EXPECT_TRUE(describe("main").listed);
}

TEST(SnapshotRequire, OnlyInTheMainThread) {
    // A failed require leaves its mark in package.loaded, so each case has its own state.
    auto preload = [](LuaTestState& lua) {
        lua_State* L = lua.L();
        lua_getglobal(L, "package");
        lua_getfield(L, -1, "preload");
        // Through package.preload the opening function runs on whichever thread calls require, so
        // one setup serves both the refused and the accepted case.
        lua_pushcfunction(L, luaopen_snapshot);
        lua_setfield(L, -2, "snapshot");
        lua_pop(L, 2);
    };
    LuaTestState fromCoroutine;
    preload(fromCoroutine);
    // pcall returns false and then the message, and select picks the message.
    EXPECT_EQ(zvtest::withoutPosition(fromCoroutine.eval(
                  "coroutine.wrap(function() return select(2, pcall(require, 'snapshot')) end)()")),
              "Must require in main thread");
    LuaTestState fromMain;
    preload(fromMain);
    EXPECT_EQ(fromMain.eval("type(require('snapshot'))"), "function");
    EXPECT_EQ(fromMain.eval("type(debug.getregistry().mainthread)"), "thread");
}

TEST_F(SnapshotTest, LongChainsDoNotExhaustTheStack) {
    // Each table is reachable only through the one before it, apart from the two ends, so a walk
    // that recursed per reference would nest about 200000 calls deep.
    run(R"(
        chain = {}
        local node = chain
        for i = 1, 200000 do
            local next = {}
            node.next = next
            node = next
        end
        S = snapshot()
        tables = 0
        for _, text in pairs(S) do
            if text:sub(1, 6) == "table " then tables = tables + 1 end
        end
    )");
    // The chain alone has 200001 tables, its head and one per loop step, so a walk that stopped
    // early would fall short of this limit.
    EXPECT_GT(std::stoi(lua.eval("tables")), 200000);
}

}  // namespace
