// The native `Mathf` table.
#include <gtest/gtest.h>

#include <string>

#include "support/LuaTestState.h"

namespace {

using zvtest::LuaTestState;

// Calls the functions of `Mathf` from Lua and checks the returned text, or the number read from it
// within a tolerance. Each test has its own state, opened with the class runtime.
class MathfTest : public ::testing::Test {
protected:
    // std::stod throws when the result does not start with a number, and that fails the test.
    double number(const std::string& expression) { return std::stod(lua.eval(expression)); }
    LuaTestState lua{LuaTestState::Open::ClassRuntime};
};

TEST_F(MathfTest, PowersOfTwo) {
    // A power of two maps to itself. For ClosestPowerOfTwo, 6 lies halfway between 4 and 8 and
    // goes up, while 5 goes down to 4.
    struct Case {
        const char* call;
        const char* expected;
    } cases[] = {
        {"NextPowerOfTwo(0)", "0"},         {"NextPowerOfTwo(1)", "1"},
        {"NextPowerOfTwo(5)", "8"},         {"NextPowerOfTwo(1024)", "1024"},
        {"NextPowerOfTwo(1025)", "2048"},   {"NextPowerOfTwo(2^32)", "4294967296"},
        {"ClosestPowerOfTwo(6)", "8"},      {"ClosestPowerOfTwo(5)", "4"},
        {"ClosestPowerOfTwo(7)", "8"},      {"ClosestPowerOfTwo(1)", "1"},
        {"IsPowerOfTwo(0)", "true"},        {"IsPowerOfTwo(64)", "true"},
        {"IsPowerOfTwo(65)", "false"},      {"IsPowerOfTwo(-4)", "false"},
    };
    for (const Case& k : cases) EXPECT_EQ(lua.eval(std::string("Mathf.") + k.call), k.expected) << k.call;
    // The shifts stop at 16, so results are exact only up to 2^32.
    EXPECT_NE(lua.eval("Mathf.NextPowerOfTwo(2^40 + 1)"), lua.eval("2^41"));
}

TEST_F(MathfTest, BadArguments) {
    for (const char* call : {"NextPowerOfTwo('x')", "NextPowerOfTwo(0/0)", "NextPowerOfTwo(1e300)",
                             "IsPowerOfTwo()", "Normalize(1, 2)"}) {
        EXPECT_NE(lua.errorOf(std::string("Mathf.") + call).find("bad argument #"), std::string::npos) << call;
    }
}

TEST_F(MathfTest, ColourSpaces) {
    EXPECT_NEAR(number("Mathf.GammaToLinearSpace(0.5)"), 0.2140412, 1e-6);
    EXPECT_NEAR(number("Mathf.GammaToLinearSpace(0.04)"), 0.04 / 12.92, 1e-9);
    // For 2, above the usual range, only the power remains: 2 ^ 2.4 = 5.278031643.
    EXPECT_NEAR(number("Mathf.GammaToLinearSpace(2)"), 5.278031643, 1e-6);
    // The 0.41666 exponent, not 1/2.4 (which would give 0.7353570).
    EXPECT_NEAR(number("Mathf.LinearToGammaSpace(0.5)"), 0.7353606, 1e-6);
    EXPECT_EQ(lua.eval("Mathf.LinearToGammaSpace(-1), Mathf.LinearToGammaSpace(0)"), "0,0");
    // Near zero the curve is a straight line, so the value is only multiplied by 12.92.
    EXPECT_NEAR(number("Mathf.LinearToGammaSpace(0.003)"), 0.003 * 12.92, 1e-7);
    EXPECT_NEAR(number("Mathf.LinearToGammaSpace(4)"), 1.7817810, 1e-6);
}

TEST_F(MathfTest, Normalize) {
    // A length of 0.000001 counts as zero, so the zero vector comes back instead of a unit vector.
    EXPECT_EQ(lua.eval("Mathf.Normalize(0, 0, 0.000001)"), "0,0,0");
    EXPECT_EQ(lua.eval("Mathf.Normalize(0, 1, 0)"), "0,1,0");
    // The length of (3, 0, 4) is 5, giving 3 / 5 and 4 / 5.
    std::string r = lua.eval("string.format('%.6f %.6f %.6f', Mathf.Normalize(3, 0, 4))");
    EXPECT_EQ(r, "0.600000 0.000000 0.800000");
}

}  // namespace
