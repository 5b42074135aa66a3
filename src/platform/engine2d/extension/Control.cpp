#include "platform/engine2d/extension/Control.h"

namespace e2d {

Control::Control() { m_GUIType = GUI_TYPE_CONTROL; }

Control* Control::create() {
    Control* control = new Control();
    if (!control->init()) {
        control->release();
        return nullptr;
    }
    control->autorelease();
    return control;
}

bool Control::init() {
    if (!Layer::init()) return false;
    m_state = StateNormal;
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);
    ignoreAnchorPointForPosition(false);
    return true;
}

void Control::setEnabled(bool enabled) {
    m_enabled = enabled;
    m_state = enabled ? StateNormal : StateDisabled;
}

void Control::setSelected(bool selected) { m_selected = selected; }

void Control::setHighlighted(bool highlighted) { m_highlighted = highlighted; }

void Control::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)renderer;
    (void)transform;
    (void)flags;
}

}  // namespace e2d
