// The scripts' log function.
#include "platform/engine2d/base/DebugLog.h"
#include "script/state/LuaStackSetup.h"
#include "base/ZorvStackStringT.h"

namespace {

// Runs no metamethods, so logging a value never calls back into script code; a table shows only
// its type name, not its contents.
void appendWord(lua_State* L, int i, ZorvStackStringT<char, 1024>& text) {
    switch (lua_type(L, i)) {
    case LUA_TNIL:
        text += "nil";
        return;
    case LUA_TBOOLEAN:
        text += lua_toboolean(L, i) ? "true" : "false";
        return;
    case LUA_TLIGHTUSERDATA:
        text += "lightuserdata";
        return;
    case LUA_TTABLE:
        text += "table";
        return;
    case LUA_TFUNCTION:
        text += "function";
        return;
    case LUA_TTHREAD:
        text += "thread";
        return;
    case LUA_TNONE:
        text += "none";
        return;
    default: {
        size_t length = 0;
        const char* s = lua_tolstring(L, i, &length);
        // Converts a number to a string in its own stack slot, harmless here because each argument
        // is read once. Full userdata gives null, even with a __tostring.
        if (s) {
            text.append(s, length);
        } else {
            text += luaL_typename(L, i);  // full userdata and the like have no text form
        }
        return;
    }
    }
}

}  // namespace

int lua_log_print(lua_State* L) {
    ZorvStackStringT<char, 1024> text("[LUA-print]");
    const int n = lua_gettop(L);
    for (int i = 1; i <= n; ++i) {
        // No tab follows the prefix: log("a", nil, 3) gives "[LUA-print]a", tab, "nil", tab, "3".
        if (i > 1) text += '\t';
        appendWord(L, i, text);
    }
    text += '\n';
    e2d::log("%s", text.c_str());
    return 0;
}
