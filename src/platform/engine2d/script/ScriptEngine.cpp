/*
 * Keeps the single script engine and passes calls on to its ScriptStack, doing nothing or
 * returning 0 while there is no stack. Arguments are pushed first, in order, and
 * executeFunctionByHandler then runs a handler with their count. Creation and destruction both
 * order their steps around the global pointer, because Lua set-up and shutdown can call back into
 * this code.
 */
#include "platform/engine2d/script/ScriptEngine.h"

#include "platform/engine2d/script/ScriptEngineManager.h"
#include "platform/engine2d/script/ScriptHandlerManager.h"

namespace e2d {

namespace {
// Null before the first getInstance and again after destroyInstance; a later getInstance then
// builds a new engine with a new state.
ScriptEngine* s_engine = nullptr;
}

ScriptEngine* ScriptEngine::getInstance() {
    if (!s_engine) {
        // Stored before the stack is built, so code the set-up runs sees the engine (and no
        // second one is started).
        s_engine = new ScriptEngine();
        // Until create returns, m_stack is null, so calls forwarded by set-up code fall through
        // harmlessly.
        s_engine->m_stack = ScriptStack::create();
    }
    return s_engine;
}

ScriptEngine* ScriptEngine::peekInstance() { return s_engine; }

void ScriptEngine::destroyInstance() {
    // Forgotten first: objects that die while the state closes must not reach a half-gone
    // engine.
    ScriptEngine* engine = s_engine;
    s_engine = nullptr;
    // Their handles die with the state.
    ScriptHandlerManager::getInstance()->forgetAllHandlers();
    ScriptEngineManager* manager = ScriptEngineManager::getInstance();
    // The manager is cleared only when it points at this engine, so another installed one stays.
    // This comes before the delete, so the manager never holds a freed engine.
    if (manager->getScriptEngine() == engine) manager->removeScriptEngine();
    delete engine;
}

ScriptEngine::ScriptEngine() : m_stack(nullptr) {}

ScriptEngine::~ScriptEngine() { delete m_stack; }

int ScriptEngine::executeString(const char* code) { return m_stack ? m_stack->executeString(code) : 0; }

int ScriptEngine::executeGlobalFunction(const char* name) {
    return m_stack ? m_stack->executeGlobalFunction(name) : 0;
}

int ScriptEngine::executeFunctionByHandler(int handler, int numArgs) {
    return m_stack ? m_stack->executeFunctionByHandler(handler, numArgs) : 0;
}

void ScriptEngine::pushInt(int value) {
    if (m_stack) m_stack->pushInt(value);
}

void ScriptEngine::pushFloat(float value) {
    if (m_stack) m_stack->pushFloat(value);
}

void ScriptEngine::pushString(const char* text) {
    if (m_stack) m_stack->pushString(text);
}

void ScriptEngine::pushString(const char* text, std::size_t length) {
    if (m_stack) m_stack->pushString(text, length);
}

int ScriptEngine::sendCommonEvent(int handler, const char* eventName, Ref* source, const char* sourceType) {
    // Checked before anything is pushed, so an event without a handler leaves no stray arguments
    // on the Lua stack.
    if (!m_stack || !m_stack->getLuaState() || handler == 0) return 0;
    m_stack->pushString(eventName);
    m_stack->pushUiObject(source, sourceType);
    return m_stack->executeFunctionByHandler(handler, 2);
}

void ScriptEngine::sendControlEvent(Ref* control, int events) {
    if (!m_stack || !m_stack->getLuaState() || !control) return;
    ScriptHandlerManager* handlers = ScriptHandlerManager::getInstance();
    for (int bit = 0; bit < ScriptHandlerManager::kControlEventKinds; ++bit) {
        // Relies on the handler types following CONTROL_TOUCH_DOWN in bit order. With events = 5,
        // bits 0 and 2 are set, so the types at offsets 0 and 2 are looked up and both handlers
        // receive 5.
        if (!(events & (1 << bit))) continue;
        // Looked up bit by bit: a handler may register or remove others.
        const int handler = handlers->getObjectHandler(
            control, static_cast<ScriptHandlerManager::HandlerType>(
                         static_cast<int>(ScriptHandlerManager::HandlerType::CONTROL_TOUCH_DOWN) + bit));
        if (handler == 0) continue;
        m_stack->pushUiObject(control, "ui.Control");
        m_stack->pushInt(events);
        m_stack->executeFunctionByHandler(handler, 2);
    }
}

void ScriptEngine::pushBoolean(bool value) {
    if (m_stack) m_stack->pushBoolean(value);
}

void ScriptEngine::pushUiObject(Ref* object, const char* type) {
    if (m_stack) m_stack->pushUiObject(object, type);
}

void ScriptEngine::clean() {
    if (m_stack) m_stack->clean();
}

void ScriptEngine::removeScriptHandler(int handler) {
    if (m_stack) m_stack->removeScriptHandler(handler);
}

void ScriptEngine::removeScriptObjectByObject(Ref* object) {
    // Runs even without a stack: registrations are keyed by address, and a new object at the same
    // address would otherwise inherit them.
    ScriptHandlerManager::getInstance()->removeObjectAllHandlers(object);
    if (m_stack) m_stack->removeScriptObjectByObject(object);
}

}  // namespace e2d
