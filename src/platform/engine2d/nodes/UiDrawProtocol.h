#pragma once
// Extra drawing a sprite's owner may attach to it (the sprite animation action's after-images).
// The sprite only stores the hook; nothing draws through it yet.
namespace e2d {
class Renderer;
}

class UiDrawProtocol {
public:
    virtual ~UiDrawProtocol() = default;
    virtual void onDraw(e2d::Renderer* renderer) = 0;
};
