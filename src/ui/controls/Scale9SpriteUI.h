#pragma once
// The UI's nine-patch sprite (GUI type 19, "ui.Scale9SpriteUI" to scripts): a nine-patch
// sprite whose picture comes through a resource user, from a zsprite frame or an image file.
//
// So far an empty nine-patch sprite that can be bound: a picture that arrives marks the user
// loaded and runs its callbacks, but is not shown yet (showing it, with the frame's cap
// insets, comes with the nine-patch's pictures).
//
// Main thread only.
#include "platform/engine2d/extension/Scale9Sprite.h"
#include "ui2d/sprite/UIResUser.h"

class Scale9SpriteUI : public e2d::Scale9Sprite, public UIResUser {
public:
    static constexpr int GUI_TYPE_SCALE9_SPRITE_UI = 19;

    // An empty sprite bound to nothing, autoreleased; null when init fails.
    static Scale9SpriteUI* create();

    void OnTextureFinish(e2d::SpriteFramePod* frame) override;

protected:
    Scale9SpriteUI();
};
