#include "platform/engine2d/script/ScriptStack.h"

#include <climits>
#include <cmath>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/base/Ref.h"

namespace e2d {

namespace {

ScriptStackHooks s_hooks;
unsigned s_failedCalls = 0;

// A Lua number as an int: truncated toward zero, NaN as 0, out-of-range values held at the
// ends of the range (a plain cast of those would be undefined).
int toInt(lua_Number n) {
    if (std::isnan(n)) return 0;
    if (n >= static_cast<lua_Number>(INT_MAX)) return INT_MAX;
    if (n <= static_cast<lua_Number>(INT_MIN)) return INT_MIN;
    return static_cast<int>(n);
}

// Calls the function below the `numArgs` values on top, protected, for one result; the
// function and its arguments are gone afterwards. The result as an int (0 on an error).
int callProtected(lua_State* L, int numArgs) {
    const int functionIndex = lua_gettop(L) - numArgs;
    int handler = 0;
    // Raw read: a guarded globals table must not raise here, where nothing would catch it.
    lua_pushliteral(L, "__G__TRACKBACK__");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_isfunction(L, -1)) {
        lua_insert(L, functionIndex);
        handler = functionIndex;
    } else {
        lua_pop(L, 1);
    }
    if (lua_pcall(L, numArgs, 1, handler) != 0) {
        ++s_failedCalls;
        if (handler == 0) {
            const char* message = lua_tostring(L, -1);
            log("[LUA ERROR] %s", message ? message : luaL_typename(L, -1));
        }
        // The handler, when there is one, has reported the error itself.
        lua_settop(L, functionIndex - 1);
        return 0;
    }
    int result = 0;
    if (lua_isnumber(L, -1)) {
        result = toInt(lua_tonumber(L, -1));
    } else if (lua_isboolean(L, -1)) {
        result = lua_toboolean(L, -1);
    }
    lua_settop(L, functionIndex - 1);
    return result;
}

}  // namespace

void setScriptStackHooks(const ScriptStackHooks& hooks) { s_hooks = hooks; }

unsigned ScriptStack::failedCallCount() { return s_failedCalls; }
void ScriptStack::noteFailedCall() { ++s_failedCalls; }
void ScriptStack::resetFailedCallCount() { s_failedCalls = 0; }

ScriptStack* ScriptStack::create() {
    ScriptStack* stack = new ScriptStack();
    if (s_hooks.initStack) {
        if (!s_hooks.initStack(stack)) log("ScriptStack: the Lua state set-up failed");
    } else {
        lua_State* L = luaL_newstate();
        if (L) luaL_openlibs(L);
        stack->m_state = L;
    }
    return stack;
}

ScriptStack* ScriptStack::attach(lua_State* L) {
    ScriptStack* stack = new ScriptStack();
    stack->m_state = L;
    return stack;
}

ScriptStack::~ScriptStack() {
    if (!m_state) return;
    if (s_hooks.closeStack) s_hooks.closeStack(this);
    lua_State* L = m_state;
    m_state = nullptr;
    lua_close(L);
}

void ScriptStack::pushInt(int value) {
    if (m_state) lua_pushinteger(m_state, value);
}

void ScriptStack::pushFloat(float value) {
    if (m_state) lua_pushnumber(m_state, value);
}

void ScriptStack::pushString(const char* text) {
    if (m_state) lua_pushstring(m_state, text ? text : "");
}

void ScriptStack::pushString(const char* text, std::size_t length) {
    if (m_state) lua_pushlstring(m_state, text ? text : "", text ? length : 0);
}

void ScriptStack::pushBoolean(bool value) {
    if (m_state) lua_pushboolean(m_state, value ? 1 : 0);
}

void ScriptStack::pushUiObject(Ref* object, const char* type) {
    if (!m_state) return;
    if (object && s_hooks.pushObject) {
        s_hooks.pushObject(m_state, object, type);
    } else {
        lua_pushnil(m_state);
    }
}

void ScriptStack::clean() {
    if (m_state) lua_settop(m_state, 0);
}

int ScriptStack::executeString(const char* code) {
    if (!m_state || !code) return 0;
    lua_State* L = m_state;
    const int top = lua_gettop(L);
    if (luaL_loadstring(L, code) != 0) {
        ++s_failedCalls;
        const char* message = lua_tostring(L, -1);
        log("[LUA ERROR] %s", message ? message : "(error object is not a string)");
        lua_settop(L, top);
        return 0;
    }
    int result = callProtected(L, 0);
    lua_settop(L, top);
    return result;
}

int ScriptStack::executeGlobalFunction(const char* name) {
    if (!m_state || !name) return 0;
    lua_State* L = m_state;
    const int top = lua_gettop(L);
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_isnil(L, -1)) {
        // The life-cycle functions are each the game's to define or not: one it left out is
        // skipped without a word.
        lua_settop(L, top);
        return 0;
    }
    if (!lua_isfunction(L, -1)) {
        log("[LUA ERROR] name '%s' does not represent a Lua function", name);
        lua_settop(L, top);
        return 0;
    }
    int result = callProtected(L, 0);
    lua_settop(L, top);
    return result;
}

int ScriptStack::executeFunctionByHandler(int handler, int numArgs) {
    return callFunctionByHandler(m_state, handler, numArgs);
}

int ScriptStack::callFunctionByHandler(lua_State* L, int handler, int numArgs) {
    if (!L) return 0;
    if (numArgs < 0 || numArgs > lua_gettop(L)) {
        // More arguments than the stack holds would move the function outside the frame.
        log("[LUA ERROR] handler %d called with %d arguments, %d on the stack", handler, numArgs, lua_gettop(L));
        lua_settop(L, 0);
        return 0;
    }
    if (s_hooks.pushFunctionByHandler) {
        s_hooks.pushFunctionByHandler(L, handler);
    } else {
        lua_pushnil(L);
    }
    if (!lua_isfunction(L, -1)) {
        log("[LUA ERROR] function refid '%d' does not reference a Lua function", handler);
        lua_settop(L, 0);
        return 0;
    }
    lua_insert(L, -(numArgs + 1));
    int result = callProtected(L, numArgs);
    lua_settop(L, 0);
    return result;
}

void ScriptStack::removeScriptHandler(int handler) {
    if (m_state && handler != 0 && s_hooks.removeFunctionByHandler) s_hooks.removeFunctionByHandler(m_state, handler);
}

void ScriptStack::removeScriptObjectByObject(Ref* object) {
    if (m_state && object && object->m_luaID != 0 && s_hooks.removeObjectByRefId)
        s_hooks.removeObjectByRefId(m_state, object->m_luaID);
}

}  // namespace e2d
