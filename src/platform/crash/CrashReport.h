#pragma once
// Stand-in of the crash-reporting agent's kit: the start with the application identifier and
// the registration of its Lua error handler with the 2D script engine. There is no report
// service on this desktop, so the agent only records what it was asked (tests and the desktop
// player read it) and writes one log line per call. Main thread only.
#include <string>
#include <vector>

namespace e2d {
class ScriptEngine;
}

class CrashReport {
public:
    // Starts the agent for the application `appId` (10 lower-case hexadecimal digits); a
    // second start is recorded and changes nothing.
    static void initCrashReport(const char* appId, bool debugMode);
};

class CrashLuaAgent {
public:
    // The agent's Lua error handler, registered with the script engine whose errors it reports.
    static void registerLuaExceptionHandler(e2d::ScriptEngine* engine);
};

namespace crash {

// Every call so far, as "initCrashReport(<id>, <true|false>)" and
// "registerLuaExceptionHandler(<engine or null>)".
std::vector<std::string> recordedCalls();
// Forgets the calls and the start (tests).
void reset();

}  // namespace crash
