/*
 * Ties script function handles to the script engine's lifetime: the engine is peeked on each use,
 * and a missing one turns a call into 0 and a release into nothing.
 */
#include "bindings/common/ScriptHandle.h"

#include "platform/engine2d/script/ScriptEngine.h"

namespace zvb {

ScriptHandle::~ScriptHandle() { releaseHandle(m_handle); }

lua_State* scriptState() {
    e2d::ScriptEngine* engine = e2d::ScriptEngine::peekInstance();
    e2d::ScriptStack* stack = engine ? engine->getLuaStack() : nullptr;
    return stack ? stack->getLuaState() : nullptr;
}

int callHandle(int handle, int nargs) {
    e2d::ScriptEngine* engine = e2d::ScriptEngine::peekInstance();
    if (!engine) return 0;
    // Handle 0 means no function, so nargs goes unused here.
    if (handle == 0) {
        // Nothing to call: the arguments go, as a call would have taken them.
        engine->clean();
        return 0;
    }
    return engine->executeFunctionByHandler(handle, nargs);
}

void releaseHandle(int handle) {
    if (handle == 0) return;
    if (e2d::ScriptEngine* engine = e2d::ScriptEngine::peekInstance()) engine->removeScriptHandler(handle);
}

}  // namespace zvb
