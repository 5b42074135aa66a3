/*
 * Routes the runtime's messages into the Android log. InstallConsoleLog hands three routines to
 * the runtime's front end, which calls them from then on; they keep no state of their own.
 * Messages printed by kind pass the log hook, the output switch and the priority mapping in that
 * order before they are written, while the plain handler and the long-text writer go straight to
 * the log.
 */
#include "host/ConsoleLog.h"

#include <cstring>
#include <string>

#include "base/LogTag.h"
#include "platform/android/AndroidLog.h"
#include "platform/runtime/core/LogFrontEnd.h"

namespace host {

const char* const kConsoleTag = kZorvaneLogTag;

int ConsolePriorityOfKind(int kind) {
    switch (kind) {
        case rt::kLogError:
        case rt::kLogAssert:
        case rt::kLogException:
            return android::LOG_ERROR;
        case rt::kLogWarning:
            return android::LOG_WARN;
        case rt::kLogLog:
            return android::LOG_INFO;
        default:
            return -1;
    }
}

bool ConsoleLogHandler(void* /*context*/, const char* format, va_list args) {
    android::logVPrint(android::LOG_INFO, kConsoleTag, format, args);
    return true;
}

void ConsolePrintByKind(int kind, const char* format, va_list args) {
    if (rt::LogHookFn hook = rt::GetLogHook()) {
        // The hook may consume its argument list, and a consumed va_list cannot be read again, so
        // it gets a copy and args stays intact for the print below.
        va_list copy;
        va_copy(copy, args);
        bool goOn = hook(kind, format, copy);
        va_end(copy);
        if (!goOn) return;
    }
    if (!rt::IsAndroidOutputEnabled()) return;
    int priority = ConsolePriorityOfKind(kind);
    if (priority < 0) return;
    android::logVPrint(priority, kConsoleTag, format, args);
}

void ConsoleWriteLongText(const char* text, int limit) {
    if (!text) return;
    // Only -1 and values of at least 1 are meaningful; anything else would cut empty pieces
    // for ever, so it gets the default piece length.
    const std::size_t chunk = (limit == -1 || limit >= 1024 || limit < 1) ? 1023 : static_cast<std::size_t>(limit);
    const char* p = text;
    while (*p == '\r' || *p == '\n') ++p;
    // Runs of line breaks are skipped as one, so blank lines produce no entry. A line of 2500
    // characters with the default piece length gives entries of 1023, 1023 and 454.
    std::string piece;
    while (*p) {
        const char* end = p;
        while (*end && *end != '\r' && *end != '\n') ++end;
        // Counted by what is left, so the cursor never steps past the end of the line.
        for (std::size_t left = static_cast<std::size_t>(end - p); left > 0;) {
            const std::size_t n = left < chunk ? left : chunk;
            piece.assign(end - left, n);
            android::logPrint(android::LOG_DEBUG, kConsoleTag, "%s", piece.c_str());
            left -= n;
        }
        p = end;
        while (*p == '\r' || *p == '\n') ++p;
    }
}

void InstallConsoleLog() {
    rt::InstallLogHandler(&ConsoleLogHandler, nullptr);
    rt::SetConsolePrinter(&ConsolePrintByKind);
    rt::SetLongTextWriter(&ConsoleWriteLongText);
}

}  // namespace host
