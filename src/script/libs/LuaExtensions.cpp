// The system's native modules in package.preload, so scripts reach them with require.
#include "script/state/LuaOpeners.h"
#include "script/libs/NativeLibs.h"
#include "platform/android/AndroidLog.h"

int luaopen_lua_extensions(lua_State* L) {
    static const luaL_Reg modules[] = {
        {"cjson", luaopen_cjson},
        {"lsocket", luaopen_lsocket},
        {"media", luaopen_media},
        {"gridmap", luaopen_gridmap},
        {"snapshot", luaopen_snapshot},
        {"socket.core", luaopen_socket_core},
        {"qmath", luaopen_qmath},
        {nullptr, nullptr},
    };
    int top = lua_gettop(L);
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) lua_getfield(L, -1, "preload");
    if (!lua_istable(L, -1)) {
        android::logPrint(android::LOG_ERROR, "Zorvane", "luaopen_lua_extensions: no package.preload table");
        lua_settop(L, top);
        return 0;
    }
    for (const luaL_Reg* m = modules; m->name; ++m) {
        lua_pushcfunction(L, m->func);
        lua_setfield(L, -2, m->name);
    }
    lua_settop(L, top);
    return 0;
}
