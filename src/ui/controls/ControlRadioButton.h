#pragma once
// The radio button (GUI type 7, "ui.ControlRadioButton" to scripts): a check button that a
// touch selects but does not deselect, one of a group.
//
// So far a check button of its type: groups and selection come with the radio button's own
// behaviour.
//
// Main thread only.
#include "ui/controls/ControlCheckButton.h"

class ControlRadioButton : public ControlCheckButton {
public:
    static constexpr int GUI_TYPE_RADIO_BUTTON = 7;

    // Autoreleased; null when init fails.
    static ControlRadioButton* create();

protected:
    ControlRadioButton();
};
