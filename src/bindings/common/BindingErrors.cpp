/*
 * Raises or logs the bindings' error texts: the raising helpers leave through Lua's error jump, so
 * a caller's later lines do not run, while the logging ones return.
 */
#include "bindings/common/BindingErrors.h"

#include "bindings/tbx/TbxBinding.h"
#include "platform/engine2d/base/DebugLog.h"

namespace zvb {

int bindingFerror(lua_State* L, const char* name) { tbx_ferror(L, name); }

int bindingTypeError(lua_State* L, const char* name, tolua_Error* err) {
    // tolua_error keeps a pointer to the text while it formats: the pushed copy stays on the
    // stack until the error unwinds it.
    const char* text = lua_pushfstring(L, "#ferror in function '%s'.", name);
    tolua_error(L, text, err);
    return 0;
}

int bindingInvalidCobj(lua_State* L, const char* name) { tbx_nullerror(L, name, kTbxInvalidCobj); }

int bindingUnmatchedRelease(lua_State* L, const char* name) {
    return luaL_error(L, "release without a matching retain in function '%s'", name);
}

// Passing the text through "%s" keeps a percent sign in it from being read as a format.
int bindingRaise(lua_State* L, const char* text) { return luaL_error(L, "%s", text); }

namespace {
const char kWrongArgs[] = "%s has wrong number of arguments: %d, was expecting %d \n";
}  // namespace

void logWrongArgs(const char* method, int argc, int expected) { e2d::log(kWrongArgs, method, argc, expected); }

int raiseWrongArgs(lua_State* L, const char* method, int argc, int expected) {
    lua_pushfstring(L, kWrongArgs, method, argc, expected);
    // Raises the string just pushed as it is; luaL_error would add the script's position in front.
    return lua_error(L);
}

void logWrongArgsClass(const char* method, int argc, int expected) {
    // Ends in newline then space, the reverse of kWrongArgs, so it cannot share that format.
    e2d::log("%s has wrong number of arguments: %d, was expecting %d\n ", method, argc, expected);
}

}  // namespace zvb
