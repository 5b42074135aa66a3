/*
 * Approximates sine and cosine from a table of 256 steps per turn, refined by a second-order
 * correction for the angle left over within a step. The Lua wrappers narrow their argument to
 * single precision, call fastSinCos and push one or both results. Cosine needs no table of its
 * own, being the sine a quarter turn, or 64 entries, further on. The opener returns the three
 * wrappers in a new table, and no state is kept between calls.
 */
#include "script/libs/QMath.h"

#include <cmath>
#include <cstdint>

#include "script/libs/NativeLibs.h"
#include "script/libs/NumberConversion.h"

// Generated once from sin(i * 2 pi / 256) rounded to single precision (nine significant
// digits round-trip a float), with entry 128 written as the exact 0 that sin(pi) misses.
const float qt_sine_table[256] = {
    0.0f, 0.024541229f, 0.0490676761f, 0.0735645667f,
    0.0980171412f, 0.122410677f, 0.146730468f, 0.170961887f,
    0.195090324f, 0.219101235f, 0.242980182f, 0.266712755f,
    0.290284663f, 0.313681751f, 0.336889863f, 0.359895051f,
    0.382683426f, 0.405241311f, 0.427555084f, 0.449611336f,
    0.471396744f, 0.492898196f, 0.514102757f, 0.534997642f,
    0.555570245f, 0.575808167f, 0.59569931f, 0.615231574f,
    0.634393275f, 0.653172851f, 0.671558976f, 0.689540565f,
    0.707106769f, 0.724247098f, 0.740951121f, 0.757208824f,
    0.773010433f, 0.78834641f, 0.803207517f, 0.817584813f,
    0.831469595f, 0.84485358f, 0.857728601f, 0.870086968f,
    0.881921291f, 0.893224299f, 0.903989315f, 0.914209783f,
    0.923879504f, 0.932992816f, 0.941544056f, 0.949528158f,
    0.956940353f, 0.963776052f, 0.970031261f, 0.975702107f,
    0.980785251f, 0.985277653f, 0.989176512f, 0.992479563f,
    0.99518472f, 0.997290432f, 0.99879545f, 0.999698818f,
    1.0f, 0.999698818f, 0.99879545f, 0.997290432f,
    0.99518472f, 0.992479563f, 0.989176512f, 0.985277653f,
    0.980785251f, 0.975702107f, 0.970031261f, 0.963776052f,
    0.956940353f, 0.949528158f, 0.941544056f, 0.932992816f,
    0.923879504f, 0.914209783f, 0.903989315f, 0.893224299f,
    0.881921291f, 0.870086968f, 0.857728601f, 0.84485358f,
    0.831469595f, 0.817584813f, 0.803207517f, 0.78834641f,
    0.773010433f, 0.757208824f, 0.740951121f, 0.724247098f,
    0.707106769f, 0.689540565f, 0.671558976f, 0.653172851f,
    0.634393275f, 0.615231574f, 0.59569931f, 0.575808167f,
    0.555570245f, 0.534997642f, 0.514102757f, 0.492898196f,
    0.471396744f, 0.449611336f, 0.427555084f, 0.405241311f,
    0.382683426f, 0.359895051f, 0.336889863f, 0.313681751f,
    0.290284663f, 0.266712755f, 0.242980182f, 0.219101235f,
    0.195090324f, 0.170961887f, 0.146730468f, 0.122410677f,
    0.0980171412f, 0.0735645667f, 0.0490676761f, 0.024541229f,
    0.0f, -0.024541229f, -0.0490676761f, -0.0735645667f,
    -0.0980171412f, -0.122410677f, -0.146730468f, -0.170961887f,
    -0.195090324f, -0.219101235f, -0.242980182f, -0.266712755f,
    -0.290284663f, -0.313681751f, -0.336889863f, -0.359895051f,
    -0.382683426f, -0.405241311f, -0.427555084f, -0.449611336f,
    -0.471396744f, -0.492898196f, -0.514102757f, -0.534997642f,
    -0.555570245f, -0.575808167f, -0.59569931f, -0.615231574f,
    -0.634393275f, -0.653172851f, -0.671558976f, -0.689540565f,
    -0.707106769f, -0.724247098f, -0.740951121f, -0.757208824f,
    -0.773010433f, -0.78834641f, -0.803207517f, -0.817584813f,
    -0.831469595f, -0.84485358f, -0.857728601f, -0.870086968f,
    -0.881921291f, -0.893224299f, -0.903989315f, -0.914209783f,
    -0.923879504f, -0.932992816f, -0.941544056f, -0.949528158f,
    -0.956940353f, -0.963776052f, -0.970031261f, -0.975702107f,
    -0.980785251f, -0.985277653f, -0.989176512f, -0.992479563f,
    -0.99518472f, -0.997290432f, -0.99879545f, -0.999698818f,
    -1.0f, -0.999698818f, -0.99879545f, -0.997290432f,
    -0.99518472f, -0.992479563f, -0.989176512f, -0.985277653f,
    -0.980785251f, -0.975702107f, -0.970031261f, -0.963776052f,
    -0.956940353f, -0.949528158f, -0.941544056f, -0.932992816f,
    -0.923879504f, -0.914209783f, -0.903989315f, -0.893224299f,
    -0.881921291f, -0.870086968f, -0.857728601f, -0.84485358f,
    -0.831469595f, -0.817584813f, -0.803207517f, -0.78834641f,
    -0.773010433f, -0.757208824f, -0.740951121f, -0.724247098f,
    -0.707106769f, -0.689540565f, -0.671558976f, -0.653172851f,
    -0.634393275f, -0.615231574f, -0.59569931f, -0.575808167f,
    -0.555570245f, -0.534997642f, -0.514102757f, -0.492898196f,
    -0.471396744f, -0.449611336f, -0.427555084f, -0.405241311f,
    -0.382683426f, -0.359895051f, -0.336889863f, -0.313681751f,
    -0.290284663f, -0.266712755f, -0.242980182f, -0.219101235f,
    -0.195090324f, -0.170961887f, -0.146730468f, -0.122410677f,
    -0.0980171412f, -0.0735645667f, -0.0490676761f, -0.024541229f,
};

namespace {

// Turns radians into table steps: pi / 2 gives 64, the entry holding 1.
constexpr double kStepsPerRadian = 40.74366543152521;  // 256 / (2 pi)
// Must stay the reciprocal of kStepsPerRadian, because fastSinCos converts to steps with one and
// back to radians with the other.
constexpr double kStepWidth = 0.02454369260617026;     // 2 pi / 256
constexpr double kTwoPi = 6.283185307179586;

// lua_tonumber gives 0 for a missing or non-numeric argument, so the result is then 0 and no error
// is raised. A finite number too large for a float, such as 1e39, becomes infinity in toSingle and
// comes back as NaN.
int fastSinLua(lua_State* L) {
    float s, c;
    fastSinCos(&s, &c, zvnum::toSingle(lua_tonumber(L, 1)));
    lua_pushnumber(L, s);
    return 1;
}

// Same argument handling as fastSinLua, so a missing argument gives 1, the cosine of 0.
int fastCosLua(lua_State* L) {
    float s, c;
    fastSinCos(&s, &c, zvnum::toSingle(lua_tonumber(L, 1)));
    lua_pushnumber(L, c);
    return 1;
}

// Gives sine, then cosine, from a single table lookup and correction, which saves a script that
// needs both a second call.
int fastSinCosLua(lua_State* L) {
    float s, c;
    fastSinCos(&s, &c, zvnum::toSingle(lua_tonumber(L, 1)));
    lua_pushnumber(L, s);
    lua_pushnumber(L, c);
    return 2;
}

}  // namespace

// Splits x into a whole number of steps i and a remainder f, then corrects the table values at i
// by f. For x = 1, steps is 40.74, so i = 40 and f is about 0.01825; entries 40 and 104 give
// 0.83147 and 0.55557, and the corrected sine is about 0.841472, where the true value is 0.841471.
void fastSinCos(float* sine, float* cosine, float x) {
    // NaN and infinities must leave here, as converting them to an integer below would be
    // undefined.
    if (!std::isfinite(x)) {
        *sine = *cosine = NAN;
        return;
    }
    double steps = x * kStepsPerRadian;
    double xd = x;
    // Past 2^63 steps the index no longer fits; the angle is reduced first (such inputs
    // have no meaningful phase left in single precision anyway).
    if (std::fabs(steps) >= 9223372036854775808.0) {
        // fmod keeps the sign and leaves less than one turn, so the new step count stays within
        // about 256 either way and fits the index.
        xd = std::fmod(xd, kTwoPi);
        steps = xd * kStepsPerRadian;
    }
    // The cast truncates toward zero, so for ordinary angles the remainder has the sign of x and
    // is shorter than one step. For x = -1, i is -40 and f about -0.01825.
    int64_t i = static_cast<int64_t>(steps);
    float f = static_cast<float>(xd - static_cast<double>(i) * kStepWidth);
    // Masking the low 8 bits then wraps negative steps correctly: -40 becomes entry 216, which is
    // 256 - 40. Being unsigned, the value can also take the + 64 below without signed overflow.
    uint64_t bits = static_cast<uint64_t>(i);  // modulo on the two's-complement value
    // The correction is worked in double and rounded once: products of two floats are
    // exact there, so every build gives the same bits.
    double fd = f;
    // With a the angle of step i, the lines below use sin(a + f) = s0 + f c0 - f^2 s0 / 2 and
    // cos(a + f) = c0 - f s0 - f^2 c0 / 2. The first term left out is at most f^3 / 6, about
    // 2.5e-6 for a full step.
    double s0 = qt_sine_table[bits & 255];
    // The mask comes after the addition so the quarter turn wraps: entry 255 pairs with 63.
    double c0 = qt_sine_table[(bits + 64) & 255];
    *sine = static_cast<float>(s0 + fd * (c0 - fd * s0 / 2.0));
    *cosine = static_cast<float>(c0 - fd * (s0 + fd * c0 / 2.0));
}

int luaopen_qmath(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"fastSin", fastSinLua},
        {"fastCos", fastCosLua},
        {"fastSinCos", fastSinCosLua},
        {nullptr, nullptr},
    };
    // Room for the three named functions; the null entry only ends the list for luaL_setfuncs.
    // They share no state, hence 0 upvalues.
    lua_createtable(L, 0, 3);
    luaL_setfuncs(L, functions, 0);
    return 1;
}
