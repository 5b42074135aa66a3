#include "platform/engine2d/script/ScriptHandlerManager.h"

#include <tolua++.h>

namespace e2d {

namespace {

const char kTypeName[] = "ui.ScriptHandlerManager";

int getInstanceLua(lua_State* L) {
    tolua_pushusertype(L, ScriptHandlerManager::getInstance(), kTypeName);
    return 1;
}

}  // namespace

ScriptHandlerManager* ScriptHandlerManager::getInstance() {
    static ScriptHandlerManager* manager = new ScriptHandlerManager();  // lives for the process
    return manager;
}

int ScriptHandlerManager::luaopen_script_handler_manager(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, kTypeName);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "ui", 0);
    tolua_beginmodule(L, "ui");
    tolua_cclass(L, "ScriptHandlerManager", kTypeName, "", nullptr);
    tolua_beginmodule(L, "ScriptHandlerManager");
    tolua_function(L, "getInstance", getInstanceLua);
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 0;
}

}  // namespace e2d
