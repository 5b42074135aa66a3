#pragma once
// The 2D engine's debug channel and its non-fatal assertion. Both write to the Android log:
// the debug print at DEBUG, a failed assertion at ERROR as "<message> function:<f> line:<n>".
// Execution goes on after a failed assertion.
#include <cstdarg>

namespace e2d {

extern const char* const kDebugTag;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logV(const char* format, va_list args);

// Writes the assertion line; `message` may be null (an empty message is written then).
void assertFailed(const char* message, const char* function, int line);

}  // namespace e2d

// Checks `cond`; when it fails, logs `msg` with the calling function and line, and goes on.
#define E2D_ASSERT(cond, msg)                                   \
    do {                                                        \
        if (!(cond)) e2d::assertFailed((msg), __func__, __LINE__); \
    } while (0)
