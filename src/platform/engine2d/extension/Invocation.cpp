/*
 * Delivers a control event to its receiver: a native member action, a Lua function handle, or
 * neither when nothing is set. Both factories share one constructor, and the handle form fills in
 * its handle afterwards. The destructor returns the handle through the same method callers may use
 * earlier.
 */
#include "platform/engine2d/extension/Invocation.h"

#include "platform/engine2d/script/ScriptEngine.h"

namespace e2d {

Invocation::Invocation(Ref* target, ControlHandler action, ControlEventType controlEvent)
    : m_target(target), m_action(action), m_controlEvent(controlEvent) {}

Invocation::~Invocation() { unregisterScriptTapHandler(); }

Invocation* Invocation::create(Ref* target, ControlHandler action, ControlEventType controlEvent) {
    Invocation* invocation = new Invocation(target, action, controlEvent);
    invocation->autorelease();
    return invocation;
}

// ---- the system's change: the handle form ----------------------------------------------

Invocation* Invocation::create(int handler, ControlEventType controlEvent) {
    Invocation* invocation = new Invocation(nullptr, nullptr, controlEvent);
    invocation->m_handler = handler;
    invocation->autorelease();
    return invocation;
}

void Invocation::unregisterScriptTapHandler() {
    if (m_handler == 0) return;
    const int handler = m_handler;
    // Cleared before the engine is called, so a second call, the destructor's included, finds 0
    // and does not remove the handle twice.
    m_handler = 0;
    if (ScriptEngine* engine = ScriptEngine::peekInstance()) engine->removeScriptHandler(handler);
}

// ---- end of the system's change ----------------------------------------------------------

void Invocation::invoke(Ref* sender) {
    if (m_target && m_action) (m_target->*m_action)(sender, m_controlEvent);
    // The system's change: the Lua function of the handle hears the event value.
    if (m_handler != 0) {
        // Without a running script engine the Lua call is skipped.
        if (ScriptEngine* engine = ScriptEngine::peekInstance()) {
            engine->pushInt(m_controlEvent);
            engine->executeFunctionByHandler(m_handler, 1);
            engine->clean();
        }
    }
}

}  // namespace e2d
