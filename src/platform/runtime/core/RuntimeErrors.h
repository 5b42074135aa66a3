#pragma once
// Stand-in of the 3D runtime's error reporting entry points. They go through the log front
// end (LogFrontEnd.h) with the kind of the report; an assertion reports and goes on, as the
// runtime's assertions do in a release player.
namespace rt {

void ErrorString(const char* text);
void ErrorStringMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AssertString(const char* text);

}  // namespace rt
