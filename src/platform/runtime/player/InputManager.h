#pragma once
// The 3D runtime's touch input: the touches of the current frame, at most 32, each with its
// finger id, position in screen pixels (y grows downwards, as the device reports it) and
// phase. The player (or a test) feeds them; `NextFrame` ages them the way a device does
// between frames: ended and cancelled touches go, the others become stationary until
// they move again. Main thread only.
#include <vector>

#include "platform/runtime/math/Vector.h"

namespace rt {

enum TouchPhase {
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

struct Touch {
    int fingerId = 0;
    Vector2f position;
    Vector2f deltaPosition;
    int phase = kTouchBegan;
};

class InputManager {
public:
    static constexpr int kMaxTouches = 32;

    int GetTouchCount() const { return static_cast<int>(m_touches.size()); }
    // False for an index out of range.
    bool GetTouch(int index, Touch& out) const;

    // A touch of this frame: a finger already down is updated (its delta computed from the
    // last position), a new finger is added. A 33rd finger is refused (false).
    bool SetTouch(int fingerId, float x, float y, int phase);
    void ClearTouches() { m_touches.clear(); }
    void NextFrame();

private:
    std::vector<Touch> m_touches;
};

InputManager& GetInputManager();

}  // namespace rt
