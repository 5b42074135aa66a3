#pragma once
// The 2D engine's script engine manager: which script engine the engine's objects report to
// (their script handlers, their removal from Lua). The application host installs the one
// script engine at its launch. Main thread only.
namespace e2d {

class ScriptEngine;

class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();
    static void destroyInstance();

    void setScriptEngine(ScriptEngine* engine) { m_engine = engine; }
    ScriptEngine* getScriptEngine() const { return m_engine; }
    void removeScriptEngine() { m_engine = nullptr; }

private:
    ScriptEngineManager() = default;
    ScriptEngine* m_engine = nullptr;
};

}  // namespace e2d
