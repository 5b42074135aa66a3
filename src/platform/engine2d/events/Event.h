#pragma once
// Events the 2D event dispatcher hands to listeners: touches (one event per phase carrying
// the touches of that phase), keys, and custom events by name.
#include <string>
#include <vector>

#include "platform/engine2d/base/Ref.h"

namespace e2d {

class Node;
class Touch;

class Event : public Ref {
public:
    enum class Type { TOUCH, KEYBOARD, ACCELERATION, MOUSE, FOCUS, GAME_CONTROLLER, CUSTOM };

    explicit Event(Type type) : m_type(type) {}
    Type getType() const { return m_type; }
    // Stops the dispatch to the listeners after the current one.
    void stopPropagation() { m_isStopped = true; }
    bool isStopped() const { return m_isStopped; }
    // The node of the listener being called (null for listeners without a node).
    Node* getCurrentTarget() const { return m_currentTarget; }
    void setCurrentTarget(Node* target) { m_currentTarget = target; }
    void resetStopped() { m_isStopped = false; }

private:
    Type m_type;
    bool m_isStopped = false;
    Node* m_currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    static constexpr int MAX_TOUCHES = 32;
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

    EventTouch() : Event(Type::TOUCH) {}
    ~EventTouch() override;
    EventCode getEventCode() const { return m_eventCode; }
    void setEventCode(EventCode code) { m_eventCode = code; }
    // The touches the view sets are not retained: they belong to the view that reports them.
    // A new list lets go of the touches pushed before.
    const std::vector<Touch*>& getTouches() const { return m_touches; }
    // Appends a touch and keeps it alive while it is listed (a script's touch would otherwise
    // be gone with the next autorelease pool clear).
    void pushTouch(Touch* touch);

private:
    void releasePushed();

    EventCode m_eventCode = EventCode::BEGAN;
    std::vector<Touch*> m_touches;
    std::vector<Touch*> m_pushed;  // retained by pushTouch
};

// A key of a keyboard or of the device (back, menu, the directional pad), pressed or released.
class EventKeyboard : public Event {
public:
    enum class KeyCode {
        KEY_NONE,
        KEY_BACK,
        KEY_MENU,
        KEY_ENTER,
        KEY_DPAD_UP,
        KEY_DPAD_DOWN,
        KEY_DPAD_LEFT,
        KEY_DPAD_RIGHT,
        KEY_DPAD_CENTER,
        KEY_PLAY,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed) : Event(Type::KEYBOARD), m_keyCode(keyCode), m_isPressed(isPressed) {}
    KeyCode getKeyCode() const { return m_keyCode; }
    bool isPressed() const { return m_isPressed; }

private:
    KeyCode m_keyCode;
    bool m_isPressed;
};

// The device's key codes the engine knows (Android's KEYCODE_ values); KEY_NONE for others.
EventKeyboard::KeyCode keyCodeFromAndroid(int androidKeyCode);

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName) : Event(Type::CUSTOM), m_eventName(eventName) {}
    const std::string& getEventName() const { return m_eventName; }
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }

private:
    std::string m_eventName;
    void* m_userData = nullptr;
};

}  // namespace e2d
