#pragma once
// The UI's picture node: a 2D sprite whose picture comes through a resource user, from a
// zsprite frame or a single image loaded in the background (GUI type 18, "ui.SpriteUI" to
// scripts). When the picture arrives the sprite is set up from the frame, keeping its flips,
// its opacity-modify flag and its anchor point (unless told to take the resource's), and its
// callbacks run; its Lua handler hears (sprite, true) for a picture shown and (sprite, false)
// for none, once per binding.
//
// Main thread only.
#include "platform/engine2d/nodes/Sprite.h"
#include "ui2d/sprite/UIResUser.h"

class SpriteUI : public e2d::Sprite, public UIResUser {
public:
    static constexpr int GUI_TYPE_SPRITE_UI = 18;

    // Each returns a new autoreleased sprite, or null when a step fails.
    static SpriteUI* create();
    static SpriteUI* createWithSpriteFrame(e2d::SpriteFramePod* frame);
    static SpriteUI* createWithResZSpriteLoader(const char* resName, const char* frameName, int luaHandler);
    static SpriteUI* createWithFile(const char* resName);
    static SpriteUI* createWithData(e2d::Data* data, const char* name);
    static SpriteUI* createWithData(const void* bytes, std::size_t size, const char* name);

    void setResZsprite(const char* resName, const char* frameName) { initWithResZspriteLoader(resName, frameName, 0); }
    void setResFile(const char* resName) { initWithResFile(resName); }
    void setImageName(const char* name) override { UIResUser::setImageName(name); }

    void OnTextureFinish(e2d::SpriteFramePod* frame) override;
    void scriptNotify(bool ok) override;

protected:
    SpriteUI();
    ~SpriteUI() override;
};
