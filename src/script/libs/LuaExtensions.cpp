// The system's native modules in package.preload, so scripts reach them with require.
#include <cstring>

#include "base/LogTag.h"
#include "platform/android/AndroidLog.h"
#include "script/libs/NativeLibs.h"
#include "script/state/LuaOpeners.h"

namespace {

// In the order they are stored. "media" lives with the voice codec in the host, which gives
// its opener when it is installed; a module without an opener is left out.
luaL_Reg s_modules[] = {
    {"cjson", luaopen_cjson},
    {"lsocket", luaopen_lsocket},
    {"media", nullptr},
    {"gridmap", luaopen_gridmap},
    {"snapshot", luaopen_snapshot},
    {"socket.core", luaopen_socket_core},
    {"qmath", luaopen_qmath},
};

}  // namespace

bool setLuaPreloadOpener(const char* name, lua_CFunction opener) {
    for (luaL_Reg& m : s_modules) {
        if (name && std::strcmp(m.name, name) == 0) {
            m.func = opener;
            return true;
        }
    }
    android::logPrint(android::LOG_ERROR, kZorvaneLogTag, "setLuaPreloadOpener: no preloaded module %s",
                      name ? name : "(null)");
    return false;
}

int luaopen_lua_extensions(lua_State* L) {
    int top = lua_gettop(L);
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) lua_getfield(L, -1, "preload");
    if (!lua_istable(L, -1)) {
        android::logPrint(android::LOG_ERROR, kZorvaneLogTag, "luaopen_lua_extensions: no package.preload table");
        lua_settop(L, top);
        return 0;
    }
    for (const luaL_Reg& m : s_modules) {
        if (!m.func) continue;
        lua_pushcfunction(L, m.func);
        lua_setfield(L, -2, m.name);
    }
    lua_settop(L, top);
    return 0;
}
