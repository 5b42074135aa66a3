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

void InputManager::NextFrame() {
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
