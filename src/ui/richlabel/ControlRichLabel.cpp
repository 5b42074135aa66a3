/*
 * Builds a label in two steps, construction then init, and gives up its reference when init fails.
 */
#include "ui/richlabel/ControlRichLabel.h"

ControlRichLabel::ControlRichLabel() { m_GUIType = GUI_TYPE_RICH_LABEL; }

ControlRichLabel* ControlRichLabel::create() {
    ControlRichLabel* label = new ControlRichLabel();
    if (!label->init()) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}
