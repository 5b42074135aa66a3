#pragma once
// The 3D runtime's input: the touches of the current frame, at most 32, each with its
// finger id, position in screen pixels (y grows downwards, as the device reports it) and
// phase; the keys by key code (1 to 569; the mouse buttons are codes 323 and up), each held,
// pressed this frame or released this frame; the mouse position; the accelerometer's
// acceleration; and named axes. The player (or a test) feeds them; `NextFrame` ages them the
// way a device does between frames: ended and cancelled touches go, the others become
// stationary until they move again, and the pressed and released marks of the keys go. It
// also keeps the typed input text that the on-screen keyboard's entry points fill
// (KeyboardOnScreen.h). Main thread only.
#include <bitset>
#include <map>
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

enum : int {
    kKeyCodeCount = 570,  // codes 0 to 569; 0 is no key
    kMouseButton0 = 323,  // the key code of mouse button 0; buttons 1 ... follow
};

class InputManager {
public:
    static constexpr int kMaxTouches = 32;

    // The key bit sets; false for a code outside 0-569.
    bool GetKey(int code) const { return InRange(code) && m_keyHeld[static_cast<size_t>(code)]; }
    bool GetKeyDown(int code) const { return InRange(code) && m_keyDown[static_cast<size_t>(code)]; }
    bool GetKeyUp(int code) const { return InRange(code) && m_keyUp[static_cast<size_t>(code)]; }
    // A key goes down (held, and pressed this frame) or up (released this frame, no longer
    // held). Codes outside 1-569 are ignored.
    void SetKeyState(int code, bool down);

    const Vector2f& GetMousePosition() const { return m_mousePosition; }
    void SetMousePosition(const Vector2f& position) { m_mousePosition = position; }
    const Vector3f& GetAcceleration() const { return m_acceleration; }
    void SetAcceleration(const Vector3f& acceleration) { m_acceleration = acceleration; }
    // The value of a named axis, 0 for a name no axis has.
    float GetAxis(const std::string& name) const;
    void SetAxis(const std::string& name, float value) { m_axes[name] = value; }
    // Keys, mouse, acceleration and axes back to rest (the touches stay).
    void ResetKeysAndAxes();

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
    static bool InRange(int code) { return code >= 0 && code < kKeyCodeCount; }

    std::vector<Touch> m_touches;
    std::string m_inputString;
    std::bitset<kKeyCodeCount> m_keyHeld;
    std::bitset<kKeyCodeCount> m_keyDown;
    std::bitset<kKeyCodeCount> m_keyUp;
    Vector2f m_mousePosition;
    Vector3f m_acceleration;
    std::map<std::string, float> m_axes;
};

InputManager& GetInputManager();

}  // namespace rt
