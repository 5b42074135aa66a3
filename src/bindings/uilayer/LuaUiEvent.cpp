// ui.Event, ui.EventTouch, ui.EventCustom, ui.Touch, ui.EventDispatcher and the listeners.
#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/ScriptHandle.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/uilayer/UiLayerClasses.h"
#include "platform/engine2d/events/Event.h"
#include "platform/engine2d/events/EventDispatcher.h"
#include "platform/engine2d/events/EventListener.h"
#include "platform/engine2d/events/Touch.h"
#include "platform/engine2d/nodes/Node.h"
#include "script/registry/ToluaFix.h"

namespace zvb {

namespace {

using e2d::Event;
using e2d::EventDispatcher;
using e2d::EventTouch;
using e2d::Touch;

// Binds events, touches, the event dispatcher and its listeners to Lua. Most functions forward one
// call to the engine object, with pairs of them where a script may leave out the last argument. A
// touch listener is made by create, given script functions through registerScriptHandler, and then
// added to the dispatcher. When a touch arrives, the stored callback pushes the touch and the
// event onto the Lua stack and calls the script function. Registration comes in two steps: one
// sets up the classes, the other adds the script handler and its constants to the touch listener.
e2d::Node* Event_getCurrentTarget(Event* e) { return e->getCurrentTarget(); }

std::string EventCustom_getEventName(e2d::EventCustom* e) { return e->getEventName(); }

// The form for a script that passes just the node; the second argument is left to the engine's
// default. The pause and resume pairs below work the same way.
void Dispatcher_removeEventListenersForTarget1(EventDispatcher* d, e2d::Node* n) { d->removeEventListenersForTarget(n); }
// Taken when the script also passes the boolean, which goes on to the engine unchanged.
void Dispatcher_removeEventListenersForTarget2(EventDispatcher* d, e2d::Node* n, bool r) {
    d->removeEventListenersForTarget(n, r);
}
void Dispatcher_pause1(EventDispatcher* d, e2d::Node* n) { d->pauseEventListenersForTarget(n); }
void Dispatcher_pause2(EventDispatcher* d, e2d::Node* n, bool r) { d->pauseEventListenersForTarget(n, r); }
void Dispatcher_resume1(EventDispatcher* d, e2d::Node* n) { d->resumeEventListenersForTarget(n); }
void Dispatcher_resume2(EventDispatcher* d, e2d::Node* n, bool r) { d->resumeEventListenersForTarget(n, r); }
void Dispatcher_removeCustomEventListeners(EventDispatcher* d, std::string name) { d->removeCustomEventListeners(name); }
// Fires a custom event by name alone, with no user data passed along from the script.
void Dispatcher_dispatchCustomEvent(EventDispatcher* d, std::string name) { d->dispatchCustomEvent(name); }
bool Dispatcher_hasEventListener(EventDispatcher* d, std::string id) { return d->hasEventListener(id); }
// The Lua name is getTouchTime, but the engine call behind it is getLastTouchTime.
double Dispatcher_getTouchTime(EventDispatcher* d) { return d->getLastTouchTime(); }

e2d::EventListenerTouchOneByOne* OneByOne_create() { return e2d::EventListenerTouchOneByOne::create(); }

// The kinds registerScriptHandler takes.
enum TouchHandlerKind { kTouchBegan = 0, kTouchMoved = 1, kTouchEnded = 2, kTouchCancelled = 3 };

// registerScriptHandler(function, kind): the function gets (touch, event); a began handler
// claims the touch by returning true.
int OneByOne_registerScriptHandler(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    auto* listener = detail::checkSelf<e2d::EventListenerTouchOneByOne>(L, info);
    // The listener itself is in slot 1 and does not count as an argument.
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        logWrongArgs(info->method, argc, 2);
        return bindingFerror(L, info->binding);
    }
    // Starts outside the valid range of 0 to 3, so it cannot be mistaken for a real kind before
    // the conversion sets it.
    int kind = -1;
    // The checks run left to right, so kind is compared after it has been converted. A kind of 4
    // or -1 is refused here, before the function is referenced, and so leaves nothing in the
    // registry.
    if (!lua_isfunction(L, 2) || !luaval_to_int32(L, 3, &kind, info->binding) || kind < kTouchBegan ||
        kind > kTouchCancelled)
        return bindingFerror(L, info->binding);
    // The handle is captured by the callback below and copied with it into the listener, which
    // keeps the Lua function reachable for as long as the listener holds that callback.
    SharedScriptHandle handle = makeScriptHandle(toluafix_ref_function(L, 2, 0));
    // Shared body of the four callbacks. The push order is the parameter order the script sees,
    // touch first and event second, and the 2 passed to callHandle must match the number of
    // pushes. Without a script state it returns 0, which a began handler reports as a touch not
    // claimed.
    auto call = [handle](Touch* touch, Event* event) {
        lua_State* S = scriptState();
        if (!S) return 0;
        pushRefObject(S, touch, "ui.Touch");
        // Pushed under the base type name ui.Event, not as ui.EventTouch.
        pushRefObject(S, event, "ui.Event");
        return callHandle(handle->get(), 2);
    };
    // The four kinds have separate slots, so one listener can hold a function for each of them.
    // Registering the same kind again replaces the earlier function: two calls with kind 1 leave
    // the second one in onTouchMoved.
    switch (kind) {
        case kTouchBegan:
            // The one kind whose result matters: the integer from the script call becomes the bool
            // the engine reads as the claim. A function that returns nothing truthy leaves the
            // touch to others.
            listener->onTouchBegan = [call](Touch* t, Event* e) { return call(t, e) != 0; };
            break;
        case kTouchMoved:
            // The result is dropped here, as it is for ended and cancelled.
            listener->onTouchMoved = [call](Touch* t, Event* e) { call(t, e); };
            break;
        case kTouchEnded:
            listener->onTouchEnded = [call](Touch* t, Event* e) { call(t, e); };
            break;
        default:
            // The range check above leaves 3 as the one value that can reach the default branch.
            listener->onTouchCancelled = [call](Touch* t, Event* e) { call(t, e); };
            break;
    }
    return 0;
}

}  // namespace

// Sets up the classes, with Event ahead of EventTouch and EventCustom, and EventListener ahead of
// the touch listener, so that a base is in place before a class that names it.
void registerUiLayerEvents(lua_State* L) {
    registerClass(L, classSpec<Event, e2d::Ref>("Event", "lua_uiLayer_Event_"),
                  {
                      {"getType", method<&Event::getType>},
                      {"stopPropagation", method<&Event::stopPropagation>},
                      {"isStopped", method<&Event::isStopped>},
                      {"getCurrentTarget", method<&Event_getCurrentTarget>},
                  });
    // Scripts can put together a touch event themselves: create one here, set its code, add
    // touches with pushTouch, and give it to the dispatcher's dispatchEvent.
    registerClass(L, classSpec<EventTouch, e2d::Event>("EventTouch", "lua_uiLayer_EventTouch_"),
                  {
                      {"new", constructor<EventTouch, &newAutoreleased<EventTouch>>, "constructor"},
                      {"getEventCode", method<&EventTouch::getEventCode>},
                      {"setEventCode", method<&EventTouch::setEventCode>},
                      {"getTouches", method<&EventTouch::getTouches>},
                      // The system's addition.
                      {"pushTouch", method<&EventTouch::pushTouch>},
                  });
    // Has no constructor entry; a script raises a custom event by name through the dispatcher's
    // dispatchCustomEvent.
    registerClass(L, classSpec<e2d::EventCustom, e2d::Event>("EventCustom", "lua_uiLayer_EventCustom_"),
                  {
                      {"getEventName", method<&EventCustom_getEventName>},
                  });
    // A touch made with new gets its values through setTouchInfo before it is of use to an event.
    registerClass(L, classSpec<Touch, e2d::Ref>("Touch", "lua_uiLayer_Touch_"),
                  {
                      {"new", constructor<Touch, &newAutoreleased<Touch>>, "constructor"},
                      {"getId", method<&Touch::getId>},
                      {"getLocation", method<&Touch::getLocation>},
                      {"getPreviousLocation", method<&Touch::getPreviousLocation>},
                      {"getStartLocation", method<&Touch::getStartLocation>},
                      {"getDelta", method<&Touch::getDelta>},
                      {"setTouchInfo", method<&Touch::setTouchInfo>},
                  });
    registerClass(L, classSpec<EventDispatcher, e2d::Ref>("EventDispatcher", "lua_uiLayer_EventDispatcher_"),
                  {
                      {"addEventListenerWithSceneGraphPriority",
                       method<&EventDispatcher::addEventListenerWithSceneGraphPriority>},
                      {"addEventListenerWithFixedPriority", method<&EventDispatcher::addEventListenerWithFixedPriority>},
                      {"removeEventListener", method<&EventDispatcher::removeEventListener>},
                      {"removeEventListenersForTarget",
                       methodByArity<2, &Dispatcher_removeEventListenersForTarget1,
                                     &Dispatcher_removeEventListenersForTarget2>},
                      {"removeCustomEventListeners", method<&Dispatcher_removeCustomEventListeners>},
                      {"removeAllEventListeners", method<&EventDispatcher::removeAllEventListeners>},
                      {"pauseEventListenersForTarget", methodByArity<2, &Dispatcher_pause1, &Dispatcher_pause2>},
                      {"resumeEventListenersForTarget", methodByArity<2, &Dispatcher_resume1, &Dispatcher_resume2>},
                      {"setEnabled", method<&EventDispatcher::setEnabled>},
                      {"isEnabled", method<&EventDispatcher::isEnabled>},
                      {"hasEventListener", method<&Dispatcher_hasEventListener>},
                      {"dispatchEvent", method<&EventDispatcher::dispatchEvent>},
                      {"dispatchCustomEvent", method<&Dispatcher_dispatchCustomEvent>},
                      // The system's additions.
                      {"setTouchTime", method<&EventDispatcher::setTouchTime>},
                      {"getTouchTime", method<&Dispatcher_getTouchTime>},
                  });
    // The common base has no create entry; scripts make the touch listener below and inherit these
    // three methods.
    registerClass(L, classSpec<e2d::EventListener, e2d::Ref>("EventListener", "lua_uiLayer_EventListener_"),
                  {
                      {"setEnabled", method<&e2d::EventListener::setEnabled>},
                      {"isEnabled", method<&e2d::EventListener::isEnabled>},
                      {"checkAvailable", method<&e2d::EventListener::checkAvailable>},
                  });
    // registerScriptHandler is not in this table; registerUiLayerManualEvents adds it.
    registerClass(L,
                  classSpec<e2d::EventListenerTouchOneByOne, e2d::EventListener>(
                      "EventListenerTouchOneByOne", "lua_uiLayer_EventListenerTouchOneByOne_"),
                  {
                      {"create", classFn<&OneByOne_create>},
                      {"setSwallowTouches", method<&e2d::EventListenerTouchOneByOne::setSwallowTouches>},
                      {"isSwallowTouches", method<&e2d::EventListenerTouchOneByOne::isSwallowTouches>},
                  });
}

// Extends a class that registerUiLayerEvents sets up, and finds it by name, so that function has
// to run first and the name must match.
void registerUiLayerManualEvents(lua_State* L) {
    addMembers(L, "ui.EventListenerTouchOneByOne", "lua_uiLayer_EventListenerTouchOneByOne_",
               {{"registerScriptHandler", OneByOne_registerScriptHandler, nullptr,
                 "method (handler: function, kind: integer (EVENT_TOUCH_*)); ui"}});
    // Taken from the same enum that the range check and the switch use, so script and C++ cannot
    // drift apart. For example, EVENT_TOUCH_ENDED is 2 and leads to onTouchEnded.
    addConstants(L, "ui.EventListenerTouchOneByOne",
                 {{"EVENT_TOUCH_BEGAN", kTouchBegan},
                  {"EVENT_TOUCH_MOVED", kTouchMoved},
                  {"EVENT_TOUCH_ENDED", kTouchEnded},
                  {"EVENT_TOUCH_CANCELLED", kTouchCancelled}});
}

}  // namespace zvb
