#include "bindings/common/BindingErrors.h"

#include "platform/engine2d/base/DebugLog.h"

namespace zvb {

int bindingFerror(lua_State* L, const char* name) { return luaL_error(L, "ferror in function '%s'.", name); }

int bindingTypeError(lua_State* L, const char* name, tolua_Error* err) {
    // tolua_error keeps a pointer to the text while it formats: the pushed copy stays on the
    // stack until the error unwinds it.
    const char* text = lua_pushfstring(L, "#ferror in function '%s'.", name);
    tolua_error(L, text, err);
    return 0;
}

int bindingInvalidCobj(lua_State* L, const char* name) {
    return luaL_error(L, "invalid 'cobj' in function '%s'", name);
}

int bindingInvalidSelf(lua_State* L, const char* name, bool lineFeed) {
    return luaL_error(L, lineFeed ? "invalid 'self' in function '%s'\n" : "invalid 'self' in function '%s'", name);
}

int bindingRaise(lua_State* L, const char* text) { return luaL_error(L, "%s", text); }

void logWrongArgs(const char* method, int argc, int expected) {
    e2d::log("%s has wrong number of arguments: %d, was expecting %d \n", method, argc, expected);
}

void logWrongArgsClass(const char* method, int argc, int expected) {
    e2d::log("%s has wrong number of arguments: %d, was expecting %d\n ", method, argc, expected);
}

}  // namespace zvb
