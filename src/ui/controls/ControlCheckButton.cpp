/*
 * Creates check buttons in two phases: the constructor sets the GUI type, then init must succeed
 * before the button is autoreleased.
 */
#include "ui/controls/ControlCheckButton.h"

ControlCheckButton::ControlCheckButton() { m_GUIType = GUI_TYPE_CHECK_BUTTON; }

ControlCheckButton* ControlCheckButton::create() {
    ControlCheckButton* button = new ControlCheckButton();
    if (!button->init()) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}
