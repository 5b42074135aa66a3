/*
 * Gives scripts the javabridge table and gives native code integer ids for Lua functions. The
 * state lives in the Lua registry, which all coroutines of a Lua state share, so a function
 * retained from a coroutine can be called later on the main state. retainLuaFunction fills the
 * tables, the by-id calls look functions up there, and the last release clears both directions
 * together. Both ways of calling into Lua end in callWithText, and the callers restore the stack
 * height they found.
 */
#include "platform/engine2d/script/LuaJavaBridge.h"

#include <climits>
#include <cmath>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/script/ScriptEngine.h"

namespace e2d {

namespace {

// Registry fields: id -> function, id -> retain count, function -> id, and the last id given.
const char kFunctions[] = "luaj_function_id";
// An id with no entry here counts as zero retains, which is how the by-id methods recognise an
// unknown id.
const char kRetains[] = "luaj_function_id_retain";
const char kIds[] = "luaj_function_ids";
const char kLastId[] = "luaj_function_last_id";

// The list is made on first use and never destroyed, so code running during process exit can still
// reach it.
std::vector<std::string>& calls() {
    static std::vector<std::string>* list = new std::vector<std::string>();
    return *list;
}

// Peeks rather than creating, so a call from outside never starts an engine. The result is null
// without an engine and while its stack is still being built.
lua_State* mainState() {
    ScriptEngine* engine = ScriptEngine::peekInstance();
    ScriptStack* stack = engine ? engine->getLuaStack() : nullptr;
    return stack ? stack->getLuaState() : nullptr;
}

// Pushes the registry table of that name, made when missing.
void pushTable(lua_State* L, const char* name) {
    lua_getfield(L, LUA_REGISTRYINDEX, name);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    // lua_setfield pops the value it stores, so a second reference is pushed first; one copy goes
    // to the registry and the other stays on top for the caller to pop.
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, name);
}

int retainCount(lua_State* L, int functionId) {
    pushTable(L, kRetains);
    lua_rawgeti(L, -1, functionId);
    const int count = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0;
    lua_pop(L, 2);
    return count;
}

void setRetainCount(lua_State* L, int functionId, int count) {
    pushTable(L, kRetains);
    if (count > 0) {
        lua_pushinteger(L, count);
    } else {
        // Storing nil removes the entry, so a released id leaves nothing behind and reads as 0
        // again.
        lua_pushnil(L);
    }
    lua_rawseti(L, -2, functionId);
    lua_pop(L, 1);
}

// A Lua number as an int: truncated toward zero, NaN as 0, held at the ends of the range.
int toInt(lua_Number n) {
    if (std::isnan(n)) return 0;
    // The bounds are tested before the cast, which is undefined for values out of range;
    // infinities are caught here as well. So 2.9 gives 2 and 1e12 gives INT_MAX.
    if (n >= static_cast<lua_Number>(INT_MAX)) return INT_MAX;
    if (n <= static_cast<lua_Number>(INT_MIN)) return INT_MIN;
    return static_cast<int>(n);
}

// Calls the function below the argument on top: its number, or the negated error status.
int callWithText(lua_State* L, const char* arg, const char* what) {
    // At entry the function itself is on top, so base is the height beneath it: with 3 values on
    // the stack, base is 2. Both exits cut back to it, dropping the function's result or error.
    const int base = lua_gettop(L) - 1;
    if (arg) {
        lua_pushstring(L, arg);
    } else {
        lua_pushnil(L);
    }
    const int status = lua_pcall(L, 1, 1, 0);
    if (status != 0) {
        // The text belongs to the error value on the stack, so it is logged before lua_settop
        // drops that value. It is null when the error is, say, a table.
        const char* message = lua_tostring(L, -1);
        log("[LUA ERROR] %s: %s", what, message ? message : "(error object is not a string)");
        ScriptStack::noteFailedCall();
        lua_settop(L, base);
        return -status;
    }
    const int result = lua_type(L, -1) == LUA_TNUMBER ? toInt(lua_tonumber(L, -1)) : 0;
    lua_settop(L, base);
    return result;
}

int callStaticMethod(lua_State* L) {
    const char* className = luaL_checkstring(L, 1);
    const char* methodName = luaL_checkstring(L, 2);
    const char* signature = luaL_optstring(L, 4, "");
    if (lua_istable(L, 3)) {
        // Only elements 1 to n are looked at; functions under named keys are not retained.
        const int n = static_cast<int>(lua_objlen(L, 3));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, 3, i);
            // Each call adds one retain per function found, and the id returned is not kept here;
            // the retain lasts until releaseLuaFunctionById takes it back.
            if (lua_isfunction(L, -1)) LuaJavaBridge::retainLuaFunction(L, lua_gettop(L));
            lua_pop(L, 1);
        }
    }
    // For example "Foo", "bar" and "()V" are recorded as "Foo.bar()V"; without a signature the
    // text ends at the method name.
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

int LuaJavaBridge::retainLuaFunction(lua_State* L, int index) {
    if (!L || !lua_isfunction(L, index)) return 0;
    const int top = lua_gettop(L);
    // Made absolute because the pushes below would shift a negative index: with 3 values on the
    // stack, -1 becomes 3.
    if (index < 0) index = top + index + 1;
    pushTable(L, kIds);
    lua_pushvalue(L, index);
    // The function itself is the key, compared by identity, so two closures made from the same
    // source get different ids.
    lua_rawget(L, -2);
    int id = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0;
    lua_pop(L, 1);
    if (id == 0) {
        lua_getfield(L, LUA_REGISTRYINDEX, kLastId);
        // A missing counter reads as 0, so the first id is 1. Releasing never lowers the counter,
        // so a released id is not handed out again.
        id = static_cast<int>(lua_tointeger(L, -1)) + 1;
        lua_pop(L, 1);
        lua_pushinteger(L, id);
        lua_setfield(L, LUA_REGISTRYINDEX, kLastId);
        lua_pushvalue(L, index);
        lua_pushinteger(L, id);
        lua_rawset(L, -3);  // function -> id
        pushTable(L, kFunctions);
        lua_pushvalue(L, index);
        lua_rawseti(L, -2, id);  // id -> function
        lua_pop(L, 1);
    }
    setRetainCount(L, id, retainCount(L, id) + 1);
    lua_settop(L, top);
    return id;
}

int LuaJavaBridge::callLuaFunctionById(int functionId, const char* arg) {
    lua_State* L = mainState();
    if (!L) return -1;
    const int top = lua_gettop(L);
    pushTable(L, kFunctions);
    lua_rawgeti(L, -1, functionId);
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        return -1;
    }
    // Drops the table from under the function, leaving the function alone above the old top, as
    // callWithText expects.
    lua_remove(L, -2);
    const int result = callWithText(L, arg, "callLuaFunctionById");
    lua_settop(L, top);
    return result;
}

int LuaJavaBridge::callLuaGlobalFunction(const char* functionName, const char* arg) {
    lua_State* L = mainState();
    if (!L || !functionName) return -1;
    const int top = lua_gettop(L);
    lua_getglobal(L, functionName);
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        return -1;
    }
    const int result = callWithText(L, arg, functionName);
    lua_settop(L, top);
    return result;
}

int LuaJavaBridge::retainLuaFunctionById(int functionId) {
    lua_State* L = mainState();
    if (!L) return 0;
    const int count = retainCount(L, functionId);
    // An id whose count has reached zero cannot be revived; the function has to be retained anew
    // and gets a new id.
    if (count == 0) return 0;
    setRetainCount(L, functionId, count + 1);
    return count + 1;
}

int LuaJavaBridge::releaseLuaFunctionById(int functionId) {
    lua_State* L = mainState();
    if (!L) return 0;
    const int count = retainCount(L, functionId);
    if (count == 0) return 0;
    if (count > 1) {
        setRetainCount(L, functionId, count - 1);
        return count - 1;
    }
    const int top = lua_gettop(L);
    setRetainCount(L, functionId, 0);
    // Both directions must go. An id left in kIds would be found again by retainLuaFunction
    // although no function answers to it, and the key would keep the function from being
    // collected.
    pushTable(L, kFunctions);
    lua_rawgeti(L, -1, functionId);
    pushTable(L, kIds);
    lua_pushvalue(L, -2);
    lua_pushnil(L);
    lua_rawset(L, -3);  // function -> nil
    lua_pushnil(L);
    // The stack now holds the functions table, the function, the ids table and nil, so the
    // functions table is at -4.
    lua_rawseti(L, -4, functionId);  // id -> nil
    lua_settop(L, top);
    return 0;
}

}  // namespace e2d
