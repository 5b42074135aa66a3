#include "platform/engine2d/extension/Scale9Sprite.h"

namespace e2d {

Scale9Sprite::Scale9Sprite() {
    m_GUIType = GUI_TYPE_SCALE9_SPRITE;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
}

Scale9Sprite* Scale9Sprite::create() {
    Scale9Sprite* sprite = new Scale9Sprite();
    if (!sprite->init()) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

}  // namespace e2d
