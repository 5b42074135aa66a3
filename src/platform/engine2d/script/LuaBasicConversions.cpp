#include "platform/engine2d/script/LuaBasicConversions.h"

#include <cmath>

#include "platform/engine2d/base/DebugLog.h"

namespace {

bool present(lua_State* L, int lo) { return L && lo != 0 && (lo < 0 || lo <= lua_gettop(L)); }

const char* typeAt(lua_State* L, int lo) {
    return present(L, lo) ? lua_typename(L, lua_type(L, lo)) : "no value";
}

// Truncation toward zero into [lo, hi], NaN as 0: a plain cast of an out-of-range double is
// undefined behaviour.
double truncated(double v, double lo, double hi) {
    if (std::isnan(v)) return 0.0;
    v = std::trunc(v);
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

void luaval_to_native_err(lua_State* L, const char* expected, int lo, const char* funcName) {
    e2d::log("#ferror: %s: argument #%d is '%s'; '%s' expected.", funcName && *funcName ? funcName : "?", lo,
             typeAt(L, lo), expected ? expected : "?");
}

bool luaval_to_int32(lua_State* L, int lo, int* out, const char* funcName) {
    if (!out || !present(L, lo) || lua_type(L, lo) != LUA_TNUMBER) {
        luaval_to_native_err(L, "number", lo, funcName);
        return false;
    }
    *out = static_cast<int>(truncated(lua_tonumber(L, lo), -2147483648.0, 2147483647.0));
    return true;
}

bool luaval_to_uint32(lua_State* L, int lo, uint32_t* out, const char* funcName) {
    if (!out || !present(L, lo) || lua_type(L, lo) != LUA_TNUMBER) {
        luaval_to_native_err(L, "number", lo, funcName);
        return false;
    }
    const double v = truncated(lua_tonumber(L, lo), -2147483648.0, 4294967295.0);
    *out = v < 0 ? static_cast<uint32_t>(static_cast<int32_t>(v)) : static_cast<uint32_t>(v);
    return true;
}

bool luaval_to_number(lua_State* L, int lo, double* out, const char* funcName) {
    if (!out || !present(L, lo) || lua_type(L, lo) != LUA_TNUMBER) {
        luaval_to_native_err(L, "number", lo, funcName);
        return false;
    }
    *out = lua_tonumber(L, lo);
    return true;
}

bool luaval_to_boolean(lua_State* L, int lo, bool* out, const char* funcName) {
    if (!out || !present(L, lo) || lua_type(L, lo) != LUA_TBOOLEAN) {
        luaval_to_native_err(L, "boolean", lo, funcName);
        return false;
    }
    *out = lua_toboolean(L, lo) != 0;
    return true;
}

bool luaval_to_text(lua_State* L, int lo, const char** out, const char* funcName, size_t* length) {
    const int type = present(L, lo) ? lua_type(L, lo) : LUA_TNONE;
    if (!out || (type != LUA_TSTRING && type != LUA_TNUMBER)) {
        luaval_to_native_err(L, "string", lo, funcName);
        return false;
    }
    // A number becomes its text in place, as Lua itself converts it.
    *out = lua_tolstring(L, lo, length);
    return true;
}

bool luaval_to_std_string(lua_State* L, int lo, std::string* out, const char* funcName) {
    const char* text = nullptr;
    size_t length = 0;
    if (!out || !luaval_to_text(L, lo, &text, funcName, &length)) return false;
    out->assign(text, length);
    return true;
}
