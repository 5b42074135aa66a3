/*
 * Creates push-button radios; when init fails, release drops the reference from new and the caller
 * gets null.
 */
#include "ui/controls/ControlRadioButtonEx.h"

ControlRadioButtonEx::ControlRadioButtonEx() { m_GUIType = GUI_TYPE_RADIO_BUTTON_EX; }

ControlRadioButtonEx* ControlRadioButtonEx::create() {
    ControlRadioButtonEx* button = new ControlRadioButtonEx();
    if (!button->init()) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}
