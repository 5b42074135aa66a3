/*
 * Runs Lua text or files in protected mode and turns the outcome into strings that tests can
 * compare. LuaTestState owns a state and keeps its last error, while the free functions do the
 * same work on a state owned by someone else. The run and eval functions record the stack top
 * first and restore it at the end, so results and error objects do not pile up between calls.
 */
#include "support/LuaTestState.h"

#include <cctype>

#include "script/classes/ClassRuntime.h"

namespace zvtest {

LuaTestState::LuaTestState(Open open) : L_(luaL_newstate()) {
    if (open == Open::StandardLibraries) luaL_openlibs(L_);
    // With Open::Nothing neither line applies and the state stays bare, without even tostring,
    // which eval needs for its results.
    if (open == Open::ClassRuntime) tolua_openlibs(L_);
}

LuaTestState::~LuaTestState() { lua_close(L_); }

bool LuaTestState::run(const std::string& chunk, const std::string& name) {
    int top = lua_gettop(L_);
    std::string chunkName = "=" + name;
    int status = luaL_loadbuffer(L_, chunk.data(), chunk.size(), chunkName.c_str());
    if (status == 0) status = lua_pcall(L_, 0, 0, 0);
    if (status != 0) {
        const char* text = lua_tostring(L_, -1);
        // An error object can be a table or nil, for which lua_tostring gives null. The text is
        // copied before the stack is reset, because Lua may free the string once it is popped.
        error_ = text ? text : std::string("(error object is a ") + luaL_typename(L_, -1) + ")";
    } else {
        error_.clear();
    }
    lua_settop(L_, top);
    return status == 0;
}

std::string LuaTestState::errorOf(const std::string& chunk, const std::string& name) {
    return run(chunk, name) ? std::string() : error_;
}

std::string LuaTestState::eval(const std::string& expression) { return luaEval(L_, expression); }

namespace {

// The error text of a load-and-call that ended with `status`; the stack is put back to `top`.
std::string errorAfterRun(lua_State* L, int status, int top) {
    std::string error;
    if (status != 0) {
        const char* text = lua_tostring(L, -1);
        error = text ? text : "(error object is not a string)";
    }
    lua_settop(L, top);
    return error;
}

}  // namespace

std::string luaRunError(lua_State* L, const std::string& chunk) {
    const int top = lua_gettop(L);
    int status = luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test");
    if (status == 0) status = lua_pcall(L, 0, 0, 0);
    return errorAfterRun(L, status, top);
}

std::string luaRunFileError(lua_State* L, const std::string& path) {
    const int top = lua_gettop(L);
    int status = luaL_loadfile(L, path.c_str());
    if (status == 0) status = lua_pcall(L, 0, 0, 0);
    return errorAfterRun(L, status, top);
}

std::string luaEval(lua_State* L, const std::string& expression) {
    const int top = lua_gettop(L);
    // The expression may be a list: "1, nil" yields two results and comes back as "1,nil".
    const std::string chunk = "return " + expression;
    int status = luaL_loadbuffer(L, chunk.data(), chunk.size(), "=eval");
    if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
    std::string out;
    if (status != 0) {
        const char* text = lua_tostring(L, -1);
        out = std::string("error: ") + (text ? text : "(not a string)");
    } else {
        for (int i = top + 1; i <= lua_gettop(L); ++i) {
            lua_getglobal(L, "tostring");
            lua_pushvalue(L, i);
            lua_call(L, 1, 1);
            if (i > top + 1) out += ",";
            const char* text = lua_tostring(L, -1);
            out += text ? text : "?";
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
    return out;
}

std::string withoutPosition(const std::string& message) {
    // "<source>:<digits>: " at the start.
    size_t colon = message.find(':');
    while (colon != std::string::npos) {
        size_t digits = colon + 1;
        while (digits < message.size() && std::isdigit(static_cast<unsigned char>(message[digits]))) ++digits;
        // For "test:1: boom" the colon is at 4 and digits stops at 6, so the text from 8, "boom",
        // is returned. A colon without digits and ": " after it, as in a drive letter, is passed
        // over and the next one tried.
        if (digits > colon + 1 && message.compare(digits, 2, ": ") == 0) return message.substr(digits + 2);
        colon = message.find(':', colon + 1);
    }
    return message;
}

}  // namespace zvtest
