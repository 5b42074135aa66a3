#pragma once
// Text conversions of numbers and booleans. The parse functions return the caller's default
// whenever the text holds no number in range; they never fail otherwise. Every toString
// overload returns its own static buffer, valid until that overload is called again, so the
// conversions are for the main thread only and callers copy the text at once.

class StrConv {
public:
    static const char* toString(float value);          // "%.1f"
    static const char* toString(int value);            // "%d"
    static const char* toString(long value);           // "%ld"
    static const char* toString(unsigned long value);  // decimal, all 64 bits
    // "true"/"false", or "yes"/"no" when yesNo is set.
    static const char* toString(bool value, bool yesNo = false);
    // A copy of at most 63 characters; a null text gives "".
    static const char* toString(const char* text);

    // Decimal numbers after leading white space, as the scanf conversions read them: "%f",
    // "%d", "%u", "%lu", "%ld". A number outside the type's range converts nothing.
    static float parseReal(const char* text, float defaultValue);
    static int parseInt(const char* text, int defaultValue);
    static unsigned int parseUnsignedInt(const char* text, unsigned int defaultValue);
    static unsigned long parseUnsignedLong(const char* text, unsigned long defaultValue);
    static long parseLong(const char* text, long defaultValue);

    // True for a text beginning with "true", "yes" or '1'; else false for one beginning with
    // "false", "no" or '0'; else the default.
    static bool parseBool(const char* text, bool defaultValue);

    // False only when a "%f" scan of the text converts nothing; a text that is empty or all
    // white space counts as a number.
    static bool isNumber(const char* text);
};
