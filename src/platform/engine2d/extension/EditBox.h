#pragma once
// The 2D engine's edit box (GUI type 9, "ui.EditBox" to scripts): a one-line text input
// built on the push button, with nine-patch backgrounds.
//
// A stand-in grown as far as the controls' factories and property sets reach: a button of the
// given size (its preferred size, the background stretched to it) over its normal background. Text, placeholder, input modes and the keyboard come
// with the edit box's own behaviour.
//
// Main thread only.
#include "platform/engine2d/extension/ControlButton.h"

namespace e2d {

class EditBox : public ControlButton {
public:
    static constexpr int GUI_TYPE_EDIT_BOX = 9;

    // Autoreleased; null when init fails (a null background among them).
    static EditBox* create(const Size& size, Scale9Sprite* normalBackground);
    // Scale-9 on, the button's init with an empty title label over `normalBackground`, then
    // the size as the preferred size (the content size once the box is laid out).
    virtual bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalBackground);

protected:
    EditBox();
};

}  // namespace e2d
