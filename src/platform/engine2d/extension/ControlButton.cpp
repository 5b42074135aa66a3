#include "platform/engine2d/extension/ControlButton.h"

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/extension/Scale9Sprite.h"
#include "platform/engine2d/nodes/Label.h"

namespace e2d {

ControlButton::ControlButton() { m_GUIType = GUI_TYPE_BUTTON; }

ControlButton::~ControlButton() {
    if (m_titleLabel) m_titleLabel->release();
    if (m_backgroundSprite) m_backgroundSprite->release();
}

ControlButton* ControlButton::create() {
    ControlButton* button = new ControlButton();
    if (!button->init()) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool ControlButton::init() {
    Label* label = Label::createWithTTF("", "", 32.0f, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
    return initWithLabelAndBackgroundSprite(label, Scale9Sprite::create());
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* label, Scale9Sprite* background) {
    if (!Control::init()) return false;
    E2D_ASSERT(label != nullptr, "Label must not be nil.");
    E2D_ASSERT(background != nullptr, "Background sprite must not be nil.");
    if (!label || !background) return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    label->retain();
    background->retain();
    if (m_titleLabel) {
        m_titleLabel->removeFromParent();
        m_titleLabel->release();
    }
    if (m_backgroundSprite) {
        m_backgroundSprite->removeFromParent();
        m_backgroundSprite->release();
    }
    m_titleLabel = label;
    m_backgroundSprite = background;
    addChild(background);
    addChild(label, 1);
    return true;
}

}  // namespace e2d
