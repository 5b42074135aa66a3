#pragma once
// The rich-text label (GUI type 15, "ui.ControlRichLabel" to scripts): a control that shows
// markup text.
//
// So far a control of its type: the markup, its pieces and their layout come with the rich
// label's own behaviour.
//
// Main thread only.
#include "platform/engine2d/extension/Control.h"

class ControlRichLabel : public e2d::Control {
public:
    static constexpr int GUI_TYPE_RICH_LABEL = 15;

    // Autoreleased; null when init fails.
    static ControlRichLabel* create();

protected:
    ControlRichLabel();
};
