/*
 * Binds a few native test classes into the 2D script engine's Lua state through tolua++ and sets
 * that state up and tears it down around each test. SetUp obtains the state from the engine and
 * passes it to registerTestClasses, which fills in the Lua modules and the type maps. The state
 * belongs to the engine, so the fixture just borrows the pointer.
 */
#include "support/LuaStackFixture.h"

#include <tolua++.h>

#include <typeinfo>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "script/state/LuaStackSetup.h"
#include "script/registry/LuaTypeMaps.h"

namespace zvtest {

namespace {

int nodeValue(lua_State* L) {
    auto* node = static_cast<TestNode*>(tolua_tousertype(L, 1, nullptr));
    if (!node) {
        tolua_error(L, "invalid 'cobj' in function 'TestNode_value'", nullptr);
        return 0;
    }
    lua_pushinteger(L, node->value);
    return 1;
}

int isNull(lua_State* L) {
    lua_pushboolean(L, tolua_tousertype(L, 1, nullptr) == nullptr);
    return 1;
}

// Leaves the class table open on the Lua stack so that the caller can add methods; each call needs
// its own tolua_endmodule.
void beginClass(lua_State* L, const char* name, const char* type, const char* base) {
    tolua_cclass(L, name, type, base, nullptr);
    tolua_beginmodule(L, name);
    tolua_function(L, "isNull", isNull);
}

}  // namespace

void registerTestClasses(lua_State* L) {
    tolua_open(L);
    for (const char* t : {"ui.TestNode", "ui.TestSprite", "ZVNEngine.GameObject", "ZVNEngine.AnimationState"})
        tolua_usertype(L, t);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "ui", 0);
    tolua_beginmodule(L, "ui");
    beginClass(L, "TestNode", "ui.TestNode", "");
    tolua_function(L, "value", nodeValue);
    tolua_endmodule(L);
    beginClass(L, "TestSprite", "ui.TestSprite", "ui.TestNode");
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_module(L, "ZVNEngine", 0);
    tolua_beginmodule(L, "ZVNEngine");
    beginClass(L, "GameObject", "ZVNEngine.GameObject", "");
    tolua_endmodule(L);
    beginClass(L, "AnimationState", "ZVNEngine.AnimationState", "");
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    // The maps are reached through pointers that may be null, in which case the Lua classes exist
    // without a map entry.
    if (g_luaType) (*g_luaType)[getLuaTypeKey(typeid(TestSprite).name())] = "ui.TestSprite";
    if (g_lua3dType) (*g_lua3dType)[TestGameObject::kClassID] = "ZVNEngine.GameObject";
}

void LuaStackTest::SetUp() {
    android::setLogEcho(false);
    android::clearLog();
    installLuaStackHooks();
    L = e2d::ScriptEngine::getInstance()->getLuaStack()->getLuaState();
    // A null state ends SetUp here, before registration could use it.
    ASSERT_NE(L, nullptr);
    registerTestClasses(L);
}

void LuaStackTest::TearDown() {
    // Destroying the engine comes first, while the director and file utilities still exist.
    e2d::ScriptEngine::destroyInstance();
    e2d::Director::destroyInstance();
    e2d::FileUtils::destroyInstance();
    L = nullptr;
}

}  // namespace zvtest
