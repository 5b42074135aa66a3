/*
 * Keeps the touches pushed onto an event retained until the event lets them go, and turns Android
 * key codes into the engine's keys through a small table.
 */
#include "platform/engine2d/events/Event.h"

#include "platform/engine2d/events/Touch.h"

namespace e2d {

EventTouch::~EventTouch() { releasePushed(); }

void EventTouch::pushTouch(Touch* touch) {
    if (!touch) return;
    touch->retain();
    m_pushed.push_back(touch);
    m_touches.push_back(touch);
}

void EventTouch::releasePushed() {
    // Swapping empties the member before the releases, so a second call finds nothing to release.
    std::vector<Touch*> pushed;
    pushed.swap(m_pushed);
    for (Touch* t : pushed) t->release();
}

EventKeyboard::KeyCode keyCodeFromAndroid(int androidKeyCode) {
    typedef EventKeyboard::KeyCode K;
    struct Entry {
        int android;
        K key;
    };
    static const Entry kMap[] = {
        {4, K::KEY_BACK},        {82, K::KEY_MENU},        {66, K::KEY_ENTER},       {19, K::KEY_DPAD_UP},
        {20, K::KEY_DPAD_DOWN},  {21, K::KEY_DPAD_LEFT},   {22, K::KEY_DPAD_RIGHT},  {23, K::KEY_DPAD_CENTER},
        {85, K::KEY_PLAY},
    };
    // A linear search: 82 gives KEY_MENU, while a code without a row, such as 24, falls through to
    // KEY_NONE.
    for (const Entry& e : kMap)
        if (e.android == androidKeyCode) return e.key;
    return K::KEY_NONE;
}

}  // namespace e2d
