// The table `Mathf`: power-of-two and colour-space helpers and a float normalisation,
// computed natively so scripts get the same results as the renderer.
#include <cmath>
#include <cstdint>

#include "script/classes/ClassRuntime.h"

namespace {

// Whole numbers only; anything outside the 64-bit range (or NaN) is an argument error
// rather than an undefined conversion.
int64_t checkInt64(lua_State* L, int arg) {
    lua_Number n = luaL_checknumber(L, arg);
    if (!(n >= -9223372036854775808.0 && n < 9223372036854775808.0)) {
        luaL_argerror(L, arg, "integer out of range");
    }
    return static_cast<int64_t>(n);
}

int64_t nextPowerOfTwo(int64_t n) {
    // Arithmetic shifts up to 16 only, so the result is exact up to 2^32; unsigned steps
    // keep n = INT64_MIN defined.
    int64_t v = static_cast<int64_t>(static_cast<uint64_t>(n) - 1u);
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return static_cast<int64_t>(static_cast<uint64_t>(v) + 1u);
}

int mf_NextPowerOfTwo(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(nextPowerOfTwo(checkInt64(L, 1))));
    return 1;
}

int mf_ClosestPowerOfTwo(lua_State* L) {
    int64_t n = checkInt64(L, 1);
    int64_t next = nextPowerOfTwo(n);
    int64_t previous = next / 2;
    // Differences in unsigned arithmetic: defined for every input, exact for sane ones.
    uint64_t below = static_cast<uint64_t>(n) - static_cast<uint64_t>(previous);
    uint64_t above = static_cast<uint64_t>(next) - static_cast<uint64_t>(n);
    lua_pushnumber(L, static_cast<lua_Number>(below < above ? previous : next));
    return 1;
}

int mf_IsPowerOfTwo(lua_State* L) {
    uint64_t n = static_cast<uint64_t>(checkInt64(L, 1));
    lua_pushboolean(L, (n & (n - 1u)) == 0);
    return 1;
}

int mf_GammaToLinearSpace(lua_State* L) {
    double x = luaL_checknumber(L, 1);
    double r;
    if (x <= 0.04045f) {
        r = x / 12.92f;
    } else if (x < 1.0) {
        r = std::pow((x + 0.055f) / 1.055f, 2.4f);
    } else {
        r = std::pow(x, 2.4f);
    }
    lua_pushnumber(L, r);
    return 1;
}

int mf_LinearToGammaSpace(lua_State* L) {
    double x = luaL_checknumber(L, 1);
    double r;
    if (x <= 0.0) {
        r = 0.0;
    } else if (x <= 0.0031308f) {
        r = x * 12.92f;
    } else if (x <= 1.0) {
        r = 1.055f * std::pow(static_cast<float>(x), 0.41666f) - 0.055f;
    } else {
        r = std::pow(static_cast<float>(x), 0.41666f);
    }
    lua_pushnumber(L, r);
    return 1;
}

int mf_Normalize(lua_State* L) {
    float x = static_cast<float>(luaL_checknumber(L, 1));
    float y = static_cast<float>(luaL_checknumber(L, 2));
    float z = static_cast<float>(luaL_checknumber(L, 3));
    float length = std::sqrt(x * x + y * y + z * z);
    if (length == 1.0f) {
        // unchanged
    } else if (length > 1e-5f) {
        x /= length;
        y /= length;
        z /= length;
    } else {
        x = y = z = 0.0f;
    }
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushnumber(L, z);
    return 3;
}

}  // namespace

void tolua_openmathf(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"NextPowerOfTwo", mf_NextPowerOfTwo},
        {"ClosestPowerOfTwo", mf_ClosestPowerOfTwo},
        {"IsPowerOfTwo", mf_IsPowerOfTwo},
        {"GammaToLinearSpace", mf_GammaToLinearSpace},
        {"LinearToGammaSpace", mf_LinearToGammaSpace},
        {"Normalize", mf_Normalize},
        {nullptr, nullptr},
    };
    lua_newtable(L);
    for (const luaL_Reg* f = functions; f->name; ++f) {
        lua_pushstring(L, f->name);
        lua_pushcfunction(L, f->func);
        lua_rawset(L, -3);
    }
    lua_setfield(L, LUA_GLOBALSINDEX, "Mathf");
}
