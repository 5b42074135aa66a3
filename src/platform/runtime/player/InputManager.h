#pragma once
// The 3D runtime's touch input: the touches of the current frame, at most 32, each with its
// finger id, position in screen pixels (y grows downwards, as the device reports it) and
// phase. The player (or a test) feeds them; `NextFrame` ages them the way a device does
// between frames: ended and cancelled touches go, the others become stationary until
// they move again. It also keeps the typed input text that the on-screen keyboard's entry
// points fill (KeyboardOnScreen.h). Main thread only.
#include <string>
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

    // The typed input text (what the keyboard reported while no keyboard object was active).
    const std::string& GetInputString() const { return m_inputString; }
    void SetInputString(const std::string& text) { m_inputString = text; }
    void AppendInputString(const std::string& text) { m_inputString += text; }

private:
    std::vector<Touch> m_touches;
    std::string m_inputString;
};

InputManager& GetInputManager();

}  // namespace rt
