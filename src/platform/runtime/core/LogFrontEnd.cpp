/*
 * Passes log messages either to an installed console printer or to stderr, and separately offers
 * them to a list of handlers. The two paths do not call each other: LogMessage does not reach the
 * handlers, and LogToHandlers does not print.
 */
#include "platform/runtime/core/LogFrontEnd.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace rt {
namespace {

struct Handler {
    LogHandlerFn fn;
    void* context;
};

// The mutex guards only the handler list. The single pointers and the switch are atomics, so
// reading them takes no lock.
struct State {
    std::mutex mutex;
    std::vector<Handler> handlers;
    std::atomic<LogHookFn> hook{nullptr};
    std::atomic<ConsolePrintFn> printer{nullptr};
    std::atomic<LongTextFn> longText{nullptr};
    std::atomic<bool> androidOutput{true};
};

State& state() {
    static State* s = new State();  // outlives static teardown
    return *s;
}

}  // namespace

void InstallLogHandler(LogHandlerFn handler, void* context) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Only the function is compared: installing it again with another context keeps the first
    // context.
    for (const Handler& h : s.handlers)
        if (h.fn == handler) return;
    s.handlers.push_back(Handler{handler, context});
}

void SetLogHook(LogHookFn hook) { state().hook.store(hook); }
LogHookFn GetLogHook() { return state().hook.load(); }
void SetAndroidOutputEnabled(bool enabled) { state().androidOutput.store(enabled); }
bool IsAndroidOutputEnabled() { return state().androidOutput.load(); }
void SetConsolePrinter(ConsolePrintFn printer) { state().printer.store(printer); }
void SetLongTextWriter(LongTextFn writer) { state().longText.store(writer); }

bool LogToHandlersV(const char* format, va_list args) {
    State& s = state();
    std::vector<Handler> handlers;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Copied so that the handlers run unlocked; one that installs another handler would
        // otherwise block on this non-recursive mutex.
        handlers = s.handlers;
    }
    for (const Handler& h : handlers) {
        va_list copy;
        // Reading a va_list uses it up, so each handler gets a fresh copy.
        va_copy(copy, args);
        bool goOn = h.fn(h.context, format, copy);
        va_end(copy);
        if (!goOn) return false;
    }
    return true;
}

bool LogToHandlers(const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool r = LogToHandlersV(format, args);
    va_end(args);
    return r;
}

void LogMessageV(int kind, const char* format, va_list args) {
    ConsolePrintFn printer = state().printer.load();
    if (printer) {
        printer(kind, format, args);
        return;
    }
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

void LogMessage(int kind, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogMessageV(kind, format, args);
    va_end(args);
}

void LogLongText(const char* text, int limit) {
    LongTextFn writer = state().longText.load();
    if (writer) {
        // The writer receives null text and the limit unchanged; the stderr path skips null and
        // ignores the limit.
        writer(text, limit);
        return;
    }
    if (text) std::fprintf(stderr, "%s\n", text);
}

}  // namespace rt
