// The main Lua state's set-up: the order of its 21 steps, what the whole set-up leaves in
// the state, the log function, and a stack that attaches an existing state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/script/LuaJavaBridge.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "script/state/LuaStackSetup.h"
#include "script/registry/LuaTypeMaps.h"
#include "script/registry/ToluaFix.h"
#include "storage/http/HttpTask.h"
#include "support/LuaStackFixture.h"

namespace {

using zvtest::luaEval;

// What a step made visible, as the observer sees it after each step.
struct StepSeen {
    // Counted from 1, so the entry at index 13 belongs to step 14.
    int step;
    std::string facts;
};
// The observer is a plain function with no argument for its caller's data, so it reaches the
// test's vector through this pointer. The vector is a local of the test, so the pointer has to be
// set before the observer can be called and cleared when the test is done.
std::vector<StepSeen>* g_seen = nullptr;

// The facts that hold in L now, each one word.
std::string factsOf(lua_State* L) {
    // Step 1 comes before there is a Lua state, so L is null and only the type maps can be looked
    // at. They must both exist, and the 2D one must be empty.
    if (!L) return std::string("maps:") + (g_luaType && g_lua3dType && g_luaType->empty() ? "empty" : "?");
    // Each pair is a word and a Lua expression that yields true once the fact holds. The bitop
    // check looks at tostring because LuaJIT has a bit table from the start; its own functions
    // print with "builtin" in their text, so the word appears only after they are replaced. The
    // loader check counts five searchers, one more than the four Lua starts with.
    const char* checks[][2] = {
        {"std", "type(string.format) == 'function' and type(jit) == 'table'"},
        {"registry", "nil"},  // filled below from the registry itself
        {"tolua", "type(tolua) == 'table' and tolua.version == '1.0.5' and type(Mathf) == 'table'"},
        {"log", "type(log) == 'function'"},
        {"bitop", "type(bit) == 'table' and not tostring(bit.band):find('builtin')"},
        {"md5", "type(md5) == 'function' and type(GetFileMd5) == 'function'"},
        {"opentolualibs", "type(opentolualibs) == 'function'"},
        {"preload", "type(package.preload.cjson) == 'function'"},
        {"javabridge", "type(javabridge) == 'table' and type(javabridge.callStaticMethod) == 'function'"},
        {"handlers", "type(ui) == 'table' and type(ui.ScriptHandlerManager) == 'table'"},
        {"loader", "#package.loaders == 5"},
        {"print", "nil"},  // filled below: print is the log function itself
    };
    std::string out;
    for (const auto& c : checks) {
        bool holds;
        if (std::string(c[0]) == "registry") {
            lua_getfield(L, LUA_REGISTRYINDEX, "toluafix_refid_function_mapping");
            holds = lua_istable(L, -1);
            lua_pop(L, 1);
        } else if (std::string(c[0]) == "print") {
            lua_getglobal(L, "print");
            // Comparing function pointers is needed here: print is a function before the last step
            // as well, so its type would tell nothing.
            holds = lua_tocfunction(L, -1) == &lua_log_print;
            lua_pop(L, 1);
        } else {
            holds = luaEval(L, c[1]) == "true";
        }
        // Words are joined by single spaces with none in front, since the test compares the whole
        // string.
        if (holds) out += std::string(out.empty() ? "" : " ") + c[0];
    }
    // The registrations find the globals table on top of their stack; so does the observer.
    if (lua_gettop(L) > 0 && lua_rawequal(L, -1, LUA_GLOBALSINDEX)) out += " G-on-top";
    return out;
}

void observe(int step, lua_State* L) {
    g_seen->push_back(StepSeen{step, factsOf(L)});
    // Something a registration might leave in the map before step 6 empties it.
    if (step == 5) (*g_luaType)[42] = "ui.Stale";
}

class LuaStackSetupTest : public ::testing::Test {
protected:
    // The hooks go in before a test first asks for the engine, because the stack is set up when it
    // is created. The log is cleared because tests count its entries exactly.
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        installLuaStackHooks();
    }
    // The observer is taken out first, so nothing can call it once the test's vector is gone. The
    // engine may already have been destroyed by the test itself, so destroying it again must do no
    // harm.
    void TearDown() override {
        setLuaStackSetupObserver(nullptr);
        e2d::ScriptEngine::destroyInstance();
        e2d::Director::destroyInstance();
    }
    // The log level has to be set before the engine is asked for its stack: the set-up reads it to
    // decide whether print is replaced, and a later change would not reach a finished state.
    lua_State* build(int logLevel = 0) {
        e2d::Director::getInstance()->setLogLevel(logLevel);
        return e2d::ScriptEngine::getInstance()->getLuaStack()->getLuaState();
    }
};

TEST_F(LuaStackSetupTest, TwentyOneStepsInOrder) {
    std::vector<StepSeen> seen;
    g_seen = &seen;
    setLuaStackSetupObserver(observe);
    // Level 1 makes the last step replace print; at level 0 the word "print" would be missing from
    // the last line.
    lua_State* L = build(1);
    ASSERT_NE(L, nullptr);
    // The loop below indexes seen up to 20, so a wrong count has to end the test here.
    ASSERT_EQ(seen.size(), 21u);

    // Each step in its turn, and what it added to what the steps before it left.
    const char* expected[] = {
        "maps:empty",                                                                        // 1
        "std",                                                                               // 2
        "std registry",                                                                      // 3
        "std registry tolua",                                                                // 4
        "std registry tolua log G-on-top",                                                   // 5
        "std registry tolua log G-on-top",                                                   // 6
        "std registry tolua log G-on-top", "std registry tolua log G-on-top",                // 7, 8
        "std registry tolua log G-on-top", "std registry tolua log G-on-top",                // 9, 10
        "std registry tolua log G-on-top", "std registry tolua log G-on-top",                // 11, 12
        "std registry tolua log G-on-top",                                                   // 13
        "std registry tolua log bitop G-on-top",                                             // 14
        "std registry tolua log bitop md5 G-on-top",                                         // 15
        "std registry tolua log bitop md5 opentolualibs G-on-top",                           // 16
        "std registry tolua log bitop md5 opentolualibs preload G-on-top",                   // 17
        "std registry tolua log bitop md5 opentolualibs preload javabridge G-on-top",        // 18
        "std registry tolua log bitop md5 opentolualibs preload javabridge handlers G-on-top",         // 19
        "std registry tolua log bitop md5 opentolualibs preload javabridge handlers loader G-on-top",  // 20
        "std registry tolua log bitop md5 opentolualibs preload javabridge handlers loader print G-on-top",
    };
    // Index i stands for step i + 1. Steps 6 to 13 add no word, as no check covers what they do,
    // so their lines equal that of step 5; only the step number tells them apart.
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(seen[i].step, i + 1);
        EXPECT_EQ(seen[i].facts, expected[i]) << "after step " << i + 1;
    }
    EXPECT_TRUE(g_luaType->empty()) << "step 6 empties the 2D type map";
    // The globals table was on top after steps 5 to 21, so it is taken off after the last one.
    EXPECT_EQ(lua_gettop(L), 0) << "the set-up leaves the stack as it found it";
    EXPECT_EQ(toluafix_get_main_state(), L);
    g_seen = nullptr;
}

TEST_F(LuaStackSetupTest, StateAfterTheWholeSetUp) {
    lua_State* L = build();
    // tolua: the class runtime's setpeer/getpeer (with "base"), tolua++'s other fields kept.
    EXPECT_EQ(luaEval(L, "tolua.version, type(tolua.typename), type(tolua.gettime), type(tolua.initget), "
                         "type(tolua.int64)"),
              "1.0.5,function,function,function,function");
    EXPECT_EQ(luaEval(L, "type(tolua.type), type(tolua.cast), type(tolua.inherit), type(tolua.takeownership), "
                         "type(tolua.releaseownership)"),
              "function,function,function,function,function");
    ASSERT_EQ(zvtest::luaRunError(L, "m = ui.ScriptHandlerManager.getInstance() peer = {} tolua.setpeer(m, peer)"),
              "");
    // setpeer stores a table under "base" in the peer it is given, while getpeer returns that same
    // peer and not a copy.
    EXPECT_EQ(luaEval(L, "type(peer.base), rawequal(tolua.getpeer(m), peer), tolua.type(m)"),
              "table,true,ui.ScriptHandlerManager");
    EXPECT_EQ(luaEval(L, "rawequal(m, ui.ScriptHandlerManager.getInstance())"), "true");
    // The manager is a single shared object, so the peer is taken off again before the checks go
    // on.
    ASSERT_EQ(zvtest::luaRunError(L, "tolua.setpeer(m, nil)"), "");

    // The searcher is still second after everything that opened libraries.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    EXPECT_EQ(lua_objlen(L, -1), 5u);
    // require asks the searchers in order. Slot 1 is package.preload, so preloaded modules such as
    // cjson win over this one, and this one wins over the searchers for files.
    lua_rawgeti(L, -1, 2);
    EXPECT_EQ(lua_tocfunction(L, -1), &uilayer_lua_loader);
    lua_settop(L, 0);

    // Log level 0: print stays the Lua library's own.
    lua_getglobal(L, "print");
    EXPECT_NE(lua_tocfunction(L, -1), &lua_log_print);
    lua_getglobal(L, "log");
    EXPECT_EQ(lua_tocfunction(L, -1), &lua_log_print);
    lua_settop(L, 0);
    // 0xF0 and 0x3C share the bits 0x30, which is 48. md5 gives its digest in upper-case hex,
    // which matters to scripts that compare it as text.
    EXPECT_EQ(luaEval(L, "bit.tohex(255), bit.band(0xF0, 0x3C), md5('abc')"),
              "000000ff,48,900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(luaEval(L, "require('cjson').encode({1, 2}), type(int64), type(uint64), type(traceback)"),
              "[1,2],table,table,function");
    EXPECT_EQ(luaEval(L, "jit.version:sub(1, 6)"), "LuaJIT");

    e2d::LuaJavaBridge::clearRecordedCalls();
    // The call itself fails with false and -1, but it is still recorded, as class, method and
    // signature in one string.
    EXPECT_EQ(luaEval(L, "javabridge.callStaticMethod('org/zv/Helper', 'vibrate', {}, '()V')"), "false,-1");
    ASSERT_EQ(e2d::LuaJavaBridge::recordedCalls().size(), 1u);
    EXPECT_EQ(e2d::LuaJavaBridge::recordedCalls()[0], "org/zv/Helper.vibrate()V");
}

TEST_F(LuaStackSetupTest, LogWritesOneLiteralLine) {
    lua_State* L = build();
    ASSERT_EQ(zvtest::luaRunError(L, "log('a', 1, nil, true)"), "");
    std::vector<android::LogEntry> entries = android::logEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "[LUA-print]a\t1\tnil\ttrue\n");
    EXPECT_EQ(entries[0].tag, e2d::kDebugTag);
    EXPECT_EQ(entries[0].priority, android::LOG_DEBUG);

    // Every kind of value by its word; format letters stay as they are; no length limit.
    android::clearLog();
    const std::string longText(3000, 'x');
    lua_getglobal(L, "log");
    // The text has to reach the log as data: if it were used as a format, %s and %d would read
    // arguments that don't exist.
    lua_pushliteral(L, "100% %s %d %n");
    lua_pushnumber(L, 2.5);
    lua_pushboolean(L, 0);
    lua_newtable(L);
    lua_getglobal(L, "print");
    lua_newthread(L);
    lua_pushlightuserdata(L, L);
    lua_newuserdata(L, 8);
    lua_pushlstring(L, longText.data(), longText.size());
    // Nine values were pushed after the function. The call is unprotected, so an error in it would
    // not come back as a result.
    lua_call(L, 9, 0);
    entries = android::logEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "[LUA-print]100% %s %d %n\t2.5\tfalse\ttable\tfunction\tthread\tlightuserdata\tuserdata\t" +
                                   longText + "\n");

    android::clearLog();
    ASSERT_EQ(zvtest::luaRunError(L, "log()"), "");
    ASSERT_EQ(android::logEntries().size(), 1u);
    // With no arguments the prefix and the line end are still written, so an empty call shows up
    // as an entry.
    EXPECT_EQ(android::logEntries()[0].text, "[LUA-print]\n");
}

TEST_F(LuaStackSetupTest, PrintFollowsTheLogLevel) {
    lua_State* L = build(0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(zvtest::luaRunError(L, "print('a', 1, nil, true)"), "");
    // The Lua library's print goes to standard output, which is why the log count stays at 0; at
    // level 1 below, the same call lands in the log instead.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\t1\tnil\ttrue\n");
    EXPECT_EQ(android::logCount(), 0u);

    e2d::ScriptEngine::destroyInstance();
    // A new engine is needed for the new level to count, and L must be taken again since the old
    // state was closed with the old engine.
    L = build(1);
    ASSERT_EQ(zvtest::luaRunError(L, "print('a', 1, nil, true)"), "");
    ASSERT_EQ(android::logEntries().size(), 1u);
    EXPECT_EQ(android::logEntries()[0].text, "[LUA-print]a\t1\tnil\ttrue\n");
}

TEST_F(LuaStackSetupTest, AttachingAStateRunsNoStep) {
    lua_State* main = build();
    LuaTypeMap* maps = g_luaType;
    std::vector<StepSeen> seen;
    // The observer goes in after the main state is built, so anything it records would come from
    // the attached state.
    g_seen = &seen;
    setLuaStackSetupObserver(observe);

    // A bare state without even the standard libraries, so a nil "string" shows that attaching
    // opened none of them.
    lua_State* other = luaL_newstate();
    e2d::ScriptStack* stack = e2d::ScriptStack::attach(other);
    EXPECT_EQ(stack->getLuaState(), other);
    EXPECT_TRUE(seen.empty());
    lua_getglobal(other, "log");
    lua_getglobal(other, "string");
    EXPECT_TRUE(lua_isnil(other, -1) && lua_isnil(other, -2));
    lua_settop(other, 0);
    delete stack;  // closes its state; the main state and its maps stay
    EXPECT_EQ(g_luaType, maps);
    EXPECT_EQ(toluafix_get_main_state(), main);
    g_seen = nullptr;
}

TEST_F(LuaStackSetupTest, DestroyingTheEngineClosesTheStateAndFreesTheMaps) {
    build();
    (*g_luaType)[7] = "ui.SomeClassWithAVeryLongLuaTypeNameThatDoesNotFitTheInlineBuffer.Really";
    (*g_lua3dType)[1] = "ZVNEngine.GameObject";
    e2d::ScriptEngine::destroyInstance();
    EXPECT_EQ(g_luaType, nullptr);
    EXPECT_EQ(g_lua3dType, nullptr);
    EXPECT_EQ(toluafix_get_main_state(), nullptr);
    // peekInstance only looks, whereas getInstance would build a new engine and hide that the old
    // one is gone.
    EXPECT_EQ(e2d::ScriptEngine::peekInstance(), nullptr);
}

TEST_F(LuaStackSetupTest, FormPostAnswersReachTheirScriptHandler) {
    lua_State* L = build();
    ASSERT_EQ(zvtest::luaRunError(L, "answers = {} f = function(ok, text) answers[#answers + 1] = {ok, text} end"), "");
    lua_getglobal(L, "f");
    const int handle = toluafix_ref_function(L, -1, 0);
    lua_pop(L, 1);
    auto* task = new HttpTask("http://127.0.0.1:1/", {}, {}, handle, 100, 100);
    // The handler gets false and an empty string, not nil, so the joined result ends in a bare
    // comma.
    task->Finish();  // never run: a failure with no text
    EXPECT_EQ(luaEval(L, "#answers, answers[1][1], answers[1][2]"), "1,false,");
    delete task;  // the task owned the handle
    // Deleting the task released the handle, so the lookup pushes nil. Script code must not use
    // the handle after handing it to a task.
    toluafix_get_function_by_refid(L, handle);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
}

}  // namespace
