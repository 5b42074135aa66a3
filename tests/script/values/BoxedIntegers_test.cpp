// The boxed int64 / uint64 types: the Lua side (constructors, methods, operators, texts)
// and the native API, with LuaJIT's own FFI 64-bit integers as a second reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "script/values/BoxedIntegers.h"
#include "script/classes/ClassRuntime.h"
#include "support/LuaTestState.h"

namespace {

using zvtest::LuaTestState;

// Checks 64-bit integers that Lua scripts hold as userdata, from the script side and from C++.
// Tables of Lua expressions are evaluated in a state opened with the class runtime, and the text
// of the result or of the error is compared with the expected one. A longer Lua script runs the
// same operations on LuaJIT's FFI integers and reports differences. The native push, check and
// conversion functions are then called on the same kind of state, partly inside small bindings.
class BoxedIntegersTest : public ::testing::Test {
protected:
    // The error text of a failing expression, without the position in front.
    std::string errorOf(const std::string& expression) {
        // Lua has no bare expression statements, so the expression is assigned to a throwaway
        // local to make it run.
        return zvtest::withoutPosition(lua.errorOf("local _ = " + expression));
    }

    LuaTestState lua{LuaTestState::Open::ClassRuntime};
    // Declared after `lua`, because members are initialised in declaration order and this one is
    // read from it.
    lua_State* L = lua.L();
};

struct Case {
    const char* expression;
    // The result as text, several results joined by commas, or the error message without its
    // position.
    const char* expected;
};

TEST_F(BoxedIntegersTest, Registration) {
    // Each class table is its own `__index` and the metatable of its instances, so methods and
    // operators are looked up in one place. Two numbers are a low and a high half: tolua.uint64(7,
    // 1) is 1 * 4294967296 + 7 = 4294967303.
    const Case cases[] = {
        {"int64['.name'], uint64['.name']", "int64,uint64"},
        {"rawequal(int64.__index, int64), rawequal(uint64.__index, uint64)", "true,true"},
        {"rawequal(require('int64'), int64), rawequal(require('uint64'), uint64)", "true,true"},
        {"rawequal(tolua.int64, int64.new), rawequal(tolua.uint64, uint64.new)", "true,true"},
        {"rawequal(getmetatable(int64.new(1)), int64), rawequal(getmetatable(uint64.new(1)), uint64)", "true,true"},
        {"tolua.typename(int64.new(1)), tolua.typename(uint64.new(1))", "int64,uint64"},
        {"type(int64.equals), type(int64.tonum2), type(int64.tostring), type(uint64.__pow)",
         "function,function,function,function"},
        {"tostring(tolua.int64('42')), tostring(tolua.uint64(7, 1))", "42,4294967303"},
    };
    for (const Case& c : cases) EXPECT_EQ(lua.eval(c.expression), c.expected) << c.expression;
}

TEST_F(BoxedIntegersTest, ParsingTexts) {
    // Whitespace around the digits, a sign and a 0x prefix are accepted. Hexadecimal text is taken
    // as a 64-bit pattern, so sixteen F digits give -1 in int64 and 18446744073709551615 in
    // uint64.
    const Case cases[] = {
        {"int64.new('9223372036854775807')", "9223372036854775807"},
        {"int64.new('-9223372036854775808')", "-9223372036854775808"},
        {"int64.new('  12  ')", "12"},
        {"int64.new('\\t+12\\n')", "12"},
        {"int64.new('-0')", "0"},
        {"int64.new('0x1F')", "31"},
        {"int64.new(' 0X1f ')", "31"},
        {"int64.new('0xFFFFFFFFFFFFFFFF')", "-1"},  // above the signed range: wraps
        {"uint64.new('0xFFFFFFFFFFFFFFFF')", "18446744073709551615"},
        {"uint64.new('18446744073709551615')", "18446744073709551615"},
        {"uint64.new('-1')", "18446744073709551615"},  // strtoull's own reading
        {"int64.new('007')", "7"},
    };
    for (const Case& c : cases) EXPECT_EQ(lua.eval(c.expression), c.expected) << c.expression;
}

TEST_F(BoxedIntegersTest, TextsThatDoNotParseOrDoNotFit) {
    // These are well-formed integers, so the error is about size. Decimal text is held to the
    // range of the type, hexadecimal text to 64 bits: 0x10000000000000000 needs a 65th bit.
    const Case cases[] = {
        {"int64.new('9223372036854775808')", "integral is too large: 9223372036854775808"},
        {"int64.new('-9223372036854775809')", "integral is too large: -9223372036854775809"},
        {"uint64.new('18446744073709551616')", "integral is too large: 18446744073709551616"},
        {"int64.new('0x10000000000000000')", "integral is too large: 0x10000000000000000"},
        {"int64.new(5) + '99999999999999999999'", "integral is too large: 99999999999999999999"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.expression), c.expected) << c.expression;
    // Malformed text gets the type error instead. '12\0' reaches Lua as three bytes ending in a
    // zero, so a parser that stopped at the zero would take it for 12.
    for (const char* text : {"'12a'", "''", "'  '", "'-'", "'12 3'", "'1x5'", "'0x'", "'12\\0'", "'1.5'"}) {
        std::string message = errorOf(std::string("int64.new(") + text + ")");
        EXPECT_NE(message.find("long expected, got string"), std::string::npos) << text << ": " << message;
        message = errorOf(std::string("uint64.new(") + text + ")");
        EXPECT_NE(message.find("ulong expected, got string"), std::string::npos) << text << ": " << message;
    }
}

TEST_F(BoxedIntegersTest, ConstructingFromHalves) {
    // The value is high * 2^32 + low. With 4294967295 and 2147483647 that is 2^63 - 1, the largest
    // int64; with both halves at 4294967295 all 64 bits are set, which reads as -1 or as 2^64 - 1.
    // A table, a boolean or no argument at all gives 0.
    const Case values[] = {
        {"int64.new(5)", "5"},
        {"int64.new(1.9)", "1"},  // whole numbers, taken toward zero
        {"int64.new(1, 1)", "4294967297"},
        {"int64.new(4294967295, 2147483647)", "9223372036854775807"},
        {"int64.new(4294967295, 4294967295)", "-1"},
        {"uint64.new(4294967295, 4294967295)", "18446744073709551615"},
        {"int64.new(7, nil)", "7"},
        {"int64.new()", "0"},
        {"int64.new({})", "0"},
        {"uint64.new(true)", "0"},
    };
    for (const Case& c : values) EXPECT_EQ(lua.eval(c.expression), c.expected) << c.expression;
    // Each half has to lie in 0 to 4294967295, for int64 too. The number -1 is therefore refused,
    // and a negative value is built from text such as '-1' or from two halves.
    const Case errors[] = {
        {"int64.new(4294967296)", "#1 out of range: 4294967296"},
        {"int64.new(0, 4294967296)", "#2 out of range: 4294967296"},
        {"int64.new(-1)", "#1 out of range: -1"},
        {"uint64.new(-1)", "#1 out of range: -1"},
        {"uint64.new(0, -3)", "#2 out of range: -3"},
        {"uint64.new(2^63, 0)", "#1 out of range: 9223372036854775808"},
        {"uint64.new(2^64)", "#1 out of range: 1.844674407371e+19"},
        {"int64.new(2^64)", "#1 out of range: 1.844674407371e+19"},
        {"int64.new(1/0)", "#1 out of range: inf"},
    };
    for (const Case& c : errors) EXPECT_EQ(errorOf(c.expression), c.expected) << c.expression;
    // The text printed for NaN differs between C libraries, so only the part before it is
    // compared.
    EXPECT_EQ(errorOf("int64.new(0/0)").rfind("#1 out of range: ", 0), 0u);
}

TEST_F(BoxedIntegersTest, MethodsAndTexts) {
    // tonum2 gives the low and the high 32 bits, both unsigned. For 0x123456789 the high half is 1
    // and the low half 0x23456789, or 591751049. `equals` converts its argument, so 5 and '5'
    // match, while Lua's `==` between a userdata and a number is false without calling a
    // metamethod.
    const Case cases[] = {
        {"int64.new(1, 1):tonum2()", "1,1"},
        {"int64.new('-1'):tonum2()", "4294967295,4294967295"},
        {"uint64.new('0x123456789'):tonum2()", "591751049,1"},
        {"int64.tonum2('8')", "8,0"},
        {"int64.tonum2(7)", "7,0"},
        {"int64.new('-42'):tostring(), uint64.new('42'):tostring()", "-42,42"},
        {"int64.tostring(-3), uint64.tostring('0x10')", "-3,16"},
        {"tostring(int64.new('-9223372036854775808'))", "-9223372036854775808"},
        {"int64.new(5):equals(5), int64.new(5):equals('5'), int64.new(5):equals(int64.new(5))", "true,true,true"},
        {"int64.new(5):equals(6), uint64.new(0):equals(-0)", "false,true"},
        {"int64.new(5) == 5, int64.new(5) == int64.new(5), int64.new(5) == int64.new(6)", "false,true,false"},
        {"int64.new(1) == uint64.new(1)", "false"},
    };
    for (const Case& c : cases) EXPECT_EQ(lua.eval(c.expression), c.expected) << c.expression;
    EXPECT_NE(errorOf("int64.tonum2({})").find("long expected, got table"), std::string::npos);
    EXPECT_NE(errorOf("uint64.tostring(int64.new(1))").find("ulong expected, got userdata"), std::string::npos);
    // Direct calls of __eq with foreign values compare false instead of reading them.
    EXPECT_EQ(lua.eval("int64.__eq(int64.new(1), {}), int64.__eq(newproxy(), int64.new(1))"), "false,false");
}

TEST_F(BoxedIntegersTest, Arithmetic) {
    // Results wrap modulo 2^64: 2^31 * 2^32 is 2^63, which int64 shows as its lowest value.
    // Division cuts toward zero and the remainder takes the sign of the dividend, so -7 / 2 is -3
    // and -7 % 2 is -1, where plain Lua numbers give -3.5 and 1. The lowest int64 has no positive
    // counterpart, so divided by -1 it stays itself, with remainder 0.
    const Case cases[] = {
        {"uint64.new(0) - 1", "18446744073709551615"},
        {"int64.new('9223372036854775807') + 1", "-9223372036854775808"},
        {"int64.new(3) + 4, 4 + int64.new(3), '10' + int64.new(1)", "7,7,11"},
        {"int64.new(2^31) * 2^32", "-9223372036854775808"},
        {"int64.new('-7') / 2, int64.new(7) / -2", "-3,-3"},
        {"int64.new(7) / 0, uint64.new(7) / 0", "0,0"},
        {"int64.new('-9223372036854775808') / -1", "-9223372036854775808"},
        {"uint64.new('0xFFFFFFFFFFFFFFFF') / 2", "9223372036854775807"},
        {"int64.new('-7') % 2, int64.new(7) % -2", "-1,1"},
        {"int64.new('-9223372036854775808') % -1", "0"},
        {"uint64.new('0xFFFFFFFFFFFFFFFF') % 10", "5"},
        {"-int64.new(5), -uint64.new(1)", "-5,18446744073709551615"},
        {"-int64.new('-9223372036854775808')", "-9223372036854775808"},
        {"int64.new(2) ^ 0, int64.new(0) ^ 0, uint64.new(9) ^ 0", "1,1,1"},
        {"int64.new('-3') ^ 3, int64.new(2) ^ 62", "-27,4611686018427387904"},
        {"uint64.new(2) ^ 63", "9223372036854775808"},
        {"int64.new(5) < int64.new(6), int64.new('-1') < int64.new(1)", "true,true"},
        {"uint64.new('-1') < uint64.new(1), uint64.new(1) <= uint64.new(1)", "false,true"},
        {"int64.new(6) <= int64.new(5), int64.new(6) > int64.new(5)", "false,true"},
        // Operator results are always boxed values of the type that ran.
        {"tolua.typename(int64.new(1) + 1), tolua.typename(2 * uint64.new(1))", "int64,uint64"},
    };
    for (const Case& c : cases) EXPECT_EQ(lua.eval(c.expression), c.expected) << c.expression;
    // Unlike sums and products, powers do not wrap: int64 takes 2^62 but not 2^63, uint64 takes
    // 2^63 but not 2^64. A zero divisor is an error for the remainder, though division gives 0. A
    // negative number is no operand for uint64, so 1 can be subtracted but -1 cannot be added.
    const Case errors[] = {
        {"int64.new(7) % 0", "mod by zero"},
        {"uint64.new(7) % '0'", "mod by zero"},
        {"int64.new(2) ^ -1", "pow by nagtive number: -1"},
        {"int64.new(2) ^ int64.new('-9223372036854775808')", "pow by nagtive number: -9223372036854775808"},
        {"int64.new(2) ^ 63", "integral is too large: 9.2233720368548e+18"},
        {"uint64.new(2) ^ 64", "integral is too large: 1.844674407371e+19"},
        {"uint64.new(5) + (-1)", "integral is too large: -1"},
    };
    for (const Case& c : errors) EXPECT_EQ(errorOf(c.expression), c.expected) << c.expression;
    EXPECT_EQ(errorOf("int64.new(5) + 0/0").rfind("integral is too large: ", 0), 0u);
    // The two types do not mix: the left operand's operator runs and refuses the other box.
    EXPECT_NE(errorOf("int64.new(1) + uint64.new(1)").find("long expected, got userdata"), std::string::npos);
    EXPECT_NE(errorOf("int64.new(1) + {}").find("long expected, got table"), std::string::npos);
}

// Random values through both implementations: ours built from 32-bit halves with
// new(low, high), FFI's from the same halves. Division and remainder by zero are left out
// (FFI gives the most negative value there, ours 0 or "mod by zero").
TEST_F(BoxedIntegersTest, AgreesWithLuaJitFfiOnRandomValues) {
    // The seed is fixed, so a failing round repeats. Rounds 1 to 49 run through all pairs of the
    // seven edge values: round 9 takes (9 - 1) % 7 + 1 = 2 for a and floor(8 / 7) + 1 = 2 for b.
    // Later rounds take random halves, and when i divides by 3, b gets a high half of 0 or
    // 4294967295, which keeps it small in its signed reading. For uint64 the plain number k is
    // made non-negative, since a negative operand would be an error.
    const char* script = R"lua(
        local ffi = require("ffi")
        math.randomseed(20240611)
        local function text(c) return (tostring(c):gsub("U?LL$", "")) end
        local function half() return math.random(0, 4294967295) end
        local function edge(i)
            local edges = {{0, 0}, {1, 0}, {4294967295, 4294967295}, {0, 2147483648},
                           {4294967295, 2147483647}, {2, 0}, {4294967294, 4294967295}}
            return edges[i][1], edges[i][2]
        end
        local mismatches = {}
        local function expect(what, ours, theirs)
            if tostring(ours) ~= text(theirs) and #mismatches < 10 then
                mismatches[#mismatches + 1] = what .. ": " .. tostring(ours) .. " vs " .. text(theirs)
            end
        end
        local function compare(kind, box, ctype, n)
            for i = 1, n do
                local al, ah, bl, bh
                if i <= 49 then
                    al, ah = edge((i - 1) % 7 + 1)
                    bl, bh = edge(math.floor((i - 1) / 7) + 1)
                else
                    al, ah, bl, bh = half(), half(), half(), half()
                    -- Small magnitudes too, where divisions do more than give 0 or 1.
                    if i % 3 == 0 then bh = i % 2 == 0 and 0 or 4294967295 end
                end
                local a, b = box.new(al, ah), box.new(bl, bh)
                local fa = ffi.cast(ctype, ffi.new("uint64_t", ah) * 4294967296ULL + al)
                local fb = ffi.cast(ctype, ffi.new("uint64_t", bh) * 4294967296ULL + bl)
                local k = math.random(-2147483648, 2147483647)
                if kind == "uint64" then k = math.abs(k) end
                local tag = kind .. " " .. tostring(a) .. ", " .. tostring(b)
                expect(tag .. " text", a, fa)
                expect(tag .. " +", a + b, fa + fb)
                expect(tag .. " -", a - b, fa - fb)
                expect(tag .. " *", a * b, fa * fb)
                expect(tag .. " unm", -a, -fa)
                expect(tag .. " + k", a + k, fa + k)
                expect(tag .. " k - ", k - b, k - fb)
                if fb ~= 0 then
                    expect(tag .. " /", a / b, fa / fb)
                    expect(tag .. " %", a % b, fa % fb)
                end
                if k ~= 0 then
                    expect(tag .. " / k", a / k, fa / k)
                    expect(tag .. " % k", a % k, fa % k)
                end
                expect(tag .. " ==", a == b, fa == fb)
                expect(tag .. " <", a < b, fa < fb)
                expect(tag .. " <=", a <= b, fa <= fb)
                expect(tag .. " equals", a:equals(b), fa == fb)
                local lo, hi = a:tonum2()
                expect(tag .. " tonum2", lo .. "," .. hi, tostring(al) .. "," .. tostring(ah))
                -- Powers whose results a double holds exactly.
                local base = math.random(-40, 40)
                if kind == "uint64" then base = math.abs(base) end
                local exponent = math.random(0, 9)
                expect(tag .. " ^", box.new(tostring(base)) ^ exponent, ffi.new(ctype, base) ^ exponent)
            end
        end
        compare("int64", int64, "int64_t", 3000)
        compare("uint64", uint64, "uint64_t", 3000)
        return #mismatches, table.concat(mismatches, "\n")
    )lua";
    ASSERT_EQ(luaL_loadstring(L, script), 0) << lua_tostring(L, -1);
    // The powers stay at or below 40^9 in magnitude, about 2.6 * 10^14 and well under 2^53, up to
    // which a double holds each integer exactly.
    ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0) << lua_tostring(L, -1);
    // Index -2 is the count and -1 the joined texts; the list stops growing at ten, so the count
    // does too.
    EXPECT_EQ(lua_tointeger(L, -2), 0) << lua_tostring(L, -1);
}

// ---- native API -------------------------------------------------------------------------

int checkInt64Binding(lua_State* L) {
    // The check comes first and raises a Lua error for a bad argument, so the push runs only on a
    // valid value.
    tolua_pushint64(L, tolua_checkint64(L, 1));
    return 1;
}

int checkUInt64Binding(lua_State* L) {
    tolua_pushuint64(L, tolua_checkuint64(L, 1));
    return 1;
}

TEST_F(BoxedIntegersTest, NativePushAndConversions) {
    tolua_pushint64(L, std::numeric_limits<int64_t>::min());
    tolua_pushuint64(L, std::numeric_limits<uint64_t>::max());
    // lua_setfield pops the top, so the value pushed last is named first.
    lua_setfield(L, LUA_GLOBALSINDEX, "u");
    lua_setfield(L, LUA_GLOBALSINDEX, "i");
    EXPECT_EQ(lua.eval("tostring(i), tostring(u), tolua.typename(i), tolua.typename(u)"),
              "-9223372036854775808,18446744073709551615,int64,uint64");

    // The `is` functions answer true for the type's own box, for numbers and for integer text,
    // whether or not the value fits: '99999999999999999999' is accepted and still converts to 0.
    // Values of a wrong kind convert to 0 as well, so a 0 alone does not show that a conversion
    // worked.
    struct Conversion {
        const char* value;
        bool isInt64;
        int64_t toInt64;
        bool isUInt64;
        uint64_t toUInt64;
    } conversions[] = {
        {"int64.new('-5')", true, -5, false, 0},
        {"uint64.new('0xFFFFFFFFFFFFFFFF')", false, 0, true, UINT64_MAX},
        {"3.9", true, 3, true, 3},
        {"-3.9", true, -3, true, 0},  // a number, but outside uint64's range
        {"'0x10'", true, 16, true, 16},
        {"' 42 '", true, 42, true, 42},
        {"'12a'", false, 0, false, 0},
        {"'99999999999999999999'", true, 0, true, 0},  // an integer, but out of range
        {"0/0", true, 0, true, 0},
        {"1e300", true, 0, true, 0},
        {"{}", false, 0, false, 0},
        {"nil", false, 0, false, 0},
        {"newproxy()", false, 0, false, 0},
    };
    for (const Conversion& c : conversions) {
        ASSERT_TRUE(lua.run(std::string("v = ") + c.value));
        lua_getfield(L, LUA_GLOBALSINDEX, "v");
        int type = lua_type(L, -1);
        EXPECT_EQ(tolua_isint64(L, -1), c.isInt64) << c.value;
        EXPECT_EQ(tolua_toint64(L, -1), c.toInt64) << c.value;
        EXPECT_EQ(tolua_isuint64(L, -1), c.isUInt64) << c.value;
        EXPECT_EQ(tolua_touint64(L, -1), c.toUInt64) << c.value;
        // The conversions never change the value on the stack (no number turned to text).
        EXPECT_EQ(lua_type(L, -1), type) << c.value;
        lua_pop(L, 1);
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(BoxedIntegersTest, NativeChecksRaiseInsideBindings) {
    lua_register(L, "checkInt64", checkInt64Binding);
    lua_register(L, "checkUInt64", checkUInt64Binding);
    EXPECT_EQ(lua.eval("tostring(checkInt64('-7')), tostring(checkUInt64(int64.new(1) and 9))"), "-7,9");
    EXPECT_EQ(lua.eval("tostring(checkInt64(int64.new('0x7FFFFFFFFFFFFFFF')))"), "9223372036854775807");
    // 0x1p63 is 2^63, one more than the largest int64, and is refused rather than wrapped. The
    // number -1 is refused for uint64 too, although uint64.new reads the text '-1' as
    // 18446744073709551615.
    const Case errors[] = {
        {"checkInt64(1e300)", "integral is too large: 1e+300"},
        {"checkInt64(0x1p63)", "integral is too large: 9.2233720368548e+18"},
        {"checkUInt64(-1)", "integral is too large: -1"},
        {"checkUInt64('18446744073709551616')", "integral is too large: 18446744073709551616"},
    };
    for (const Case& c : errors) EXPECT_EQ(errorOf(c.expression), c.expected) << c.expression;
    // A wrong type is reported as an argument error, with the position and the function's name as
    // the script called it.
    EXPECT_EQ(errorOf("checkInt64({})"), "bad argument #1 to 'checkInt64' (long expected, got table)");
    EXPECT_EQ(errorOf("checkUInt64(int64.new(1))"), "bad argument #1 to 'checkUInt64' (ulong expected, got userdata)");
    EXPECT_EQ(errorOf("checkInt64('x')"), "bad argument #1 to 'checkInt64' (long expected, got string)");
}

TEST_F(BoxedIntegersTest, FlagsPushPlainNumbers) {
    // The flags belong to no Lua state, so the destructor clears them on every way out of the
    // test; left set, they would change what later tests get from the push functions.
    struct FlagReset {
        ~FlagReset() {
            tolua_setflag(kToluaFlagInt64AsNumber, false);
            tolua_setflag(kToluaFlagUInt64AsNumber, false);
        }
    } reset;
    EXPECT_FALSE(tolua_getflag(kToluaFlagInt64AsNumber));
    EXPECT_FALSE(tolua_getflag(kToluaFlagUInt64AsNumber));

    // One flag at a time: the signed push now gives a number while the unsigned one still gives a
    // box.
    tolua_setflag(kToluaFlagInt64AsNumber, true);
    tolua_pushint64(L, -12);
    tolua_pushuint64(L, 12);
    EXPECT_EQ(lua_type(L, 1), LUA_TNUMBER);
    EXPECT_EQ(lua_tonumber(L, 1), -12);
    EXPECT_EQ(lua_type(L, 2), LUA_TUSERDATA);
    lua_settop(L, 0);

    tolua_setflag(kToluaFlagInt64AsNumber, false);
    tolua_setflag(kToluaFlagUInt64AsNumber, true);
    tolua_pushint64(L, -12);
    tolua_pushuint64(L, UINT64_MAX);  // through its signed reading
    EXPECT_EQ(lua_type(L, 1), LUA_TUSERDATA);
    EXPECT_EQ(lua_type(L, 2), LUA_TNUMBER);
    // All 64 bits set reads as -1 when signed, so the number is -1, not about 1.8e19.
    EXPECT_EQ(lua_tonumber(L, 2), -1);
    lua_settop(L, 0);
    // What scripts build themselves stays boxed.
    EXPECT_EQ(lua.eval("type(uint64.new(1)), type(uint64.new(1) + 1)"), "userdata,userdata");
}

}  // namespace
