#pragma once
// An animable value that hands each value to a Lua function, and its end to another, both
// held as function handles of the reference registry. The value owns its handles: they are
// released when it is destroyed. Handle 0 is no function and is never called.
//
// Main thread only (the thread of the Lua state).
#include "effects/entity/animation/UiAnimableValue.h"

namespace e2d {
class ScriptEngine;
}

class SriptAnimableValue : public UiAnimableValue {
public:
    // The script engine is the current one.
    SriptAnimableValue(int valueFunction, int endFunction);
    ~SriptAnimableValue() override;

    // The value's components (as many as its kind uses) as Lua numbers to the value function.
    void applyDeltaValue(const UiAnyValue& value) override;
    // The end function, without arguments.
    virtual void onEnd();
    // The value function with one number (a timer's time).
    void callValueFunction(float time);

    int getValueFunction() const { return mValueFunction; }
    int getEndFunction() const { return mEndFunction; }

private:
    // The engine the value was made with, while it still is the engine; else null.
    e2d::ScriptEngine* liveEngine() const;

    int mValueFunction;
    int mEndFunction;
    e2d::ScriptEngine* mScriptEngine;
};
