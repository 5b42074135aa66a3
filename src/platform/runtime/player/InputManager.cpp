/*
 * Keeps the input state that the player feeds in and the runtime reads: touches, keys, axes,
 * pointer and acceleration. Setters record changes during a frame, and NextFrame then clears the
 * one-frame key edges and ages the touches, so it belongs after the frame's readers have run.
 */
#include "platform/runtime/player/InputManager.h"

#include <algorithm>

namespace rt {

bool InputManager::GetTouch(int index, Touch& out) const {
    if (index < 0 || index >= GetTouchCount()) return false;
    out = m_touches[static_cast<size_t>(index)];
    return true;
}

bool InputManager::SetTouch(int fingerId, float x, float y, int phase) {
    for (Touch& t : m_touches) {
        if (t.fingerId != fingerId) continue;
        // Taken before the position is overwritten: (10, 20) to (15, 18) gives (5, -2). A second
        // update in the same frame replaces the delta rather than adding to it.
        t.deltaPosition = Vector2f(x, y) - t.position;
        t.position = Vector2f(x, y);
        t.phase = phase;
        return true;
    }
    if (GetTouchCount() >= kMaxTouches) return false;
    Touch t;
    t.fingerId = fingerId;
    t.position = Vector2f(x, y);
    t.phase = phase;
    m_touches.push_back(t);
    return true;
}

void InputManager::SetKeyState(int code, bool down) {
    if (code < 1 || code >= kKeyCodeCount) return;
    const size_t i = static_cast<size_t>(code);
    if (down) {
        // Only a change from up to down counts, so key repeat gives no new press.
        if (!m_keyHeld[i]) m_keyDown[i] = true;
        m_keyHeld[i] = true;
    } else {
        if (m_keyHeld[i]) m_keyUp[i] = true;
        m_keyHeld[i] = false;
    }
}

float InputManager::GetAxis(const std::string& name) const {
    auto it = m_axes.find(name);
    return it == m_axes.end() ? 0.0f : it->second;
}

// Held keys are dropped without an up edge; touches are left alone.
void InputManager::ResetKeysAndAxes() {
    m_keyHeld.reset();
    m_keyDown.reset();
    m_keyUp.reset();
    m_mousePosition = Vector2f();
    m_acceleration = Vector3f();
    m_axes.clear();
}

void InputManager::NextFrame() {
    // Only the edges go; held keys stay held.
    m_keyDown.reset();
    m_keyUp.reset();
    m_touches.erase(std::remove_if(m_touches.begin(), m_touches.end(),
                                   [](const Touch& t) { return t.phase == kTouchEnded || t.phase == kTouchCanceled; }),
                    m_touches.end());
    for (Touch& t : m_touches) {
        t.phase = kTouchStationary;
        t.deltaPosition = Vector2f();
    }
}

InputManager& GetInputManager() {
    static InputManager manager;
    return manager;
}

}  // namespace rt
