/*
 * Defines the ids under which the dispatcher looks up touch and keyboard listeners, and creates
 * listeners that are autoreleased, so a caller must register or retain one before the pool is
 * cleared.
 */
#include "platform/engine2d/events/EventListener.h"

namespace e2d {

// The dispatcher selects by id alone and then casts to the matching class, so these must differ
// from each other and from custom event names.
const char* const EventListenerTouchOneByOne::LISTENER_ID = "__ui_touch_one_by_one";
const char* const EventListenerTouchAllAtOnce::LISTENER_ID = "__ui_touch_all_at_once";
const char* const EventListenerKeyboard::LISTENER_ID = "__ui_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create() {
    EventListenerKeyboard* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    EventListenerTouchOneByOne* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    EventListenerTouchAllAtOnce* l = new EventListenerTouchAllAtOnce();
    l->autorelease();
    return l;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* l = new EventListenerCustom(eventName, callback);
    l->autorelease();
    return l;
}

}  // namespace e2d
