// The reference registry in a fully set-up main state: object proxies by reference id, their
// cut-off when the native object dies, and Lua functions kept as handles.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "script/registry/LuaTypeMaps.h"
#include "script/registry/ToluaFix.h"
#include "support/LuaStackFixture.h"

namespace {

using zvtest::TestAnimationState;
using zvtest::TestGameObject;
using zvtest::TestNode;
using zvtest::TestSprite;

// The tests reach the registry through L, which the base fixture provides; run gives back the
// error text, empty on success, and eval gives the results joined by commas. The helpers leave the
// stack as they found it, so tests can check lua_gettop around them. pushAs takes the proxy off
// the stack by storing it in a global, which also keeps it alive for the Lua code that follows.
class ToluaFixTest : public zvtest::LuaStackTest {
protected:
    // Pushes the object and stores its proxy in the global `name`.
    void pushAs(const char* name, TestNode* node, const char* type = "ui.TestNode") {
        // The registry writes the new id through the address of m_luaID. A failed ASSERT leaves
        // only this helper, not the test that called it.
        ASSERT_EQ(toluafix_pushusertype(L, &node->m_luaID, node, type), 0);
        lua_setglobal(L, name);
    }
    // The registry table's entry for key, as text ("nil" when absent).
    std::string entry(const char* table, int key) {
        lua_getfield(L, LUA_REGISTRYINDEX, table);
        lua_rawgeti(L, -1, key);
        // The text is copied into a std::string before the pop, because the pointer from
        // lua_tostring is good only while the value stays on the stack.
        std::string out = lua_isnil(L, -1) ? "nil" : lua_isstring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1);
        lua_pop(L, 2);
        return out;
    }
    // Looks the object up in the root table by its address. The pointer serves as a key and is not
    // dereferenced, so the question can also be asked about an object that has been destroyed.
    bool rooted(void* ptr) {
        lua_getfield(L, LUA_REGISTRYINDEX, "tolua_value_root");
        lua_pushlightuserdata(L, ptr);
        lua_rawget(L, -2);
        bool found = !lua_isnil(L, -1);
        lua_pop(L, 2);
        return found;
    }
    // Takes out a fresh handle on the global function. The registry holds its own reference, so
    // the stack copy can be popped, and asking again for the same function gives another number.
    int handleOf(const char* global) {
        lua_getglobal(L, global);
        int h = toluafix_ref_function(L, -1, 0);
        lua_pop(L, 1);
        return h;
    }
};

TEST_F(ToluaFixTest, SameObjectGivesTheSameProxyAndKeepsItsFirstType) {
    TestNode* node = new TestNode(5);
    pushAs("a", node);
    const int id = node->m_luaID;
    EXPECT_GT(id, 0);
    pushAs("b", node, "ui.TestSprite");  // a later push under a derived type
    EXPECT_EQ(node->m_luaID, id);
    // rawequal compares the two userdata themselves, without an __eq metamethod that could make
    // different proxies look alike.
    EXPECT_EQ(eval("rawequal(a, b), a:value()"), "true,5");
    EXPECT_EQ(entry("toluafix_refid_type_mapping", id), "ui.TestNode");
    EXPECT_EQ(entry("toluafix_refid_ptr_mapping", id), "userdata");
    EXPECT_TRUE(rooted(node));

    TestNode* other = new TestNode(6);
    pushAs("c", other);
    // The second push of node took no id from the counter: with id 1 for node, other gets 2, where
    // a wasted id would have made it 3.
    EXPECT_EQ(other->m_luaID, id + 1);
    EXPECT_EQ(eval("rawequal(a, c), c:value()"), "false,6");
    node->release();
    other->release();
}

TEST_F(ToluaFixTest, DestroyedObjectLeavesADeadProxyNotACrash) {
    TestNode* node = new TestNode(9);
    pushAs("n", node);
    const int id = node->m_luaID;
    // The peer table holds the fields that scripts add to a proxy. It is set up here so the test
    // can see that it goes away with the object.
    ASSERT_EQ(run("tolua.setpeer(n, {}) n.extra = 'kept'"), "");
    ASSERT_EQ(eval("n.extra, n:value()"), "kept,9");

    node->release();  // the destructor goes through the script engine to the registry

    // The global n still holds the userdata after the object's death. Its methods still resolve,
    // so isNull can answer, but the peer and the field kept in it are gone.
    EXPECT_EQ(eval("type(n), n:isNull(), n.extra, tolua.getpeer(n)"), "userdata,true,nil,nil");
    EXPECT_EQ(run("return n:value()"), "invalid 'cobj' in function 'TestNode_value'");
    EXPECT_EQ(entry("toluafix_refid_ptr_mapping", id), "nil");
    EXPECT_EQ(entry("toluafix_refid_type_mapping", id), "nil");
    // From the release on, node is only an address to look up, here and in the tolua_ubox query
    // below.
    EXPECT_FALSE(rooted(node));
    // The ubox entry is gone too: a new object at that address would get a proxy of its own.
    luaL_getmetatable(L, "ui.TestNode");
    lua_getfield(L, -1, "tolua_ubox");
    lua_pushlightuserdata(L, node);
    lua_rawget(L, -2);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 3);
    EXPECT_EQ(toluafix_remove_uiobject_by_refid(L, id), -2);  // already removed
}

// The codes depend on how far the removal gets: -1 for id 0, -2 for an id without a pointer entry,
// -3 when the entry is there but its proxy has been collected. The stack height has to be the same
// after these paths.
TEST_F(ToluaFixTest, RemovalResults) {
    const int top = lua_gettop(L);
    EXPECT_EQ(toluafix_remove_uiobject_by_refid(L, 0), -1);
    EXPECT_EQ(toluafix_remove_uiobject_by_refid(L, 123456), -2);

    // A proxy that is not rooted and that Lua has collected: -3, both entries gone.
    TestNode node(1);
    ASSERT_EQ(toluafix_pushusertype(L, &node.m_luaID, &node, "ui.TestNode"), 0);
    lua_pop(L, 1);
    // Both holders of the proxy, the stack slot and the root table, must let go before the
    // collection; with either left, the proxy would survive and the result would not be -3.
    tolua_remove_value_from_root(L, &node);
    lua_gc(L, LUA_GCCOLLECT, 0);
    const int id = node.m_luaID;
    EXPECT_EQ(toluafix_remove_uiobject_by_refid(L, id), -3);
    EXPECT_EQ(entry("toluafix_refid_ptr_mapping", id), "nil");
    EXPECT_EQ(entry("toluafix_refid_type_mapping", id), "nil");
    EXPECT_EQ(lua_gettop(L), top);
    // The entries were removed by hand, so the id is cleared before the destructor runs at the end
    // of the scope.
    node.m_luaID = 0;
}

TEST_F(ToluaFixTest, MissingTypeEntryStillCutsTheProxyLoose) {
    TestNode* node = new TestNode(3);
    pushAs("n", node);
    const int id = node->m_luaID;
    lua_getfield(L, LUA_REGISTRYINDEX, "toluafix_refid_type_mapping");
    lua_pushnil(L);
    // Assigning nil deletes the key from the table and takes the nil off the stack, which leaves
    // just the table to pop.
    lua_rawseti(L, -2, id);
    lua_pop(L, 1);

    testing::internal::CaptureStdout();
    // The result is -1, as for id 0, but here the work is still done: the proxy becomes null and
    // the pointer entry goes. A caller can't read -1 as "nothing changed".
    EXPECT_EQ(toluafix_remove_uiobject_by_refid(L, id), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[LUA ERROR] remove UiObject with NULL type, refid: " + std::to_string(id)), std::string::npos)
        << out;
    EXPECT_EQ(eval("n:isNull()"), "true");
    EXPECT_EQ(entry("toluafix_refid_ptr_mapping", id), "nil");
    node->m_luaID = 0;
    node->release();
}

TEST_F(ToluaFixTest, UiObjectPushUsesTheMostDerivedLuaType) {
    TestSprite* sprite = new TestSprite(4);
    TestNode* plain = new TestNode(2);
    // The object's own class decides when it has an entry in the type map; the name passed in is
    // only the fallback. A null object gives a null name, not the default.
    EXPECT_STREQ(getLuaTypeName(sprite, "ui.TestNode"), "ui.TestSprite");
    EXPECT_STREQ(getLuaTypeName(plain, "ui.TestNode"), "ui.TestNode");  // no entry: the default
    EXPECT_EQ(getLuaTypeName(nullptr, "ui.TestNode"), nullptr);

    e2d::ScriptEngine::getInstance()->pushUiObject(sprite, "ui.TestNode");
    lua_setglobal(L, "s");
    EXPECT_EQ(toluafix_pushusertype_uiobject(L, 0, &plain->m_luaID, plain, "ui.TestNode"), 0);
    lua_setglobal(L, "p");
    EXPECT_EQ(eval("tolua.type(s), s:value(), tolua.type(p)"), "ui.TestSprite,4,ui.TestNode");

    // A failed push still leaves one value, nil, on the stack, so a binding that returns one
    // result stays balanced. That holds for a missing object and for a missing id address.
    EXPECT_EQ(toluafix_pushusertype_uiobject(L, 0, &plain->m_luaID, nullptr, "ui.TestNode"), -1);
    EXPECT_TRUE(lua_isnil(L, -1));
    EXPECT_EQ(toluafix_pushusertype_uiobject(L, 0, nullptr, plain, "ui.TestNode"), -1);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
    sprite->release();
    plain->release();
    EXPECT_EQ(eval("s:isNull(), p:isNull()"), "true,true");
}

TEST_F(ToluaFixTest, RuntimeObjectsCutTheirProxiesLooseWhenDestroyed) {
    auto* object = new TestGameObject();
    // This push takes no type name and finds ZVNEngine.GameObject by itself, while the animation
    // state below is pushed under a name the caller gives.
    EXPECT_EQ(toluafix_pushusertype_gameobject(object), 0);
    lua_setglobal(L, "go");
    auto* state = new TestAnimationState();
    EXPECT_EQ(toluafix_pushusertype(L, &state->m_LuaRefId, state, "ZVNEngine.AnimationState"), 0);
    lua_setglobal(L, "st");
    EXPECT_EQ(eval("tolua.type(go), go:isNull(), st:isNull()"), "ZVNEngine.GameObject,false,false");

    delete object;
    delete state;
    EXPECT_EQ(eval("go:isNull(), st:isNull()"), "true,true");

    // A class without an entry of its own is not pushed.
    rt::Object unmapped(999);
    EXPECT_EQ(toluafix_pushusertype_gameobject(&unmapped), -1);
    EXPECT_TRUE(lua_isnil(L, -1));
    // A refused push leaves the object's reference id at 0, so the object doesn't look registered.
    EXPECT_EQ(unmapped.m_LuaRefId, 0);
    lua_settop(L, 0);
}

// The two counters count differently. The object counter holds the next id to give: set to 1, it
// gives 1. The function counter holds the last one given: set to 0, it gives 1. After INT_MAX both
// go back to 1, find it taken and give 2.
TEST_F(ToluaFixTest, CountersWrapToOneAndSkipIdsInUse) {
    const int savedObject = g_lua_object_ref_id, savedFunction = g_lua_function_ref_id;
    TestNode first(1), top(2), next(3);
    g_lua_object_ref_id = 1;
    lua_settop(L, 0);
    toluafix_pushusertype(L, &first.m_luaID, &first, "ui.TestNode");
    g_lua_object_ref_id = INT_MAX;
    toluafix_pushusertype(L, &top.m_luaID, &top, "ui.TestNode");
    toluafix_pushusertype(L, &next.m_luaID, &next, "ui.TestNode");
    EXPECT_EQ(first.m_luaID, 1);
    EXPECT_EQ(top.m_luaID, INT_MAX);
    EXPECT_EQ(next.m_luaID, 2);  // 1 is still held
    lua_settop(L, 0);

    ASSERT_EQ(run("f = function() end"), "");
    g_lua_function_ref_id = 0;
    EXPECT_EQ(handleOf("f"), 1);
    g_lua_function_ref_id = INT_MAX - 1;
    EXPECT_EQ(handleOf("f"), INT_MAX);
    EXPECT_EQ(handleOf("f"), 2);
    // The counters are globals and carry over to tests run later in the same program. They are put
    // back, but not below the numbers used here: at least 3 as the next object id, at least 2 as
    // the last function handle.
    g_lua_object_ref_id = savedObject > 3 ? savedObject : 3;
    g_lua_function_ref_id = savedFunction > 2 ? savedFunction : 2;
}

TEST_F(ToluaFixTest, HandlerResults) {
    ASSERT_EQ(run(R"(
        results = {
            yes = function() return true end, no = function() return false end,
            real = function() return 2.7 end, negative = function() return -2.7 end,
            text = function() return "5" end, word = function() return "abc" end,
            nothing = function() end, table = function() return {} end,
            huge = function() return 1e300 end, nan = function() return 0/0 end,
        })"),
              "");
    // Results become int: booleans 1 or 0, fractions cut toward zero (2.7 gives 2, -2.7 gives -2),
    // numeric text its number, and values with no number 0. 1e300 is held at INT_MAX, and NaN
    // gives 0.
    const struct {
        const char* name;
        int expected;
    } cases[] = {
        {"yes", 1},   {"no", 0},      {"real", 2},    {"negative", -2}, {"text", 5},
        {"word", 0},  {"nothing", 0}, {"table", 0},   {"huge", INT_MAX}, {"nan", 0},
    };
    for (const auto& c : cases) {
        // The small chunk returns the function itself, not its result, so the handle is taken on
        // the value left on top of the stack.
        ASSERT_EQ(luaL_dostring(L, (std::string("return results.") + c.name).c_str()), 0);
        const int handle = toluafix_ref_function(L, -1, 0);
        lua_pop(L, 1);
        EXPECT_EQ(toluafix_call_funtion_by_handle(handle, 0), c.expected) << c.name;
        toluafix_remove_funtion_by_handle(handle);
    }
}

TEST_F(ToluaFixTest, HandlerCallsTakeTheirArgumentsAndEmptyTheStack) {
    ASSERT_EQ(run("add = function(a, b) return a + b end"), "");
    const int add = handleOf("add");
    e2d::ScriptEngine* engine = e2d::ScriptEngine::getInstance();
    // This value lies below the arguments. The call clears the whole stack, not just its own
    // arguments, so code calling a handler must not keep values there across the call.
    lua_pushliteral(L, "the caller's frame");
    engine->pushInt(2);
    engine->pushFloat(3.5f);
    // 2 + 3.5 is 5.5, cut to 5 on the way back.
    EXPECT_EQ(toluafix_call_funtion_by_handle(add, 2), 5);
    EXPECT_EQ(lua_gettop(L), 0);

    // The value kept under the handle is the function itself.
    toluafix_get_function_by_refid(L, add);
    lua_getglobal(L, "add");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);

    // More arguments claimed than pushed: nothing is called.
    engine->pushInt(1);
    // The count is checked against the stack before the call. One value is there and three are
    // claimed, so the result is 0, and the stack is emptied here too.
    EXPECT_EQ(engine->executeFunctionByHandler(add, 3), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ToluaFixTest, RemovedHandleCallsNothing) {
    ASSERT_EQ(run("calls = 0 f = function() calls = calls + 1 return 1 end"), "");
    const int h = handleOf("f");
    EXPECT_EQ(toluafix_call_funtion_by_handle(h, 0), 1);
    EXPECT_EQ(toluafix_remove_funtion_by_handle(h), 0);
    // The stack must end up empty even when no call is made, or unused arguments would pile up
    // with each use of a dead handle.
    lua_pushinteger(L, 42);  // an argument for a call that does not happen
    EXPECT_EQ(toluafix_call_funtion_by_handle(h, 1), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    // A result of 0 could also come from a function that ran, so the script's own counter shows
    // that the second call didn't reach it.
    EXPECT_EQ(eval("calls"), "1");
    EXPECT_TRUE(android::logContains("[LUA ERROR] function refid '" + std::to_string(h) +
                                     "' does not reference a Lua function"));
    toluafix_remove_function_by_refid(L, h);  // removing twice is harmless
}

TEST_F(ToluaFixTest, ErrorsGoToTheTracebackHandlerWhenScriptsDefineOne) {
    ASSERT_EQ(run("boom = function() error('kaboom') end"), "");
    const int h = handleOf("boom");
    EXPECT_EQ(toluafix_call_funtion_by_handle(h, 0), 0);
    EXPECT_TRUE(android::logContains("[LUA ERROR] test:1: kaboom")) << "no handler: logged";
    EXPECT_EQ(lua_gettop(L), 0);

    // The first failure has already left an error line in the log; without clearing it, the check
    // below that nothing was logged would fail.
    android::clearLog();
    ASSERT_EQ(run("function __G__TRACKBACK__(msg) seen = msg return msg end"), "");
    // The handle is the one taken before __G__TRACKBACK__ existed, so the handler is looked up
    // when the call is made. The result of a failed call is still 0.
    EXPECT_EQ(toluafix_call_funtion_by_handle(h, 0), 0);
    EXPECT_EQ(eval("seen"), "test:1: kaboom");
    EXPECT_FALSE(android::logContains("[LUA ERROR]"));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ToluaFixTest, NothingTouchesAClosedState) {
    TestNode* node = new TestNode(1);
    pushAs("n", node);
    auto* object = new TestGameObject();
    toluafix_pushusertype_gameobject(object);
    lua_pop(L, 1);
    ASSERT_EQ(run("f = function() return 1 end"), "");
    const int h = handleOf("f");
    const int objectId = object->m_LuaRefId;

    // Here the state goes first and the native objects after it, the reverse of the other tests. L
    // points to a closed state from this line on and is set to null so nothing can use it.
    e2d::ScriptEngine::destroyInstance();
    L = nullptr;
    EXPECT_EQ(toluafix_get_main_state(), nullptr);
    // With no state, an id that was valid a moment ago gives the same -2 as an unknown one.
    EXPECT_EQ(toluafix_remove_gameobject_by_refid(objectId), -2);
    EXPECT_EQ(toluafix_call_funtion_by_handle(h, 0), 0);
    EXPECT_EQ(toluafix_remove_funtion_by_handle(h), 0);
    EXPECT_EQ(toluafix_pushusertype_gameobject(object), -1);
    delete object;   // its destructor finds no state
    node->release(); // nor does the 2D object's
    EXPECT_EQ(g_luaType, nullptr);
    EXPECT_EQ(g_lua3dType, nullptr);
}

TEST_F(ToluaFixTest, TypeTestsAndStackDump) {
    lua_settop(L, 0);
    lua_pushcfunction(L, [](lua_State*) { return 0; });
    lua_newtable(L);
    lua_pushliteral(L, "text");
    lua_pushboolean(L, 1);
    lua_pushnumber(L, 2.5);
    tolua_Error err{};
    EXPECT_EQ(toluafix_isfunction(L, 1, "LUA_FUNCTION", 0, &err), 1);
    // With five values on the stack, -5 names slot 1, the function, so negative indexes work as
    // well as positive ones.
    EXPECT_EQ(toluafix_isfunction(L, -5, "LUA_FUNCTION", 0, &err), 1);
    EXPECT_EQ(toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err), 0);
    // A failed test fills err with the slot, the array flag and the expected type in brackets,
    // from which a binding can build its message.
    EXPECT_EQ(err.index, 2);
    EXPECT_EQ(err.array, 0);
    EXPECT_STREQ(err.type, "[not function]");
    EXPECT_EQ(toluafix_isfunction(L, 9, "LUA_FUNCTION", 0, &err), 0);  // beyond the stack
    EXPECT_EQ(toluafix_istable(L, 2, "LUA_TABLE", 0, &err), 1);
    EXPECT_EQ(toluafix_istable(L, 3, "LUA_TABLE", 0, &err), 0);
    // The result is the stack index of the table, not the table itself.
    EXPECT_EQ(toluafix_totable(L, 2, 0), 2);

    testing::internal::CaptureStdout();
    toluafix_stack_dump(L, "here");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Total [5] in lua stack: here\n"
              "  [01] function\n"
              "  [02] table\n"
              "  [03] string text\n"
              "  [04] boolean true\n"
              "  [05] number 2.5\n");
    // The dump must not add, remove or convert values, since it may be called in the middle of a
    // binding.
    EXPECT_EQ(lua_gettop(L), 5);
    lua_settop(L, 0);
}

}  // namespace
