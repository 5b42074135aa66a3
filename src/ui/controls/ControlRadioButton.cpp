/*
 * Creates radio buttons. The base constructor sets the check button's type first, and this one
 * then overwrites it.
 */
#include "ui/controls/ControlRadioButton.h"

ControlRadioButton::ControlRadioButton() { m_GUIType = GUI_TYPE_RADIO_BUTTON; }

ControlRadioButton* ControlRadioButton::create() {
    ControlRadioButton* button = new ControlRadioButton();
    if (!button->init()) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}
