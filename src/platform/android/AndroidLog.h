#pragma once
// Stand-in of the Android log: each write is one entry (priority, tag, text). Entries are
// kept in memory so tests can read them, and echoed to stderr unless echo is switched off
// (ZV_LOG_ECHO=0 in the environment, or setLogEcho(false)).
#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

namespace android {

enum LogPriority {
    LOG_UNKNOWN = 0,
    LOG_DEFAULT = 1,
    LOG_VERBOSE = 2,
    LOG_DEBUG = 3,
    LOG_INFO = 4,
    LOG_WARN = 5,
    LOG_ERROR = 6,
    LOG_FATAL = 7,
};

struct LogEntry {
    int priority;
    std::string tag;
    std::string text;
};

int logWrite(int priority, const char* tag, const char* text);
int logPrint(int priority, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
int logVPrint(int priority, const char* tag, const char* format, va_list args);

// Called with each entry right after it is stored, under the log's lock (so entries arrive
// in order, one at a time); the listener must not write to the log itself. Null removes it.
// The desktop player prints the log through one.
typedef void (*LogListener)(const LogEntry& entry);
void setLogListener(LogListener listener);

// Test side. The store keeps the newest entries only, so a long run stays bounded.
std::vector<LogEntry> logEntries();
std::size_t logCount();
void clearLog();
void setLogEcho(bool echo);
// True when some entry's text contains `needle` (and its tag equals `tag` when given).
bool logContains(const std::string& needle, const char* tag = nullptr);

}  // namespace android
