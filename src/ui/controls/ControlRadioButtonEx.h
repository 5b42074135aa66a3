#pragma once
// The push-button radio (GUI type 8, "ui.ControlRadioButtonEx" to scripts): a push button
// with a nine-patch background that becomes selected when a touch is lifted inside it, one of
// a group.
//
// So far a push button of its type: groups and selection come with the radio button's own
// behaviour.
//
// Main thread only.
#include "platform/engine2d/extension/ControlButton.h"

class ControlRadioButtonEx : public e2d::ControlButton {
public:
    static constexpr int GUI_TYPE_RADIO_BUTTON_EX = 8;

    // A push button's default parts; autoreleased, null when init fails.
    static ControlRadioButtonEx* create();

protected:
    ControlRadioButtonEx();
};
