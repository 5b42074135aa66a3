#pragma once
// Stand-in of the 3D runtime's logging front end: formatting, a list of log handlers, an
// optional log hook and the switch for the Android output. Where the message finally goes
// is decided by the console printer the system installs (see host/ConsoleLog.h); until one
// is installed, messages go to stderr.
#include <cstdarg>

namespace rt {

enum LogKind {
    kLogError = 0,
    kLogAssert = 1,
    kLogWarning = 2,
    kLogLog = 3,
    kLogException = 4,
};

// A handler gets every message; returning false stops the further handling of it.
typedef bool (*LogHandlerFn)(void* context, const char* format, va_list args);
// The hook sees a message before the console printer; returning false means it took it.
typedef bool (*LogHookFn)(int kind, const char* format, va_list args);
// The console printer writes one message of a kind; the long-text writer writes many lines.
typedef void (*ConsolePrintFn)(int kind, const char* format, va_list args);
typedef void (*LongTextFn)(const char* text, int limit);

void InstallLogHandler(LogHandlerFn handler, void* context);
void SetLogHook(LogHookFn hook);
LogHookFn GetLogHook();
void SetAndroidOutputEnabled(bool enabled);
bool IsAndroidOutputEnabled();
void SetConsolePrinter(ConsolePrintFn printer);
void SetLongTextWriter(LongTextFn writer);

// The runtime's entry points: a formatted message of a kind (through the console printer),
// the handler list (each handler in turn; false when one stopped the message), and a long
// text (shader source, extension list) written line by line.
void LogMessage(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogMessageV(int kind, const char* format, va_list args);
bool LogToHandlers(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool LogToHandlersV(const char* format, va_list args);
void LogLongText(const char* text, int limit = -1);

}  // namespace rt
