#pragma once
// The check button (GUI type 6, "ui.ControlCheckButton" to scripts): a toggle control with a
// box picture, a check mark and a title.
//
// So far a control of its type: its pictures, titles, touches and layout come with the check
// button's own behaviour.
//
// Main thread only.
#include "platform/engine2d/extension/Control.h"

class ControlCheckButton : public e2d::Control {
public:
    static constexpr int GUI_TYPE_CHECK_BUTTON = 6;

    // Autoreleased; null when init fails.
    static ControlCheckButton* create();

protected:
    ControlCheckButton();
};
