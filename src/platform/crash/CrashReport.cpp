/*
 * Keeps a process-wide record of the crash agent's calls: each entry point appends a text line to
 * one shared state, which recordedCalls copies out and reset blanks.
 */
#include "platform/crash/CrashReport.h"

#include "platform/android/AndroidLog.h"

namespace {

const char kTag[] = "CrashReport";

struct AgentState {
    std::vector<std::string> calls;
    std::string appId;
    bool started = false;
    e2d::ScriptEngine* engine = nullptr;
};

AgentState& state() {
    static AgentState* s = new AgentState();  // outlives the objects that report at exit
    return *s;
}

}  // namespace

void CrashReport::initCrashReport(const char* appId, bool debugMode) {
    AgentState& s = state();
    const std::string id = appId ? appId : "";
    // Recorded before the started check, so a repeated start still shows up in the list while the
    // first appId stays.
    s.calls.push_back("initCrashReport(" + id + ", " + (debugMode ? "true" : "false") + ")");
    if (s.started) return;
    s.started = true;
    s.appId = id;
    android::logPrint(android::LOG_INFO, kTag, "crash agent started for %s", id.c_str());
}

void CrashLuaAgent::registerLuaExceptionHandler(e2d::ScriptEngine* engine) {
    AgentState& s = state();
    s.calls.push_back(std::string("registerLuaExceptionHandler(") + (engine ? "engine" : "null") + ")");
    s.engine = engine;
    android::logPrint(android::LOG_INFO, kTag, "Lua error handler registered");
}

namespace crash {

std::vector<std::string> recordedCalls() { return state().calls; }

// Assigns a blank value into the same object, so references from state() stay valid.
void reset() { state() = AgentState(); }

}  // namespace crash
