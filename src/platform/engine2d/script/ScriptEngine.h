#pragma once
// The 2D engine's script engine: made on first use, it owns the one script stack (and so the
// main Lua state) until it is destroyed. The calls other code makes into Lua go through it.
// Main thread only.
#include "platform/engine2d/script/ScriptStack.h"

namespace e2d {

class Ref;

class ScriptEngine {
public:
    // The engine, made with its stack on first use (which builds the main state).
    static ScriptEngine* getInstance();
    // The engine when one exists, else null; never makes one (destructors use this).
    static ScriptEngine* peekInstance();
    // Destroys the engine and its stack; the state is closed.
    static void destroyInstance();

    ScriptStack* getLuaStack() const { return m_stack; }

    // The stack's calls (see ScriptStack); while the stack is being built they do nothing.
    int executeString(const char* code);
    int executeGlobalFunction(const char* name);
    int executeFunctionByHandler(int handler, int numArgs);
    void pushInt(int value);
    void pushFloat(float value);
    void pushString(const char* text);
    void pushString(const char* text, std::size_t length);
    void pushBoolean(bool value);
    void pushUiObject(Ref* object, const char* type);
    // A common event: the handler is called with the event's name and the object it came
    // from (pushed under its class's Lua type, `sourceType` when its class has none). The
    // handler's result; 0 without a stack or handler.
    int sendCommonEvent(int handler, const char* eventName, Ref* source, const char* sourceType);
    // A control's events: for each of the bits 1 to 4096 set in `events`, the handler the
    // scripts registered on the control for that bit (ScriptHandlerManager) is called with the
    // control (as its class's Lua type, "ui.Control" when its class has none) and the whole
    // `events` value.
    void sendControlEvent(Ref* control, int events);
    void clean();
    void removeScriptHandler(int handler);
    // Also drops the object's script handlers (ScriptHandlerManager).
    void removeScriptObjectByObject(Ref* object);

private:
    ScriptEngine();
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    ScriptStack* m_stack;
};

}  // namespace e2d
