// The qmath table and fastSinCos, to the last float bit, against the method computed here
// from its definition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "script/libs/NativeLibs.h"
#include "script/libs/QMath.h"
#include "support/LuaTestState.h"

namespace {

using zvtest::LuaTestState;

uint32_t bitsOf(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float referenceEntry(int i) {
    if (i == 128) return 0.0f;  // sin(pi) is not quite 0 in double; the table has the exact 0
    return static_cast<float>(std::sin(i * 2.0 * M_PI / 256.0));
}

// The method as defined, with double intermediates and single-precision results.
void referenceSinCos(float x, float* s, float* c) {
    long long i = static_cast<long long>(x * 40.74366543152521);  // steps per radian
    float f = static_cast<float>(x - i * 0.02454369260617026);    // step width
    double s0 = referenceEntry(static_cast<int>(i & 255));
    double c0 = referenceEntry(static_cast<int>((i + 64) & 255));
    double fd = f;
    *s = static_cast<float>(s0 + fd * (c0 - fd * s0 / 2));
    *c = static_cast<float>(c0 - fd * (s0 + fd * c0 / 2));
}

TEST(QMath, SineTableEntries) {
    for (int i = 0; i < 256; ++i) EXPECT_EQ(bitsOf(qt_sine_table[i]), bitsOf(referenceEntry(i))) << i;
    EXPECT_EQ(qt_sine_table[64], 1.0f);
    EXPECT_EQ(qt_sine_table[192], -1.0f);
    EXPECT_EQ(bitsOf(qt_sine_table[0]), 0u);
    EXPECT_EQ(bitsOf(qt_sine_table[128]), 0u);
}

TEST(QMath, FastSinCosMatchesTheMethodBitForBit) {
    const float inputs[] = {0.0f, 1.0f, -1.0f, 3.0f, 100.0f, -100.0f, 0.0245436926f, -0.0245436926f,
                            6.2831853f, 1e-7f, -3.14159265f, 1234.5678f, -98765.4f, 4.0e6f, 1.0e9f};
    for (float x : inputs) {
        float s, c, rs, rc;
        fastSinCos(&s, &c, x);
        referenceSinCos(x, &rs, &rc);
        EXPECT_EQ(bitsOf(s), bitsOf(rs)) << x;
        EXPECT_EQ(bitsOf(c), bitsOf(rc)) << x;
    }
    // A sweep over several turns, both signs.
    for (int k = -4000; k <= 4000; ++k) {
        float x = static_cast<float>(k) * 0.0123f;
        float s, c, rs, rc;
        fastSinCos(&s, &c, x);
        referenceSinCos(x, &rs, &rc);
        ASSERT_EQ(bitsOf(s), bitsOf(rs)) << x;
        ASSERT_EQ(bitsOf(c), bitsOf(rc)) << x;
        ASSERT_NEAR(s, std::sin(x), 3e-6) << x;
    }
}

TEST(QMath, InputsPastTheIndexRangeAreDefined) {
    float s, c;
    for (float x : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()}) {
        fastSinCos(&s, &c, x);
        EXPECT_TRUE(std::isnan(s) && std::isnan(c)) << x;
    }
    // Beyond 2^63 steps the angle is reduced modulo 2 pi first; results stay bounded.
    for (float x : {3e17f, -3e17f, 1e30f, std::numeric_limits<float>::max()}) {
        fastSinCos(&s, &c, x);
        EXPECT_TRUE(std::fabs(s) <= 1.001f && std::fabs(c) <= 1.001f) << x;
    }
}

class QMathLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(luaopen_qmath(lua.L()), 1);
        lua_setglobal(lua.L(), "qmath");
    }
    // The numbers an expression returns, as floats.
    float number(const std::string& expression, int which = 1) {
        lua_State* L = lua.L();
        std::string chunk = "return " + expression;
        EXPECT_EQ(luaL_loadstring(L, chunk.c_str()), 0);
        lua_call(L, 0, 2);
        float out = static_cast<float>(lua_tonumber(L, -3 + which));
        lua_pop(L, 2);
        return out;
    }
    LuaTestState lua;
};

TEST_F(QMathLuaTest, ValuesOfTheLuaFunctions) {
    EXPECT_EQ(lua.eval("type(qmath.fastSin), type(qmath.fastCos), type(qmath.fastSinCos)"),
              "function,function,function");
    EXPECT_EQ(lua.eval("qmath.fastSinCos(0)"), "0,1");
    struct Case {
        const char* argument;
        float x;  // the argument rounded to single precision, as the functions do
    } cases[] = {{"1.0", 1.0f}, {"3", 3.0f}, {"100", 100.0f}, {"-0.0245436926", -0.0245436926f}, {"0.1", 0.1f},
                 {"2 * math.pi", static_cast<float>(2 * M_PI)}};
    for (const Case& k : cases) {
        float rs, rc;
        referenceSinCos(k.x, &rs, &rc);
        std::string a = k.argument;
        EXPECT_EQ(bitsOf(number("qmath.fastSin(" + a + ")")), bitsOf(rs)) << a;
        EXPECT_EQ(bitsOf(number("qmath.fastCos(" + a + ")")), bitsOf(rc)) << a;
        EXPECT_EQ(bitsOf(number("qmath.fastSinCos(" + a + ")", 1)), bitsOf(rs)) << a;
        EXPECT_EQ(bitsOf(number("qmath.fastSinCos(" + a + ")", 2)), bitsOf(rc)) << a;
    }
    // Values worked out by hand from the definition.
    EXPECT_EQ(number("qmath.fastSin(1.0)"), 0.8414715528488159f);
    EXPECT_EQ(number("qmath.fastCos(1.0)"), 0.540301501750946f);
    EXPECT_EQ(number("qmath.fastSin(3)"), 0.14111997187137604f);
    EXPECT_EQ(number("qmath.fastSin(100)"), -0.5063655376434326f);
    EXPECT_EQ(number("qmath.fastCos(100)"), 0.8623189330101013f);
    EXPECT_EQ(number("qmath.fastSin(-0.0245436926)"), -number("qmath.fastSin(0.0245436926)"));
    EXPECT_NEAR(number("qmath.fastCos(2 * math.pi)"), 1.0f, 1e-6f);
}

TEST_F(QMathLuaTest, NonNumbersCountAsZero) {
    for (const char* argument : {"", "nil", "{}", "'x'", "true"}) {
        std::string a = argument;
        EXPECT_EQ(lua.eval("qmath.fastSin(" + a + ")"), "0") << a;
        EXPECT_EQ(lua.eval("qmath.fastCos(" + a + ")"), "1") << a;
        EXPECT_EQ(lua.eval("qmath.fastSinCos(" + a + ")"), "0,1") << a;
    }
    // Past the float range the argument is an infinity, which has no sine.
    EXPECT_EQ(lua.eval("qmath.fastSin(1e300) ~= qmath.fastSin(1e300)"), "true");
}

}  // namespace
