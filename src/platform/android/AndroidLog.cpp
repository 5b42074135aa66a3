/*
 * Keeps log entries in one process-wide store and hands each to stderr and to a listener as it
 * arrives. The formatting calls end in logWrite, which does the storing, echoing and notifying
 * under a single lock. Readers and setters take the same lock.
 */
#include "platform/android/AndroidLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace android {
namespace {

constexpr std::size_t kMaxEntries = 20000;

struct Store {
    std::mutex mutex;
    std::deque<LogEntry> entries;
    bool echo = true;
    LogListener listener = nullptr;
    Store() {
        const char* e = std::getenv("ZV_LOG_ECHO");
        if (e && std::strcmp(e, "0") == 0) echo = false;
    }
};

Store& store() {
    static Store* s = new Store();  // never destroyed: logging may run during static teardown
    return *s;
}

// Indexed by priority: 4 gives 'I', while 0 and 1 give '?'.
const char kPrioChar[] = "??VDIWEF";

}  // namespace

int logWrite(int priority, const char* tag, const char* text) {
    if (!tag) tag = "";
    if (!text) text = "";
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The oldest entry makes room, so the count stays at the limit once it is reached.
    if (s.entries.size() >= kMaxEntries) s.entries.pop_front();
    s.entries.push_back(LogEntry{priority, tag, text});
    if (s.echo) {
        char p = (priority >= 0 && priority <= 7) ? kPrioChar[priority] : '?';
        std::size_t n = std::strlen(text);
        // The echo adds a line feed only when the text has none; the stored text stays as given.
        bool nl = n > 0 && text[n - 1] == '\n';
        std::fprintf(stderr, "%c/%s: %s%s", p, tag, text, nl ? "" : "\n");
    }
    // The mutex is not recursive, so a listener must not call the reading or setting functions
    // here either.
    if (s.listener) s.listener(s.entries.back());
    return 1;
}

int logVPrint(int priority, const char* tag, const char* format, va_list args) {
    char small[1024];
    va_list copy;
    // Formatting uses up an argument list, so the first try works on a copy and `args` stays fresh
    // for the second.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format ? format : "", copy);
    va_end(copy);
    if (n < 0) return logWrite(priority, tag, "");
    // The count leaves out the terminator: 1023 characters fit the small buffer, 1024 need the
    // large one.
    if (static_cast<std::size_t>(n) < sizeof small) return logWrite(priority, tag, small);
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    // A null format never gets here, since it was formatted as "" with length 0.
    std::vsnprintf(&big[0], big.size(), format, args);
    big.resize(static_cast<std::size_t>(n));
    return logWrite(priority, tag, big.c_str());
}

int logPrint(int priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int r = logVPrint(priority, tag, format, args);
    va_end(args);
    return r;
}

// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<LogEntry> logEntries() {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return std::vector<LogEntry>(s.entries.begin(), s.entries.end());
}

std::size_t logCount() {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.entries.size();
}

void clearLog() {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.entries.clear();
}

void setLogListener(LogListener listener) {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.listener = listener;
}

void setLogEcho(bool echo) {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.echo = echo;
}

bool logContains(const std::string& needle, const char* tag) {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const LogEntry& e : s.entries) {
        if (tag && e.tag != tag) continue;
        if (e.text.find(needle) != std::string::npos) return true;
    }
    return false;
}

}  // namespace android
