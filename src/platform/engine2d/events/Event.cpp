#include "platform/engine2d/events/Event.h"

#include "platform/engine2d/events/Touch.h"

namespace e2d {

EventTouch::~EventTouch() { releasePushed(); }

void EventTouch::setTouches(const std::vector<Touch*>& touches) {
    releasePushed();
    m_touches = touches;
}

void EventTouch::pushTouch(Touch* touch) {
    if (!touch) return;
    touch->retain();
    m_pushed.push_back(touch);
    m_touches.push_back(touch);
}

void EventTouch::releasePushed() {
    std::vector<Touch*> pushed;
    pushed.swap(m_pushed);
    for (Touch* t : pushed) t->release();
}

}  // namespace e2d
