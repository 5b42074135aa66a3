#include "platform/engine2d/script/LuaBasicConversions.h"

#include <climits>
#include <cmath>

#include "platform/engine2d/base/DebugLog.h"

namespace e2d {

namespace {

int clampToInt(lua_Number n) {
    if (std::isnan(n)) return 0;
    if (n >= static_cast<lua_Number>(INT_MAX)) return INT_MAX;
    if (n <= static_cast<lua_Number>(INT_MIN)) return INT_MIN;
    return static_cast<int>(n);
}

// Unsigned values wrap as the 32-bit pattern of the truncated number (-1 is 0xFFFFFFFF),
// held at the ends of the 64-bit range first so the cast is defined.
uint32_t wrapToUint32(lua_Number n) {
    if (std::isnan(n)) return 0;
    if (n >= 9.2e18) return UINT32_MAX;
    if (n <= -9.2e18) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(n));
}

bool checkNumber(lua_State* L, int lo, const char* funcName) {
    tolua_Error err;
    if (!L || !tolua_isnumber(L, lo, 0, &err)) {
        if (L) luaval_to_native_err(L, "#ferror:", &err, funcName);
        return false;
    }
    return true;
}

bool checkTable(lua_State* L, int lo, const char* funcName) {
    tolua_Error err;
    if (!L || !tolua_istable(L, lo, 0, &err)) {
        if (L) luaval_to_native_err(L, "#ferror:", &err, funcName);
        return false;
    }
    return true;
}

lua_Number fieldNumber(lua_State* L, int lo, const char* key, lua_Number missing = 0) {
    lua_getfield(L, lo, key);
    lua_Number n = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : missing;
    lua_pop(L, 1);
    return n;
}

uint8_t fieldByte(lua_State* L, int lo, const char* key, uint8_t missing) {
    lua_getfield(L, lo, key);
    uint8_t b = missing;
    if (lua_isnumber(L, -1)) b = static_cast<uint8_t>(wrapToUint32(lua_tonumber(L, -1)) & 0xFFu);
    lua_pop(L, 1);
    return b;
}

int absolute(lua_State* L, int lo) { return lo < 0 && lo > LUA_REGISTRYINDEX ? lua_gettop(L) + lo + 1 : lo; }

void setNumber(lua_State* L, const char* key, lua_Number n) {
    lua_pushnumber(L, n);
    lua_setfield(L, -2, key);
}

}  // namespace

void luaval_to_native_err(lua_State* L, const char* prefix, tolua_Error* err, const char* funcName) {
    if (!L || !err) return;
    const char* name = tolua_typename(L, err->index);
    const std::string provided = name ? name : "?";
    lua_pop(L, 1);  // tolua_typename leaves the name on the stack
    log("%s %s argument #%d is '%s'; '%s' expected.", prefix ? prefix : "", funcName ? funcName : "", err->index,
        provided.c_str(), err->type ? err->type : "?");
}

bool luaval_to_int32(lua_State* L, int lo, int* out, const char* funcName) {
    if (!out || !checkNumber(L, lo, funcName)) return false;
    *out = clampToInt(lua_tonumber(L, lo));
    return true;
}

bool luaval_to_uint32(lua_State* L, int lo, uint32_t* out, const char* funcName) {
    if (!out || !checkNumber(L, lo, funcName)) return false;
    *out = wrapToUint32(lua_tonumber(L, lo));
    return true;
}

bool luaval_to_uint16(lua_State* L, int lo, uint16_t* out, const char* funcName) {
    if (!out || !checkNumber(L, lo, funcName)) return false;
    *out = static_cast<uint16_t>(wrapToUint32(lua_tonumber(L, lo)) & 0xFFFFu);
    return true;
}

bool luaval_to_number(lua_State* L, int lo, double* out, const char* funcName) {
    if (!out || !checkNumber(L, lo, funcName)) return false;
    *out = lua_tonumber(L, lo);
    return true;
}

bool luaval_to_float(lua_State* L, int lo, float* out, const char* funcName) {
    if (!out || !checkNumber(L, lo, funcName)) return false;
    *out = static_cast<float>(lua_tonumber(L, lo));
    return true;
}

bool luaval_to_boolean(lua_State* L, int lo, bool* out, const char* funcName) {
    tolua_Error err;
    if (!L || !out || !tolua_isboolean(L, lo, 0, &err)) {
        if (L && out) luaval_to_native_err(L, "#ferror:", &err, funcName);
        return false;
    }
    *out = lua_toboolean(L, lo) != 0;
    return true;
}

bool luaval_to_cstring(lua_State* L, int lo, const char** out, std::size_t* length, const char* funcName) {
    tolua_Error err;
    if (!L || !out || !tolua_isstring(L, lo, 0, &err)) {
        if (L && out) luaval_to_native_err(L, "#ferror:", &err, funcName);
        return false;
    }
    std::size_t n = 0;
    *out = lua_tolstring(L, lo, &n);
    if (length) *length = n;
    return *out != nullptr;
}

bool luaval_to_std_string(lua_State* L, int lo, std::string* out, const char* funcName) {
    const char* text = nullptr;
    std::size_t n = 0;
    if (!out || !luaval_to_cstring(L, lo, &text, &n, funcName)) return false;
    out->assign(text, n);
    return true;
}

// Vector components must all be there: a vector without one is not a vector.
bool vectorFields(lua_State* L, int lo, const char* const* keys, int count, float* out, const char* funcName) {
    if (!checkTable(L, lo, funcName)) return false;
    lo = absolute(L, lo);
    float values[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
        lua_getfield(L, lo, keys[i]);
        const bool number = lua_isnumber(L, -1) != 0;
        values[i] = number ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
        lua_pop(L, 1);
        if (!number) {
            log("#ferror: %s argument #%d has no number '%s'.", funcName ? funcName : "", lo, keys[i]);
            return false;
        }
    }
    for (int i = 0; i < count; ++i) out[i] = values[i];
    return true;
}

bool luaval_to_vec2(lua_State* L, int lo, Vec2* out, const char* funcName) {
    static const char* const keys[] = {"x", "y"};
    float v[2];
    if (!out || !vectorFields(L, lo, keys, 2, v, funcName)) return false;
    *out = Vec2(v[0], v[1]);
    return true;
}

bool luaval_to_vec3(lua_State* L, int lo, Vec3* out, const char* funcName) {
    static const char* const keys[] = {"x", "y", "z"};
    float v[3];
    if (!out || !vectorFields(L, lo, keys, 3, v, funcName)) return false;
    *out = Vec3(v[0], v[1], v[2]);
    return true;
}

bool luaval_to_size(lua_State* L, int lo, Size* out, const char* funcName) {
    if (!out || !checkTable(L, lo, funcName)) return false;
    lo = absolute(L, lo);
    out->width = static_cast<float>(fieldNumber(L, lo, "width"));
    out->height = static_cast<float>(fieldNumber(L, lo, "height"));
    return true;
}

bool luaval_to_rect(lua_State* L, int lo, Rect* out, const char* funcName) {
    if (!out || !checkTable(L, lo, funcName)) return false;
    lo = absolute(L, lo);
    *out = Rect(static_cast<float>(fieldNumber(L, lo, "x")), static_cast<float>(fieldNumber(L, lo, "y")),
                static_cast<float>(fieldNumber(L, lo, "width")), static_cast<float>(fieldNumber(L, lo, "height")));
    return true;
}

bool luaval_to_color3b(lua_State* L, int lo, Color3B* out, const char* funcName) {
    if (!out || !checkTable(L, lo, funcName)) return false;
    lo = absolute(L, lo);
    *out = Color3B(fieldByte(L, lo, "r", 0), fieldByte(L, lo, "g", 0), fieldByte(L, lo, "b", 0));
    return true;
}

bool luaval_to_color4b(lua_State* L, int lo, Color4B* out, const char* funcName) {
    if (!out || !checkTable(L, lo, funcName)) return false;
    lo = absolute(L, lo);
    *out = Color4B(fieldByte(L, lo, "r", 0), fieldByte(L, lo, "g", 0), fieldByte(L, lo, "b", 0),
                   fieldByte(L, lo, "a", 255));
    return true;
}

bool luaval_to_color4f(lua_State* L, int lo, Color4F* out, const char* funcName) {
    if (!out || !checkTable(L, lo, funcName)) return false;
    lo = absolute(L, lo);
    *out = Color4F(static_cast<float>(fieldNumber(L, lo, "r")), static_cast<float>(fieldNumber(L, lo, "g")),
                   static_cast<float>(fieldNumber(L, lo, "b")), static_cast<float>(fieldNumber(L, lo, "a", 1)));
    return true;
}

bool luaval_to_mat4(lua_State* L, int lo, Mat4* out, const char* funcName) {
    if (!out || !checkTable(L, lo, funcName)) return false;
    lo = absolute(L, lo);
    for (int i = 0; i < 16; ++i) {
        lua_rawgeti(L, lo, i + 1);
        (*out)[i] = lua_isnumber(L, -1) ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
        lua_pop(L, 1);
    }
    return true;
}

void vec2_to_luaval(lua_State* L, const Vec2& v) {
    lua_createtable(L, 0, 2);
    setNumber(L, "x", v.x);
    setNumber(L, "y", v.y);
}

void vec3_to_luaval(lua_State* L, const Vec3& v) {
    lua_createtable(L, 0, 3);
    setNumber(L, "x", v.x);
    setNumber(L, "y", v.y);
    setNumber(L, "z", v.z);
}

void size_to_luaval(lua_State* L, const Size& s) {
    lua_createtable(L, 0, 2);
    setNumber(L, "width", s.width);
    setNumber(L, "height", s.height);
}

void rect_to_luaval(lua_State* L, const Rect& r) {
    lua_createtable(L, 0, 4);
    setNumber(L, "x", r.origin.x);
    setNumber(L, "y", r.origin.y);
    setNumber(L, "width", r.size.width);
    setNumber(L, "height", r.size.height);
}

void color3b_to_luaval(lua_State* L, const Color3B& c) {
    lua_createtable(L, 0, 3);
    setNumber(L, "r", c.r);
    setNumber(L, "g", c.g);
    setNumber(L, "b", c.b);
}

void color4b_to_luaval(lua_State* L, const Color4B& c) {
    lua_createtable(L, 0, 4);
    setNumber(L, "r", c.r);
    setNumber(L, "g", c.g);
    setNumber(L, "b", c.b);
    setNumber(L, "a", c.a);
}

void color4f_to_luaval(lua_State* L, const Color4F& c) {
    lua_createtable(L, 0, 4);
    setNumber(L, "r", c.r);
    setNumber(L, "g", c.g);
    setNumber(L, "b", c.b);
    setNumber(L, "a", c.a);
}

void mat4_to_luaval(lua_State* L, const Mat4& m) {
    lua_createtable(L, 16, 0);
    for (int i = 0; i < 16; ++i) {
        lua_pushnumber(L, m[i]);
        lua_rawseti(L, -2, i + 1);
    }
}

}  // namespace e2d
