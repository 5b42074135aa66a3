#pragma once
// The system's end of the 3D runtime's console: every runtime message reaches the Android
// log under one tag, at the priority of its kind, and long texts are cut into entries.
#include <cstdarg>

namespace host {

extern const char* const kConsoleTag;  // kZorvaneLogTag

// Android priority of a runtime message kind (0-4); -1 for kinds that are not written.
int ConsolePriorityOfKind(int kind);

// A runtime log handler: one INFO entry with the formatted message; returns true so the
// runtime's further handling goes on.
bool ConsoleLogHandler(void* context, const char* format, va_list args);

// Print by kind: the runtime's log hook first (false: the hook took it), then nothing when
// the Android output is off or the kind is above 4, else one entry at the kind's priority.
void ConsolePrintByKind(int kind, const char* format, va_list args);

// Long texts at DEBUG, one entry per line, pieces of at most 1023 characters (or `limit`).
void ConsoleWriteLongText(const char* text, int limit);

// Installs the three routines into the runtime's front end.
void InstallConsoleLog();

}  // namespace host
