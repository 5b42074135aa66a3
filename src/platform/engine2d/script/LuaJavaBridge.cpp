#include "platform/engine2d/script/LuaJavaBridge.h"

#include "platform/engine2d/base/DebugLog.h"

namespace e2d {

namespace {

std::vector<std::string>& calls() {
    static std::vector<std::string>* list = new std::vector<std::string>();
    return *list;
}

int callStaticMethod(lua_State* L) {
    const char* className = luaL_checkstring(L, 1);
    const char* methodName = luaL_checkstring(L, 2);
    const char* signature = luaL_optstring(L, 4, "");
    std::string call = std::string(className) + "." + methodName + signature;
    calls().push_back(call);
    log("javabridge: no Java side to call %s", call.c_str());
    lua_pushboolean(L, 0);
    lua_pushinteger(L, LuaJavaBridge::kNoJavaSide);
    return 2;
}

}  // namespace

int LuaJavaBridge::luaopen_javabridge(lua_State* L) {
    lua_newtable(L);
    lua_pushcfunction(L, callStaticMethod);
    lua_setfield(L, -2, "callStaticMethod");
    lua_setglobal(L, "javabridge");
    return 0;
}

std::vector<std::string> LuaJavaBridge::recordedCalls() { return calls(); }

void LuaJavaBridge::clearRecordedCalls() { calls().clear(); }

}  // namespace e2d
