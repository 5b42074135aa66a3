/*
 * Forwards each report to the log front end with its kind, passing ready-made text through "%s" so
 * that percent signs in it are not read as conversions.
 */
#include "platform/runtime/core/RuntimeErrors.h"

#include <cstdarg>

#include "platform/runtime/core/LogFrontEnd.h"

namespace rt {

void ErrorString(const char* text) { LogMessage(kLogError, "%s", text ? text : ""); }

void ErrorStringMsg(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogMessageV(kLogError, format, args);
    va_end(args);
}

void AssertString(const char* text) { LogMessage(kLogAssert, "%s", text ? text : ""); }

}  // namespace rt
