// The table of the Lua state set-up's registration steps, as the subsystems above the script
// runtime fill it.
#include <gtest/gtest.h>

#include <string>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "script/state/LuaRegistrationSteps.h"
#include "script/state/LuaStackSetup.h"
#include "support/LuaTestState.h"

namespace {

using zvtest::luaEval;

// What the subsystems above add to the table: each step's registrations in the order they were
// added, 7 to 13 with the globals table as their argument, one that raises logged and passed.
int recordRegistration(lua_State* L, const char* word) {
    const bool globals = lua_gettop(L) == 1 && lua_rawequal(L, 1, LUA_GLOBALSINDEX);
    lua_getglobal(L, "registered");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "registered");
    }
    lua_pushfstring(L, "%s%s", word, globals ? "(G)" : "()");
    lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
    return 0;
}
int registerA(lua_State* L) { return recordRegistration(L, "a"); }
int registerB(lua_State* L) { return recordRegistration(L, "b"); }
int registerC(lua_State* L) { return recordRegistration(L, "c"); }
int registerD(lua_State* L) { return recordRegistration(L, "d"); }
int registerFailing(lua_State* L) { return luaL_error(L, "no memory for the class table"); }

}  // namespace

// In a program of its own: what a test adds to the table stays for the program's life.
TEST(LuaRegistrationSteps, StepsRunWhatTheSubsystemsAdded) {
    android::setLogEcho(false);
    android::clearLog();
    installLuaStackHooks();
    EXPECT_TRUE(addLuaRegistration(kLuaStepUiLayerExtensionManual, "d", registerD));
    EXPECT_TRUE(addLuaRegistration(kLuaStepUiLayer, "a", registerA));
    EXPECT_TRUE(addLuaRegistration(kLuaStepUiLayer, "failing", registerFailing));
    EXPECT_TRUE(addLuaRegistration(kLuaStepUiLayer, "b", registerB));
    EXPECT_TRUE(addLuaRegistration(kLuaStepUiLayer, "a again", registerA));  // no second run
    EXPECT_TRUE(addLuaRegistration(kLuaStepScriptHandlers, "c", registerC));
    EXPECT_FALSE(addLuaRegistration(6, "too early", registerA));
    EXPECT_FALSE(addLuaRegistration(20, "too late", registerA));

    lua_State* L = e2d::ScriptEngine::getInstance()->getLuaStack()->getLuaState();
    EXPECT_EQ(luaEval(L, "table.concat(registered, ' ')"), "a(G) b(G) d(G) c()");
    EXPECT_EQ(luaEval(L, "type(md5), type(ui.ScriptHandlerManager)"), "function,table")
        << "the script runtime's own steps still run";
    bool logged = false;
    for (const android::LogEntry& e : android::logEntries())
        logged |= e.text.find("[LUA ERROR] failing:") != std::string::npos &&
                  e.text.find("no memory for the class table") != std::string::npos;
    EXPECT_TRUE(logged);
    e2d::ScriptEngine::destroyInstance();
    e2d::Director::destroyInstance();
}

