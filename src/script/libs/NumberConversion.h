#pragma once
// Conversions of Lua numbers (doubles) to fixed-width values that are defined for every
// input: a plain C++ cast of NaN, an infinity or an out-of-range value is undefined, and
// scripts do hand such values to the packet writer and the fast trigonometry.
#include <cmath>
#include <cstdint>

namespace zvnum {

// Truncates toward zero and gives the two's-complement bits of the result: NaN gives 0,
// values below -2^63 clamp to -2^63, values from 2^64 up clamp to 2^64 - 1, and values in
// [2^63, 2^64) keep their unsigned image so that unsigned 64-bit fields round-trip.
inline uint64_t integerBits(double v) {
    if (std::isnan(v)) return 0;
    constexpr double kTwo63 = 9223372036854775808.0;
    constexpr double kTwo64 = 18446744073709551616.0;
    if (v < -kTwo63) return uint64_t(1) << 63;
    if (v >= kTwo64) return ~uint64_t(0);
    if (v >= kTwo63) return static_cast<uint64_t>(v);
    return static_cast<uint64_t>(static_cast<int64_t>(v));
}

// Rounds to single precision as IEEE 754 does: finite values that round beyond the float
// range become infinities (the plain cast leaves them undefined).
inline float toSingle(double v) {
    constexpr double kOverflow = 0x1.ffffffp+127;  // FLT_MAX plus half a unit: rounds up
    if (v >= kOverflow) return HUGE_VALF;
    if (v <= -kOverflow) return -HUGE_VALF;
    return static_cast<float>(v);
}

}  // namespace zvnum
