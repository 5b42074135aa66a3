#include "ui2d/StrConv.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/ZorvStackStringT.h"

namespace {

bool isScanSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* skipSpace(const char* p) {
    while (isScanSpace(*p)) ++p;
    return p;
}

// A decimal integer as "%d"/"%u" read it: white space, an optional sign, then digits. The
// magnitude is range-checked instead of overflowing; false when there are no digits or the
// magnitude does not fit 64 bits.
bool scanDecimal(const char* text, bool& negative, uint64_t& magnitude) {
    if (!text) return false;
    const char* p = skipSpace(text);
    negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    uint64_t m = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        unsigned d = static_cast<unsigned>(*p - '0');
        if (m > (UINT64_MAX - d) / 10) return false;
        m = m * 10 + d;
    }
    magnitude = m;
    return true;
}

template <typename S>
bool scanSigned(const char* text, S minValue, S maxValue, S& out) {
    bool negative;
    uint64_t m;
    if (!scanDecimal(text, negative, m)) return false;
    if (negative) {
        // |minValue| computed without overflowing the signed type.
        uint64_t limit = static_cast<uint64_t>(-(minValue + 1)) + 1;
        if (m > limit) return false;
        out = m == limit ? minValue : -static_cast<S>(m);
    } else {
        if (m > static_cast<uint64_t>(maxValue)) return false;
        out = static_cast<S>(m);
    }
    return true;
}

template <typename U>
bool scanUnsigned(const char* text, U maxValue, U& out) {
    bool negative;
    uint64_t m;
    if (!scanDecimal(text, negative, m)) return false;
    // A negative count would wrap to a huge one: it is out of range like any other.
    if (negative && m != 0) return false;
    if (m > static_cast<uint64_t>(maxValue)) return false;
    out = static_cast<U>(m);
    return true;
}

}  // namespace

const char* StrConv::toString(float value) {
    static char buffer[64];
    std::memset(buffer, 0, sizeof buffer);
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
    return buffer;
}

const char* StrConv::toString(int value) {
    static char buffer[64];
    std::memset(buffer, 0, sizeof buffer);
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

const char* StrConv::toString(long value) {
    static char buffer[64];
    std::memset(buffer, 0, sizeof buffer);
    std::snprintf(buffer, sizeof buffer, "%ld", value);
    return buffer;
}

const char* StrConv::toString(unsigned long value) {
    static char buffer[64];
    std::memset(buffer, 0, sizeof buffer);
    std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(value));
    return buffer;
}

const char* StrConv::toString(bool value, bool yesNo) {
    static ZorvStackStringT<char, 64> text;
    if (yesNo)
        text = value ? "yes" : "no";
    else
        text = value ? "true" : "false";
    return text.c_str();
}

const char* StrConv::toString(const char* text) {
    static char buffer[64];
    std::memset(buffer, 0, sizeof buffer);
    if (text) std::strncpy(buffer, text, sizeof buffer - 1);
    return buffer;
}

float StrConv::parseReal(const char* text, float defaultValue) {
    float result = defaultValue;
    if (!text) return result;
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(text, &end);
    if (end == text) return result;
    // Overflow gives infinity with ERANGE: out of range, so the default stays. A written
    // "inf" converts as the scan would.
    if (errno == ERANGE && std::isinf(v)) return result;
    result = v;
    return result;
}

int StrConv::parseInt(const char* text, int defaultValue) {
    int result = defaultValue;
    scanSigned<int>(text, INT_MIN, INT_MAX, result);
    return result;
}

unsigned int StrConv::parseUnsignedInt(const char* text, unsigned int defaultValue) {
    unsigned int result = defaultValue;
    scanUnsigned<unsigned int>(text, UINT_MAX, result);
    return result;
}

unsigned long StrConv::parseUnsignedLong(const char* text, unsigned long defaultValue) {
    unsigned long result = defaultValue;
    scanUnsigned<unsigned long>(text, ULONG_MAX, result);
    return result;
}

long StrConv::parseLong(const char* text, long defaultValue) {
    long result = defaultValue;
    scanSigned<long>(text, LONG_MIN, LONG_MAX, result);
    return result;
}

bool StrConv::parseBool(const char* text, bool defaultValue) {
    if (!text) return defaultValue;
    if (std::strncmp(text, "true", 4) == 0 || std::strncmp(text, "yes", 3) == 0 || text[0] == '1') return true;
    if (std::strncmp(text, "false", 5) == 0 || std::strncmp(text, "no", 2) == 0 || text[0] == '0') return false;
    return defaultValue;
}

bool StrConv::isNumber(const char* text) {
    if (!text) return true;
    const char* p = skipSpace(text);
    // The scan reports end of input, not "nothing converted", for an empty or blank text.
    if (!*p) return true;
    char* end = nullptr;
    std::strtof(p, &end);
    return end != p;
}
