#pragma once
// The 2D event dispatcher. Listeners hear events whose id matches theirs, in priority order:
// fixed priorities below 0 (lowest first), then the listeners tied to nodes (the node drawn on
// top first: higher global z, then later in drawing order), then fixed priorities above 0.
// Listeners tied to a node hear nothing while the node is not in a running scene. The
// dispatcher holds a reference to each listener. Listeners may add and remove listeners while
// an event is being dispatched: a removed one hears nothing more, an added one hears the
// next event. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine2d/base/Ref.h"

namespace e2d {

class Event;
class EventCustom;
class EventKeyboard;
class EventListener;
class EventListenerCustom;
class EventTouch;
class Node;

class EventDispatcher : public Ref {
public:
    EventDispatcher() = default;
    ~EventDispatcher() override;

    // A listener already registered, or one whose callbacks are missing, is refused.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 belongs to the scene graph and is refused.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A custom listener at fixed priority 1.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    bool hasEventListener(const std::string& listenerID) const;

    void setEnabled(bool enabled) { m_isEnabled = enabled; }
    bool isEnabled() const { return m_isEnabled; }

    // Touch events first stamp the last touch time with the director's engine time.
    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // A node's drawing order changed; the order is worked out again at the next dispatch.
    void setDirtyForNode(Node* node);
    unsigned getDirtyCount() const { return m_dirtyCount; }

    // Engine seconds of the last touch event (or of the last render resume).
    double getLastTouchTime() const { return m_lastTouchTime; }
    void setTouchTime(double seconds) { m_lastTouchTime = seconds; }

private:
    void addListener(EventListener* listener);
    void sortedListeners(const std::string& listenerID, std::vector<EventListener*>& out) const;
    void dispatchTouchEvent(EventTouch* event);
    void dispatchKeyboardEvent(EventKeyboard* event);
    void unregister(EventListener* listener);
    void endDispatch();

    std::vector<EventListener*> m_listeners;  // registered ones in the order they came
    std::vector<EventListener*> m_toAdd;      // added during a dispatch
    std::vector<EventListener*> m_toRelease;  // removed during a dispatch
    int m_inDispatch = 0;
    bool m_isEnabled = false;
    unsigned m_dirtyCount = 0;
    double m_lastTouchTime = 0.0;
};

}  // namespace e2d
