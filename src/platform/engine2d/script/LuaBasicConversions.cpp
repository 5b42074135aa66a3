/*
 * Reads script arguments from the Lua stack into native numbers, text and small engine structs,
 * and pushes such structs back as tables. Each reader tests the slot and its Lua type before
 * storing, so a refused value is reported and the output stays untouched. Table readers go through
 * checkTable, then absolute, then the field helpers, which pop what they push, so a read leaves
 * the stack height as it was. Type tests are exact: a numeric string such as "5" does not pass as
 * a number. Each writer leaves one new table on top of the stack.
 */
#include "platform/engine2d/script/LuaBasicConversions.h"

#include <cmath>

#include "platform/engine2d/base/DebugLog.h"

namespace {

// Index 0 is never valid, and a positive index above the top holds no argument: with 2 values on
// the stack, 2 is present and 3 is not. Negative indices pass unchecked, so the caller must give
// one that exists.
bool present(lua_State* L, int lo) { return L && lo != 0 && (lo < 0 || lo <= lua_gettop(L)); }

// The guard keeps lua_type from being called with a null state or index 0, so the error report can
// name any slot it is handed.
const char* typeAt(lua_State* L, int lo) {
    return present(L, lo) ? lua_typename(L, lua_type(L, lo)) : "no value";
}

// Truncation toward zero into [lo, hi], NaN as 0: a plain cast of an out-of-range double is
// undefined behaviour.
double truncated(double v, double lo, double hi) {
    // NaN compares false with both bounds, so it would slip through the clamp below and reach the
    // caller's cast.
    if (std::isnan(v)) return 0.0;
    v = std::trunc(v);
    return v < lo ? lo : (v > hi ? hi : v);
}

// Unsigned values wrap as the 32-bit pattern of the truncated number (-1 is 0xFFFFFFFF).
uint32_t wrapped(double v) {
    // The range joins the signed and unsigned 32-bit ranges: 5e9 is held at 4294967295, while -3e9
    // is held at -2147483648 and comes out as 0x80000000.
    const double t = truncated(v, -2147483648.0, 4294967295.0);
    // A negative double must pass through int32_t first: casting it straight to an unsigned type
    // is undefined, while int32_t to uint32_t is defined as modulo 2^32.
    return t < 0 ? static_cast<uint32_t>(static_cast<int32_t>(t)) : static_cast<uint32_t>(t);
}

bool checkTable(lua_State* L, int lo, const char* funcName) {
    if (!present(L, lo) || !lua_istable(L, lo)) {
        luaval_to_native_err(L, "table", lo, funcName);
        return false;
    }
    return true;
}

// With 3 values on the stack, -1 becomes 3 and keeps naming the same slot whatever is pushed
// later. Positive indices and pseudo-indices, from LUA_REGISTRYINDEX down, are returned as they
// are.
int absolute(lua_State* L, int lo) { return lo < 0 && lo > LUA_REGISTRYINDEX ? lua_gettop(L) + lo + 1 : lo; }

// lua_getfield honours __index, so a field inherited through a metatable counts as present. The
// pop restores the stack height, which lets callers chain these reads in any order.
lua_Number fieldNumber(lua_State* L, int lo, const char* key, lua_Number missing = 0) {
    lua_getfield(L, lo, key);
    const lua_Number n = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : missing;
    lua_pop(L, 1);
    return n;
}

uint8_t fieldByte(lua_State* L, int lo, const char* key, uint8_t missing) {
    lua_getfield(L, lo, key);
    uint8_t b = missing;
    // Only the low 8 bits survive: 300 gives 44, 256 gives 0 and -1 gives 255.
    if (lua_type(L, -1) == LUA_TNUMBER) b = static_cast<uint8_t>(wrapped(lua_tonumber(L, -1)) & 0xFFu);
    lua_pop(L, 1);
    return b;
}

// Vector components must all be there: a vector without one is not a vector.
bool vectorFields(lua_State* L, int lo, const char* const* keys, int count, float* values, const char* funcName) {
    // Components go into the caller's scratch array, which may be part filled on failure; the
    // callers build their vector only after true is returned.
    if (!checkTable(L, lo, funcName)) return false;
    lo = absolute(L, lo);
    for (int i = 0; i < count; ++i) {
        lua_getfield(L, lo, keys[i]);
        const bool number = lua_type(L, -1) == LUA_TNUMBER;
        values[i] = number ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
        // Popped before the check, so the early return leaves the stack balanced too.
        lua_pop(L, 1);
        if (!number) {
            e2d::log("#ferror: %s: argument #%d has no number '%s'.", funcName && *funcName ? funcName : "?", lo,
                     keys[i]);
            return false;
        }
    }
    return true;
}

// The table must be on top at entry. Pushing the number moves it to -2, and lua_setfield pops the
// number again, so calls can follow one another on the same table.
void setNumber(lua_State* L, const char* key, lua_Number n) {
    lua_pushnumber(L, n);
    lua_setfield(L, -2, key);
}

}  // namespace

void luaval_to_native_err(lua_State* L, const char* expected, int lo, const char* funcName) {
    e2d::log("#ferror: %s: argument #%d is '%s'; '%s' expected.", funcName && *funcName ? funcName : "?", lo,
             typeAt(L, lo), expected ? expected : "?");
}

// For example 3.9 gives 3, -3.9 gives -3 and 3e9 gives 2147483647.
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
    // The same arithmetic as wrapped: -2.7 is cut to -2 and stored as 4294967294, by way of
    // int32_t because a direct cast of a negative double is undefined.
    const double v = truncated(lua_tonumber(L, lo), -2147483648.0, 4294967295.0);
    *out = v < 0 ? static_cast<uint32_t>(static_cast<int32_t>(v)) : static_cast<uint32_t>(v);
    return true;
}

// The double is handed over as it is, with no clamp: NaN and the infinities reach the caller.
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

// Converting a number rewrites the stack slot itself, so a later luaval_to_number on the same
// index finds a string and refuses it.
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
    // The explicit length keeps bytes after an embedded zero, which Lua strings may hold.
    out->assign(text, length);
    return true;
}

bool luaval_to_boolean_or_nil(lua_State* L, int lo, bool* out, const char* funcName) {
    // LUA_TNONE stands for an absent slot and differs from LUA_TNIL: with one argument on the
    // stack, index 2 is refused, while an explicit nil at index 1 reads as false.
    const int type = present(L, lo) ? lua_type(L, lo) : LUA_TNONE;
    if (!out || (type != LUA_TBOOLEAN && type != LUA_TNIL)) {
        luaval_to_native_err(L, "boolean", lo, funcName);
        return false;
    }
    *out = lua_toboolean(L, lo) != 0;
    return true;
}

bool luaval_to_float(lua_State* L, int lo, float* out, const char* funcName) {
    double v = 0;
    if (!out || !luaval_to_number(L, lo, &v, funcName)) return false;
    *out = static_cast<float>(v);
    return true;
}

bool luaval_to_uint16(lua_State* L, int lo, uint16_t* out, const char* funcName) {
    uint32_t v = 0;
    // The 32-bit reader does the checking and clamping, then the mask cuts: 70000 gives 4464 and
    // -1 gives 65535.
    if (!out || !luaval_to_uint32(L, lo, &v, funcName)) return false;
    *out = static_cast<uint16_t>(v & 0xFFFFu);
    return true;
}

bool luaval_to_vec2(lua_State* L, int lo, e2d::Vec2* out, const char* funcName) {
    static const char* const keys[] = {"x", "y"};
    float v[2];
    // The keys' order fixes the order of the values, so the key list, the count and the
    // constructor arguments must change together.
    if (!out || !vectorFields(L, lo, keys, 2, v, funcName)) return false;
    *out = e2d::Vec2(v[0], v[1]);
    return true;
}

bool luaval_to_vec3(lua_State* L, int lo, e2d::Vec3* out, const char* funcName) {
    static const char* const keys[] = {"x", "y", "z"};
    float v[3];
    if (!out || !vectorFields(L, lo, keys, 3, v, funcName)) return false;
    *out = e2d::Vec3(v[0], v[1], v[2]);
    return true;
}

bool luaval_to_size(lua_State* L, int lo, e2d::Size* out, const char* funcName) {
    if (!out || !checkTable(L, lo, funcName)) return false;
    lo = absolute(L, lo);
    out->width = static_cast<float>(fieldNumber(L, lo, "width"));
    out->height = static_cast<float>(fieldNumber(L, lo, "height"));
    return true;
}

bool luaval_to_rect(lua_State* L, int lo, e2d::Rect* out, const char* funcName) {
    if (!out || !checkTable(L, lo, funcName)) return false;
    // The four reads below are constructor arguments, which C++ may evaluate in any order; that is
    // harmless because each read names its own key and leaves the stack as it found it.
    lo = absolute(L, lo);
    *out = e2d::Rect(static_cast<float>(fieldNumber(L, lo, "x")), static_cast<float>(fieldNumber(L, lo, "y")),
                     static_cast<float>(fieldNumber(L, lo, "width")), static_cast<float>(fieldNumber(L, lo, "height")));
    return true;
}

bool luaval_to_color3b(lua_State* L, int lo, e2d::Color3B* out, const char* funcName) {
    if (!out || !checkTable(L, lo, funcName)) return false;
    lo = absolute(L, lo);
    *out = e2d::Color3B(fieldByte(L, lo, "r", 0), fieldByte(L, lo, "g", 0), fieldByte(L, lo, "b", 0));
    return true;
}

bool luaval_to_color4b(lua_State* L, int lo, e2d::Color4B* out, const char* funcName) {
    if (!out || !checkTable(L, lo, funcName)) return false;
    // Alpha falls back to 255 where the colour channels fall back to 0, so {r=255} reads as opaque
    // red.
    lo = absolute(L, lo);
    *out = e2d::Color4B(fieldByte(L, lo, "r", 0), fieldByte(L, lo, "g", 0), fieldByte(L, lo, "b", 0),
                        fieldByte(L, lo, "a", 255));
    return true;
}

bool luaval_to_color4f(lua_State* L, int lo, e2d::Color4F* out, const char* funcName) {
    if (!out || !checkTable(L, lo, funcName)) return false;
    // Channels are not clamped to 0..1; a script's 2.5 is stored as 2.5. Alpha falls back to 1,
    // the float form of opaque.
    lo = absolute(L, lo);
    *out = e2d::Color4F(static_cast<float>(fieldNumber(L, lo, "r")), static_cast<float>(fieldNumber(L, lo, "g")),
                        static_cast<float>(fieldNumber(L, lo, "b")), static_cast<float>(fieldNumber(L, lo, "a", 1)));
    return true;
}

bool luaval_to_mat4(lua_State* L, int lo, e2d::Mat4* out, const char* funcName) {
    if (!out || !checkTable(L, lo, funcName)) return false;
    lo = absolute(L, lo);
    for (int i = 0; i < 16; ++i) {
        // Lua arrays count from 1, so element 1 fills slot 0 and element 16 fills slot 15. The raw
        // read ignores metatables, unlike the named fields of the other forms.
        lua_rawgeti(L, lo, i + 1);
        (*out)[i] = lua_type(L, -1) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
        lua_pop(L, 1);
    }
    return true;
}

void vec2_to_luaval(lua_State* L, const e2d::Vec2& v) {
    // The sizes passed here reserve room for named fields only (no array part), so filling the
    // table need not grow it.
    lua_createtable(L, 0, 2);
    setNumber(L, "x", v.x);
    setNumber(L, "y", v.y);
}

void vec3_to_luaval(lua_State* L, const e2d::Vec3& v) {
    lua_createtable(L, 0, 3);
    setNumber(L, "x", v.x);
    setNumber(L, "y", v.y);
    setNumber(L, "z", v.z);
}

void size_to_luaval(lua_State* L, const e2d::Size& s) {
    lua_createtable(L, 0, 2);
    setNumber(L, "width", s.width);
    setNumber(L, "height", s.height);
}

void rect_to_luaval(lua_State* L, const e2d::Rect& r) {
    lua_createtable(L, 0, 4);
    setNumber(L, "x", r.origin.x);
    setNumber(L, "y", r.origin.y);
    setNumber(L, "width", r.size.width);
    setNumber(L, "height", r.size.height);
}

void color3b_to_luaval(lua_State* L, const e2d::Color3B& c) {
    lua_createtable(L, 0, 3);
    setNumber(L, "r", c.r);
    setNumber(L, "g", c.g);
    setNumber(L, "b", c.b);
}

// Channels are pushed as plain numbers from 0 to 255, the form luaval_to_color4b reads back
// unchanged.
void color4b_to_luaval(lua_State* L, const e2d::Color4B& c) {
    lua_createtable(L, 0, 4);
    setNumber(L, "r", c.r);
    setNumber(L, "g", c.g);
    setNumber(L, "b", c.b);
    setNumber(L, "a", c.a);
}

void color4f_to_luaval(lua_State* L, const e2d::Color4F& c) {
    lua_createtable(L, 0, 4);
    setNumber(L, "r", c.r);
    setNumber(L, "g", c.g);
    setNumber(L, "b", c.b);
    setNumber(L, "a", c.a);
}

void mat4_to_luaval(lua_State* L, const e2d::Mat4& m) {
    lua_createtable(L, 16, 0);
    for (int i = 0; i < 16; ++i) {
        lua_pushnumber(L, m[i]);
        // With the number on top the table sits at -2. Slot i goes to element i + 1, the same
        // order luaval_to_mat4 reads, so a matrix survives the round trip.
        lua_rawseti(L, -2, i + 1);
    }
}
