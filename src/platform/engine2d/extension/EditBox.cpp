/*
 * Builds a box on the push button's own initialiser, with an empty label as the title and the
 * given background for the normal state.
 */
#include "platform/engine2d/extension/EditBox.h"

#include "platform/engine2d/extension/Scale9Sprite.h"
#include "platform/engine2d/nodes/Label.h"

namespace e2d {

EditBox::EditBox() { m_GUIType = GUI_TYPE_EDIT_BOX; }

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalBackground) {
    EditBox* box = new EditBox();
    if (!box->initWithSizeAndBackgroundSprite(size, normalBackground)) {
        box->release();
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalBackground) {
    // The background stretches to the box: its size is the button's preferred size.
    setScale9Enabled(true);
    Label* label = Label::createWithTTF("", "", 32.0f, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
    if (!initWithLabelAndBackgroundSprite(label, normalBackground)) return false;
    // Comes after the button's init, since a size set before that is ignored; it becomes the
    // preferred size.
    setContentSize(size);
    return true;
}

}  // namespace e2d
