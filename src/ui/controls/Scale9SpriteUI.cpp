#include "ui/controls/Scale9SpriteUI.h"

Scale9SpriteUI::Scale9SpriteUI() { m_GUIType = GUI_TYPE_SCALE9_SPRITE_UI; }

Scale9SpriteUI* Scale9SpriteUI::create() {
    Scale9SpriteUI* sprite = new Scale9SpriteUI();
    if (!sprite->init()) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

void Scale9SpriteUI::OnTextureFinish(e2d::SpriteFramePod* frame) {
    if (!frame) return;
    onUISourceLoaded();
}
