/*
 * Sends printf-style debug output and failed assertions to the Android log under one shared tag;
 * log collects its variable arguments into a va_list and leaves the writing to logV.
 */
#include "platform/engine2d/base/DebugLog.h"

#include "platform/android/AndroidLog.h"

namespace e2d {

const char* const kDebugTag = "Engine2D";

void logV(const char* format, va_list args) { android::logVPrint(android::LOG_DEBUG, kDebugTag, format, args); }

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logV(format, args);
    va_end(args);
}

void assertFailed(const char* message, const char* function, int line) {
    android::logPrint(android::LOG_ERROR, kDebugTag, "%s function:%s line:%d", message ? message : "",
                      function ? function : "", line);
}

}  // namespace e2d
