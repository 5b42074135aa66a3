#pragma once
// The root of what the director draws. A scene fills the window (its content size is the
// director's window size) and places its origin at its position.
#include "platform/engine2d/nodes/Node.h"

namespace e2d {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

    // Called by the director after the frame is recorded, and before (nothing calls it yet).
    virtual void afterDraw() {}
    virtual void preDraw() {}
    // The camera the scene's content is seen through; none for a plain scene (a scene of the
    // system returns its own camera type).
    virtual Ref* getCamera() { return nullptr; }

protected:
    Scene();
};

}  // namespace e2d
