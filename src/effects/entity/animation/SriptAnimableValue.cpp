/*
 * Forwards animation values, timer times and the end of an animation to Lua functions through the
 * script engine. The engine is remembered at construction, and each use goes through liveEngine
 * first, so once that engine is no longer the current one the calls and the release of handles do
 * nothing.
 */
#include "effects/entity/animation/SriptAnimableValue.h"

#include "platform/engine2d/script/ScriptEngine.h"

SriptAnimableValue::SriptAnimableValue(int valueFunction, int endFunction)
    : mValueFunction(valueFunction), mEndFunction(endFunction), mScriptEngine(e2d::ScriptEngine::getInstance()) {}

SriptAnimableValue::~SriptAnimableValue() {
    e2d::ScriptEngine* engine = liveEngine();
    if (!engine) return;
    if (mValueFunction != 0) engine->removeScriptHandler(mValueFunction);
    // Both roles may share one handle, which must then be released only once.
    if (mEndFunction != 0 && mEndFunction != mValueFunction) engine->removeScriptHandler(mEndFunction);
}

e2d::ScriptEngine* SriptAnimableValue::liveEngine() const {
    // A value may outlive the Lua state it was made for (the engine destroyed at the end).
    return mScriptEngine == e2d::ScriptEngine::peekInstance() ? mScriptEngine : nullptr;
}

void SriptAnimableValue::applyDeltaValue(const UiAnyValue& value) {
    e2d::ScriptEngine* engine = liveEngine();
    if (!engine || mValueFunction == 0) return;
    const unsigned count = UiAnyValue::componentCount(value.kind);
    // Components are pushed in order, so v[0] becomes the function's first argument; the count
    // passed to the call has to equal the number of pushes. The value is not stored here, so
    // getValue does not follow it.
    for (unsigned i = 0; i < count; ++i) engine->pushFloat(value.v[i]);
    engine->executeFunctionByHandler(mValueFunction, static_cast<int>(count));
    engine->clean();
}

void SriptAnimableValue::callValueFunction(float time) {
    e2d::ScriptEngine* engine = liveEngine();
    if (!engine || mValueFunction == 0) return;
    engine->pushFloat(time);
    engine->executeFunctionByHandler(mValueFunction, 1);
    engine->clean();
}

void SriptAnimableValue::onEnd() {
    e2d::ScriptEngine* engine = liveEngine();
    if (!engine || mEndFunction == 0) return;
    engine->executeFunctionByHandler(mEndFunction, 0);
    engine->clean();
}
