#pragma once
// The 2D engine's push button (GUI type 5, "ui.ControlButton" to scripts): a control with a
// title label and a nine-patch background, both its children, centred on its position.
//
// A stand-in grown as far as the controls' factories and property sets reach: it holds one
// title label and one background. The per-state titles, colours and backgrounds, the
// preferred size, margins, the press zoom and the layout come with the button's own
// behaviour.
//
// Main thread only.
#include "platform/engine2d/extension/Control.h"

namespace e2d {

class Scale9Sprite;

class ControlButton : public Control {
public:
    static constexpr int GUI_TYPE_BUTTON = 5;

    // A button with an empty 32-point TTF title label and an empty nine-patch background;
    // autoreleased, null when init fails.
    static ControlButton* create();
    bool init() override;
    // The control's init, then the label and the background become the button's children
    // (each retained as its title label and background); false for a null one.
    virtual bool initWithLabelAndBackgroundSprite(Node* label, Scale9Sprite* background);

    Node* getTitleLabel() const { return m_titleLabel; }
    Scale9Sprite* getBackgroundSprite() const { return m_backgroundSprite; }

protected:
    ControlButton();
    ~ControlButton() override;

    Node* m_titleLabel = nullptr;               // retained
    Scale9Sprite* m_backgroundSprite = nullptr;  // retained
};

}  // namespace e2d
