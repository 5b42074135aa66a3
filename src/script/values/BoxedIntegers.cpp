// The boxed int64 and uint64 types. One template holds both: they differ only in the C
// type, the parse function, the text format, the slot and the names.
//
// Every conversion from a double is range-checked first: a NaN, negative (for uint64) or
// too large number becomes the type's range error instead of an undefined conversion, and
// all arithmetic runs on uint64_t so that wrap-around is defined for int64 too.
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/android/AndroidLog.h"
#include "script/values/BoxedIntegers.h"
#include "script/classes/ClassRuntime.h"
#include "script/classes/RegistrySlots.h"

namespace {

// Powers of two are exact as doubles, while the largest int64 and uint64 values would round up to
// them. The range tests therefore use "less than" against these limits.
constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;
// Below 2^53 and so exact, which lets checkPart include it with "at most".
constexpr double kMaxPart = 4294967295.0;

// Declared without a body, so using the templates with a type other than the two below fails to
// compile.
template <typename T>
struct Traits;

template <>
struct Traits<int64_t> {
    static constexpr int kSlot = tolua_slot::kInt64Meta;
    static constexpr int32_t kFlag = kToluaFlagInt64AsNumber;
    static constexpr const char* kName = "int64";
    static constexpr const char* kTypeName = "long";
    static int64_t parseDecimal(const char* s, char** end) { return std::strtoll(s, end, 10); }
    static void format(char* out, size_t size, int64_t v) { std::snprintf(out, size, "%" PRId64, v); }
    // The whole number n, when the type holds it.
    static bool fromNumber(double n, int64_t* out) {
        double t = std::trunc(n);
        // Written as a negated "in range" test because a NaN fails both comparisons and is refused
        // too. The lower limit is included, since -2^63 is itself an int64.
        if (!(t >= -kTwoTo63 && t < kTwoTo63)) return false;
        *out = static_cast<int64_t>(t);
        return true;
    }
    static bool less(int64_t a, int64_t b) { return a < b; }
};

template <>
struct Traits<uint64_t> {
    static constexpr int kSlot = tolua_slot::kUInt64Meta;
    static constexpr int32_t kFlag = kToluaFlagUInt64AsNumber;
    static constexpr const char* kName = "uint64";
    static constexpr const char* kTypeName = "ulong";
    // strtoull takes a minus sign and negates in unsigned arithmetic, so the text "-1" reads as
    // 18446744073709551615 without a range error.
    static uint64_t parseDecimal(const char* s, char** end) { return std::strtoull(s, end, 10); }
    static void format(char* out, size_t size, uint64_t v) { std::snprintf(out, size, "%" PRIu64, v); }
    static bool fromNumber(double n, uint64_t* out) {
        double t = std::trunc(n);
        // Truncation comes first, so -0.5 becomes a zero and passes, while -1 is refused.
        if (!(t >= 0.0 && t < kTwoTo64)) return false;
        *out = static_cast<uint64_t>(t);
        return true;
    }
    static bool less(uint64_t a, uint64_t b) { return a < b; }
};

// The two failures stay apart because checkValue raises a different error for each, and isValue
// counts OutOfRange as an integer.
enum class Parse { Ok, NotAnInteger, OutOfRange };

// Decimal with leading white space; when an 'x' follows the digits the whole text is read
// again as hexadecimal ("0x1F"); only white space may follow the number. The length is
// Lua's, so an embedded NUL ends the number and leaves text that is not white space.
template <typename T>
Parse parseText(const char* text, size_t length, T* out) {
    char* end = nullptr;
    // strtoll and strtoull set errno only on failure, so an old ERANGE left here would be taken
    // for this text's.
    errno = 0;
    T value = Traits<T>::parseDecimal(text, &end);
    if (end == text) return Parse::NotAnInteger;
    bool tooLarge = errno == ERANGE;
    // For "0x1F" the decimal read takes "0" and stops at the x; the second read starts over from
    // text and gives 31. For "12x3" the second read also stops at the x, so the test for trailing
    // text refuses it.
    if (*end == 'x' || *end == 'X') {
        errno = 0;
        // Hexadecimal texts above the signed range wrap to negative int64 values.
        value = static_cast<T>(std::strtoull(text, &end, 16));
        // Replaces the decimal verdict, which said nothing about the hexadecimal number.
        tooLarge = errno == ERANGE;
    }
    const char* last = text + length;
    while (end < last && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (end != last) return Parse::NotAnInteger;
    // Tested after the trailing text, so a too long run of digits followed by letters is
    // NotAnInteger, not OutOfRange. The output is written only on Ok, and callers rely on their
    // initial 0 otherwise.
    if (tooLarge) return Parse::OutOfRange;
    *out = value;
    return Parse::Ok;
}

// Pushes nil while the slot is still empty, which pushBox tests for and readBox treats as no
// match.
template <typename T>
void pushMetatable(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, Traits<T>::kSlot);
}

// The boxed value at index when it is a userdata of the type, else false.
template <typename T>
bool readBox(lua_State* L, int index, T* out) {
    // lua_getmetatable pushes nothing when there is no metatable, so this early return leaves the
    // stack level.
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
    pushMetatable<T>(L);
    bool same = lua_rawequal(L, -1, -2) != 0;
    // Both metatables come off before index is used again, so a relative index names the box once
    // more.
    lua_pop(L, 2);
    // Comparing the metatable itself keeps the two types apart: an int64 box is not read as a
    // uint64. The length test keeps the copy below inside the block.
    if (!same || lua_objlen(L, index) < sizeof(T)) return false;
    std::memcpy(out, lua_touserdata(L, index), sizeof(T));
    return true;
}

// Leaves exactly one value in every case. Without the metatable the box is still pushed, but
// readBox will not recognise it.
template <typename T>
void pushBox(lua_State* L, T value) {
    std::memcpy(lua_newuserdata(L, sizeof(T)), &value, sizeof(T));
    pushMetatable<T>(L);
    if (lua_istable(L, -1)) {
        lua_setmetatable(L, -2);
    } else {
        lua_pop(L, 1);
        android::logPrint(android::LOG_ERROR, classrt::kLogTag, "%s pushed before its metatable was opened",
                          Traits<T>::kName);
    }
}

[[noreturn]] void raiseTooLarge(lua_State* L, const char* text) {
    luaL_error(L, "integral is too large: %s", text);
    std::abort();  // not reached: luaL_error does not return
}

// The number at index as Lua prints it.
[[noreturn]] void raiseNumberTooLarge(lua_State* L, int index) {
    // lua_tostring turns a number into a string in its own stack slot, so it works on a copy and
    // the argument stays a number.
    lua_pushvalue(L, index);
    raiseTooLarge(L, lua_tostring(L, -1));
}

// Returns a value only when the conversion succeeds; each failure raises a Lua error. A number
// loses its fraction, so 3.9 gives 3, and 1e19 is a range error for int64 but fits uint64.
template <typename T>
T checkValue(lua_State* L, int index) {
    // luaL_typerror prints this index as the argument number, so a relative one is made absolute
    // first.
    index = classrt::absIndex(L, index);
    T value = 0;
    switch (lua_type(L, index)) {
    case LUA_TUSERDATA:
        if (readBox(L, index, &value)) return value;
        break;
    case LUA_TNUMBER:
        if (Traits<T>::fromNumber(lua_tonumber(L, index), &value)) return value;
        raiseNumberTooLarge(L, index);
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        Parse parse = parseText(text, length, &value);
        if (parse == Parse::Ok) return value;
        if (parse == Parse::OutOfRange) raiseTooLarge(L, text);
        break;
    }
    default:
        break;
    }
    luaL_typerror(L, index, Traits<T>::kTypeName);
    // Only there to satisfy the signature, since luaL_typerror does not return.
    return 0;
}

// Reads values the same way as checkValue but gives 0 where that one raises, so the result alone
// does not tell a stored zero from a failed read.
template <typename T>
T toValue(lua_State* L, int index) {
    T value = 0;
    switch (lua_type(L, index)) {
    case LUA_TUSERDATA:
        if (readBox(L, index, &value)) return value;
        return 0;
    case LUA_TNUMBER:
        return Traits<T>::fromNumber(lua_tonumber(L, index), &value) ? value : 0;
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return parseText(text, length, &value) == Parse::Ok ? value : 0;
    }
    default:
        return 0;
    }
}

template <typename T>
bool isValue(lua_State* L, int index) {
    T value = 0;
    switch (lua_type(L, index)) {
    // No range test here: a NaN or 1e300 passes too, and checkValue then raises its range error.
    case LUA_TNUMBER:
        return true;
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        // A text out of range is still an integer; the check reports it precisely.
        return parseText(text, length, &value) != Parse::NotAnInteger;
    }
    case LUA_TUSERDATA:
        return readBox(L, index, &value);
    default:
        return false;
    }
}

template <typename T>
void pushValue(lua_State* L, T value) {
    // The plain number is a double, so large values are rounded: 9007199254740993 arrives as
    // 9007199254740992. A uint64 with its top bit set comes out negative, the largest one as -1.
    if (tolua_getflag(Traits<T>::kFlag)) {
        lua_pushnumber(L, static_cast<lua_Number>(static_cast<int64_t>(value)));
        return;
    }
    pushBox(L, value);
}

// One part of new(low, high): a whole number from 0 to 4294967295.
template <typename T>
uint64_t checkPart(lua_State* L, int arg) {
    double n = luaL_checknumber(L, arg);
    double t = std::trunc(n);
    // The fraction is dropped before the test, so 4294967295.5 passes as 4294967295 and -0.5 as 0.
    // A NaN fails both comparisons and ends in the error below.
    if (t >= 0.0 && t <= kMaxPart) return static_cast<uint64_t>(t);
    // Room enough for either type, whose longest text is 20 characters and the closing NUL.
    char text[32];
    T whole = 0;
    // Picks a format that can show the refused number: the type's own when it fits, the signed one
    // for a negative uint64 part, and Lua's own text for a NaN or a number beyond 64 bits.
    if (Traits<T>::fromNumber(t, &whole)) {
        Traits<T>::format(text, sizeof text, whole);
    } else if (t >= -kTwoTo63 && t < kTwoTo63) {
        std::snprintf(text, sizeof text, "%" PRId64, static_cast<int64_t>(t));
    } else {
        lua_pushnumber(L, n);
        std::snprintf(text, sizeof text, "%s", lua_tostring(L, -1));
    }
    luaL_error(L, "#%d out of range: %s", arg, text);
    return 0;
}

template <typename T>
int newValue(lua_State* L) {
    T value = 0;
    switch (lua_type(L, 1)) {
    case LUA_TSTRING:
        value = checkValue<T>(L, 1);
        break;
    case LUA_TNUMBER: {
        uint64_t low = checkPart<T>(L, 1);
        uint64_t high = lua_isnoneornil(L, 2) ? 0 : checkPart<T>(L, 2);
        // new(1, 2) gives 1 + 2 * 4294967296 = 8589934593. For int64 a high part from 2147483648
        // up sets the sign bit, so two parts of 4294967295 make -1.
        value = static_cast<T>(low | (high << 32));
        break;
    }
    // A boxed argument ends here as well, so new does not copy a box but gives 0.
    default:
        break;
    }
    pushBox(L, value);
    return 1;
}

// Converts both sides, so a box equals the number or text of the same value. Something that does
// not convert raises an error, where eq gives false.
template <typename T>
int equals(lua_State* L) {
    T a = checkValue<T>(L, 1);
    T b = checkValue<T>(L, 2);
    lua_pushboolean(L, a == b);
    return 1;
}

// The reverse of new(low, high): each half fits a double exactly, and an int64 of -1 gives
// 4294967295 twice.
template <typename T>
int tonum2(lua_State* L) {
    uint64_t bits = static_cast<uint64_t>(checkValue<T>(L, 1));
    lua_pushnumber(L, static_cast<lua_Number>(bits & 0xFFFFFFFFu));
    lua_pushnumber(L, static_cast<lua_Number>(bits >> 32));
    return 2;
}

template <typename T>
int toText(lua_State* L) {
    char text[32];
    Traits<T>::format(text, sizeof text, checkValue<T>(L, 1));
    lua_pushstring(L, text);
    return 1;
}

// Wrap-around arithmetic in unsigned 64 bits, defined for both types.
template <typename T>
uint64_t bitsOf(lua_State* L, int arg) {
    return static_cast<uint64_t>(checkValue<T>(L, arg));
}

// Either operand may be the number or string, since both go through checkValue. For int64 the sum
// 9223372036854775807 + 1 wraps to the smallest value.
template <typename T>
int add(lua_State* L) {
    pushBox(L, static_cast<T>(bitsOf<T>(L, 1) + bitsOf<T>(L, 2)));
    return 1;
}

template <typename T>
int sub(lua_State* L) {
    pushBox(L, static_cast<T>(bitsOf<T>(L, 1) - bitsOf<T>(L, 2)));
    return 1;
}

// The low 64 bits of a product are the same for signed and unsigned factors, so one body serves
// both types.
template <typename T>
int mul(lua_State* L) {
    pushBox(L, static_cast<T>(bitsOf<T>(L, 1) * bitsOf<T>(L, 2)));
    return 1;
}

template <typename T>
int unm(lua_State* L) {
    // The 64-bit operand widens 0u, so the subtraction runs in 64 bits. Negating a uint64 1 gives
    // 18446744073709551615, and the smallest int64 stays as it is.
    pushBox(L, static_cast<T>(0u - bitsOf<T>(L, 1)));
    return 1;
}

// The quotient is cut toward zero, so -7 / 2 gives -3. A zero divisor gives 0 and no error, unlike
// modInt64.
int divInt64(lua_State* L) {
    int64_t a = checkValue<int64_t>(L, 1);
    int64_t b = checkValue<int64_t>(L, 2);
    int64_t q = 0;
    if (b == -1) {
        q = static_cast<int64_t>(0u - static_cast<uint64_t>(a));  // INT64_MIN / -1 stays INT64_MIN
    } else if (b != 0) {
        q = a / b;
    }
    pushBox(L, q);
    return 1;
}

int divUInt64(lua_State* L) {
    uint64_t a = checkValue<uint64_t>(L, 1);
    uint64_t b = checkValue<uint64_t>(L, 2);
    // Keeps the signed version's rule that dividing by zero gives 0; the test must come first, as
    // the C++ division would be undefined.
    pushBox(L, b == 0 ? uint64_t{0} : a / b);
    return 1;
}

// The remainder takes the sign of the dividend: -7 % 3 gives -1 here, while Lua's own % on plain
// numbers gives 2.
int modInt64(lua_State* L) {
    int64_t a = checkValue<int64_t>(L, 1);
    int64_t b = checkValue<int64_t>(L, 2);
    if (b == 0) return luaL_error(L, "mod by zero");
    // x % -1 is 0 for every x; computing INT64_MIN % -1 would trap.
    pushBox(L, b == -1 ? int64_t{0} : a % b);
    return 1;
}

int modUInt64(lua_State* L) {
    uint64_t a = checkValue<uint64_t>(L, 1);
    uint64_t b = checkValue<uint64_t>(L, 2);
    if (b == 0) return luaL_error(L, "mod by zero");
    pushBox(L, a % b);
    return 1;
}

// a ^ b is taken in double precision; a result the type cannot hold is a range error.
template <typename T>
void pushPower(lua_State* L, T a, T b) {
    // Results above 2^53 can be rounded to a nearby double. The limit depends on the type: 2 ^ 63
    // is a range error for int64 but fits uint64, where 2 ^ 64 is the first power of two to fail.
    double r = std::pow(static_cast<double>(a), static_cast<double>(b));
    T value = 0;
    if (!Traits<T>::fromNumber(r, &value)) {
        // Pushed only so that the error message can show the result as Lua prints it.
        lua_pushnumber(L, r);
        raiseNumberTooLarge(L, lua_gettop(L));
    }
    pushBox(L, value);
}

int powInt64(lua_State* L) {
    int64_t a = checkValue<int64_t>(L, 1);
    int64_t b = checkValue<int64_t>(L, 2);
    // Needed for int64 only: a negative number given to powUInt64 already fails in checkValue.
    if (b < 0) {
        char text[32];
        Traits<int64_t>::format(text, sizeof text, b);
        return luaL_error(L, "pow by nagtive number: %s", text);
    }
    // Any base gives 1 here, 0 included, without a trip through doubles.
    if (b == 0) {
        pushBox<int64_t>(L, 1);
        return 1;
    }
    pushPower(L, a, b);
    return 1;
}

int powUInt64(lua_State* L) {
    uint64_t a = checkValue<uint64_t>(L, 1);
    uint64_t b = checkValue<uint64_t>(L, 2);
    if (b == 0) {
        pushBox<uint64_t>(L, 1);
        return 1;
    }
    pushPower(L, a, b);
    return 1;
}

// Lua calls __eq only for two userdata sharing the metamethod; a direct call with
// anything else compares false rather than reading a block that is not ours.
template <typename T>
int eq(lua_State* L) {
    T a = 0;
    T b = 0;
    // readBox accepts only its own type's metatable, so an int64 box and a uint64 box are unequal
    // even when they hold the same number.
    lua_pushboolean(L, readBox(L, 1, &a) && readBox(L, 2, &b) && a == b);
    return 1;
}

template <typename T>
int lt(lua_State* L) {
    T a = checkValue<T>(L, 1);
    T b = checkValue<T>(L, 2);
    // less compares in the type itself: the same 64 set bits are -1 and below 1 as int64, but the
    // largest value as uint64.
    lua_pushboolean(L, Traits<T>::less(a, b));
    return 1;
}

template <typename T>
int le(lua_State* L) {
    T a = checkValue<T>(L, 1);
    T b = checkValue<T>(L, 2);
    // a <= b is the same as "not b < a" because integers have no unordered value like NaN.
    lua_pushboolean(L, !Traits<T>::less(b, a));
    return 1;
}

// Division, remainder and power come in as arguments because their edge cases differ by type; the
// other methods are instantiated from T.
template <typename T>
void openType(lua_State* L, lua_CFunction constructor, lua_CFunction div, lua_CFunction mod, lua_CFunction pow) {
    const luaL_Reg functions[] = {
        {"new", constructor},    {"equals", equals<T>}, {"tonum2", tonum2<T>}, {"tostring", toText<T>},
        {"__add", add<T>},       {"__sub", sub<T>},     {"__mul", mul<T>},     {"__div", div},
        {"__mod", mod},          {"__unm", unm<T>},     {"__pow", pow},        {"__tostring", toText<T>},
        {"__eq", eq<T>},         {"__lt", lt<T>},       {"__le", le<T>},
    };
    // The lookup of the loaded table below leaves a varying number of values, so the stack is
    // reset to this height at the end.
    int top = lua_gettop(L);
    lua_newtable(L);
    int meta = lua_gettop(L);
    lua_pushliteral(L, ".name");
    lua_pushstring(L, Traits<T>::kName);
    lua_rawset(L, meta);
    lua_pushliteral(L, "__index");
    lua_pushvalue(L, meta);
    lua_rawset(L, meta);
    for (const luaL_Reg& f : functions) {
        lua_pushstring(L, f.name);
        lua_pushcfunction(L, f.func);
        lua_rawset(L, meta);
    }
    lua_pushvalue(L, meta);
    // pushMetatable reads this slot, so boxes made before this point have no metatable and are not
    // recognised later.
    lua_rawseti(L, LUA_REGISTRYINDEX, Traits<T>::kSlot);
    lua_pushvalue(L, meta);
    lua_setfield(L, LUA_GLOBALSINDEX, Traits<T>::kName);
    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kLoaded);
    // Without a table in the slot, package.loaded is looked up by name. If that is no table
    // either, the entry is skipped and the type still works through its global and slot.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_getfield(L, LUA_GLOBALSINDEX, "package");
        if (lua_istable(L, -1)) lua_getfield(L, -1, "loaded");
    }
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, meta);
        lua_setfield(L, -2, Traits<T>::kName);
    }
    lua_settop(L, top);
}

}  // namespace

// Opening must come before the first push of a boxed value, as pushBox takes the metatable from
// the slot filled here.
void tolua_openint64(lua_State* L) { openType<int64_t>(L, tolua_newint64, divInt64, modInt64, powInt64); }
void tolua_openuint64(lua_State* L) { openType<uint64_t>(L, tolua_newuint64, divUInt64, modUInt64, powUInt64); }

// The type of v selects the template, and with it the flag and slot that pushValue uses.
void tolua_pushint64(lua_State* L, int64_t v) { pushValue(L, v); }
void tolua_pushuint64(lua_State* L, uint64_t v) { pushValue(L, v); }
bool tolua_isint64(lua_State* L, int index) { return isValue<int64_t>(L, index); }
bool tolua_isuint64(lua_State* L, int index) { return isValue<uint64_t>(L, index); }
int64_t tolua_toint64(lua_State* L, int index) { return toValue<int64_t>(L, index); }
uint64_t tolua_touint64(lua_State* L, int index) { return toValue<uint64_t>(L, index); }
// May leave by a Lua error, so a caller must not hold resources that a jump out of the function
// would leak.
int64_t tolua_checkint64(lua_State* L, int index) { return checkValue<int64_t>(L, index); }
uint64_t tolua_checkuint64(lua_State* L, int index) { return checkValue<uint64_t>(L, index); }
int tolua_newint64(lua_State* L) { return newValue<int64_t>(L); }
int tolua_newuint64(lua_State* L) { return newValue<uint64_t>(L); }
