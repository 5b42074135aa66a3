// Calls into Lua on behalf of native code that must never be jumped over: protected
// table accesses, require, and the traceback message handler.
#include <cstring>

#include "script/classes/ClassRuntime.h"

using namespace classrt;

namespace {

// Runs as a C function under lua_pcall, so an error raised by an __index metamethod ends as a
// status there and does not jump over native frames.
int getBody(lua_State* L) {  // table, key -> value
    lua_gettable(L, 1);
    return 1;
}

int setBody(lua_State* L) {  // table, key, value
    lua_settable(L, 1);
    return 0;
}

}  // namespace

// Pushes one value either way: the field's value on status 0, the error message otherwise.
int tolua_getfield(lua_State* L, int index, const char* field) {
    index = absIndex(L, index);
    lua_pushcfunction(L, getBody);
    lua_pushvalue(L, index);
    lua_pushstring(L, field);
    return lua_pcall(L, 2, 1, 0);
}

// Takes the key from the top and leaves the value, or the error message, in its place.
int tolua_gettable(lua_State* L, int index) {
    index = absIndex(L, index);
    int key = lua_gettop(L);
    lua_pushcfunction(L, getBody);
    lua_pushvalue(L, index);
    lua_pushvalue(L, key);
    int status = lua_pcall(L, 2, 1, 0);
    lua_remove(L, key);
    return status;
}

// The value on top is used up on success and on failure; a failure leaves the error message
// instead.
int tolua_setfield(lua_State* L, int index, const char* field) {
    index = absIndex(L, index);
    int value = lua_gettop(L);
    lua_pushcfunction(L, setBody);
    lua_pushvalue(L, index);
    lua_pushstring(L, field);
    lua_pushvalue(L, value);
    int status = lua_pcall(L, 3, 0, 0);
    // Removed by position, not popped: after a failure the error message lies above the value and
    // must stay.
    lua_remove(L, value);
    return status;
}

int tolua_settable(lua_State* L, int index) {
    index = absIndex(L, index);
    int key = lua_gettop(L) - 1;
    lua_pushcfunction(L, setBody);
    lua_pushvalue(L, index);
    lua_pushvalue(L, key);
    lua_pushvalue(L, key + 1);
    int status = lua_pcall(L, 3, 0, 0);
    lua_remove(L, key);
    // The first removal slid the value down into the key's position, so the same index is right
    // twice.
    lua_remove(L, key);
    return status;
}

void tolua_pushtraceback(lua_State* L) { lua_pushcfunction(L, tolua_traceback_handler); }

// Returns the handler's stack position for the later lua_pcall; the caller must remove the handler
// after that call.
int tolua_beginpcall(lua_State* L, int ref) {
    tolua_pushtraceback(L);
    int handler = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    return handler;
}

int tolua_traceback_handler(lua_State* L) {
    lua_State* thread = L;
    int arg = 0;
    if (lua_type(L, 1) == LUA_TTHREAD) {
        thread = lua_tothread(L, 1);
        arg = 1;
    }
    int message = arg + 1;
    int type = lua_type(L, message);
    bool isString = type == LUA_TSTRING;
    // An error object such as a table goes back unchanged, so the code that catches it still gets
    // the same object.
    if (!isString && type != LUA_TNIL && type != LUA_TNONE) {
        lua_pushvalue(L, message);
        return 1;
    }
    // A message that already went through an inner handler keeps its first traceback and gets no
    // second one.
    if (isString && std::strstr(lua_tostring(L, message), "stack traceback:")) {
        lua_pushvalue(L, message);
        return 1;
    }
    // Level 0 on the running thread is this handler, so the default skips it; another thread's
    // stack does not hold it.
    int level = static_cast<int>(luaL_optinteger(L, message + 1, thread == L ? 1 : 0));
    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kTraceback);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        lua_pushvalue(L, message);
        return 1;
    }
    if (arg) lua_pushvalue(L, 1);
    // The traceback function gives back a nil message untouched, so the traceback alone is
    // asked for with an empty message and its leading line break dropped.
    if (isString) {
        lua_pushvalue(L, message);
    } else {
        lua_pushliteral(L, "");
    }
    lua_pushinteger(L, level + 1);
    lua_call(L, arg + 2, 1);
    if (!isString && lua_type(L, -1) == LUA_TSTRING) {
        size_t len = 0;
        const char* text = lua_tolstring(L, -1, &len);
        if (len > 0 && text[0] == '\n') {
            // The copy is pushed before the old string is removed, because text points into that
            // string.
            lua_pushlstring(L, text + 1, len - 1);
            lua_remove(L, -2);
        }
    }
    return 1;
}

// Leaves one value, the module's result or the error message with its traceback, once the handler
// below it is removed.
int tolua_require(lua_State* L, const char* name) {
    tolua_pushtraceback(L);
    int handler = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kRequire);
    lua_pushstring(L, name);
    int status = lua_pcall(L, 1, 1, handler);
    lua_remove(L, handler);
    return status;
}
