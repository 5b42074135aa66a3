#pragma once
// One target-action record of a control's dispatch table (a 2D reference-counted object): a
// native target with a member action, called with the sender and the event, for the event
// bit it was registered for.
//
// The system's change: a record may hold a Lua function handle instead (0 when it has none);
// invoking it calls that function with the event value alone. The handle form sets no target.
// The record gives its handle back to the script engine when it goes.
//
// Main thread only.
#include "platform/engine2d/base/Ref.h"

namespace e2d {

// A bit of the control events, or several of them (Control's EventTouchDown ... values).
typedef int ControlEventType;
// A native target's action: called with the sender and the event bit.
typedef void (Ref::*ControlHandler)(Ref* sender, ControlEventType event);

class Invocation : public Ref {
public:
    // Autoreleased. The target is not retained: it must outlive the registration.
    static Invocation* create(Ref* target, ControlHandler action, ControlEventType controlEvent);
    // ---- the system's change: the handle form --------------------------------------------
    // Autoreleased; no target.
    static Invocation* create(int handler, ControlEventType controlEvent);
    // Gives the handle back to the script engine and forgets it.
    void unregisterScriptTapHandler();
    int getHandler() const { return m_handler; }
    // ---- end of the system's change --------------------------------------------------------

    // The action with `sender` and the event when both target and action are set; then,
    // with a handle, its Lua function with the event value as its one argument.
    void invoke(Ref* sender);

    Ref* getTarget() const { return m_target; }
    ControlHandler getAction() const { return m_action; }
    ControlEventType getControlEvent() const { return m_controlEvent; }

protected:
    Invocation(Ref* target, ControlHandler action, ControlEventType controlEvent);
    ~Invocation() override;

private:
    Ref* m_target = nullptr;
    ControlHandler m_action = nullptr;
    ControlEventType m_controlEvent = 0;
    int m_handler = 0;  // the system's
};

}  // namespace e2d
