#pragma once
// Listeners of the 2D event dispatcher. A listener is tied either to a node (scene-graph
// priority: the node drawn on top hears first, and only while the node is in a running
// scene) or to a fixed priority (below 0: before the scene graph, above 0: after it).
#include <functional>
#include <string>
#include <vector>

#include "platform/engine2d/base/Ref.h"

namespace e2d {

class Event;
class EventCustom;
class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { UNKNOWN, TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, CUSTOM };

    Type getType() const { return m_type; }
    // Listeners hear the events whose id equals theirs.
    const std::string& getListenerID() const { return m_listenerID; }
    virtual bool checkAvailable() const = 0;

    void setEnabled(bool enabled) { m_isEnabled = enabled; }
    bool isEnabled() const { return m_isEnabled; }

    // The dispatcher's bookkeeping.
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    bool isRegistered() const { return m_isRegistered; }
    void setRegistered(bool registered) { m_isRegistered = registered; }
    Node* getAssociatedNode() const { return m_node; }
    void setAssociatedNode(Node* node) { m_node = node; }
    int getFixedPriority() const { return m_fixedPriority; }
    void setFixedPriority(int priority) { m_fixedPriority = priority; }

protected:
    EventListener(Type type, const std::string& listenerID) : m_type(type), m_listenerID(listenerID) {}

private:
    Type m_type;
    std::string m_listenerID;
    bool m_isEnabled = true;
    bool m_paused = true;
    bool m_isRegistered = false;
    Node* m_node = nullptr;
    int m_fixedPriority = 0;
};

// Touches one at a time: a listener that answers true to a touch's began claims it and hears
// its moves and its end; with swallowing on, a claimed touch reaches no listener after it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static const char* const LISTENER_ID;
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { m_swallowTouches = swallow; }
    bool isSwallowTouches() const { return m_swallowTouches; }
    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }

    std::vector<Touch*>& claimedTouches() { return m_claimedTouches; }

private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE, LISTENER_ID) {}
    bool m_swallowTouches = false;
    std::vector<Touch*> m_claimedTouches;
};

// All touches of a phase at once (those no one-by-one listener swallowed).
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const char* const LISTENER_ID;
    static EventListenerTouchAllAtOnce* create();

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

    bool checkAvailable() const override {
        return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
    }

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID) {}
};

// Keys pressed and released.
class EventListenerKeyboard : public EventListener {
public:
    static const char* const LISTENER_ID;
    static EventListenerKeyboard* create();

    std::function<void(int keyCode, Event*)> onKeyPressed;
    std::function<void(int keyCode, Event*)> onKeyReleased;

    bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD, LISTENER_ID) {}
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName, const std::function<void(EventCustom*)>& callback);
    bool checkAvailable() const override { return static_cast<bool>(m_callback); }
    void onEvent(EventCustom* event) {
        if (m_callback) m_callback(event);
    }

private:
    EventListenerCustom(const std::string& eventName, const std::function<void(EventCustom*)>& callback)
        : EventListener(Type::CUSTOM, eventName), m_callback(callback) {}
    std::function<void(EventCustom*)> m_callback;
};

}  // namespace e2d
