#pragma once
// An animation event: a function name and its arguments, fired when a playing state passes
// the event's time. A clip keeps copies of the events added to it; a fired event carries the
// state that fired it. The object reference is not owned.
#include <string>

namespace rt {

class Object;
class AnimationState;

struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    std::string data;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
    Object* objectReferenceParameter = nullptr;
    int messageOptions = 0;  // 0: a receiver is required
    AnimationState* animationState = nullptr;
};

// Whoever wants the events of an animation (its game object's scripts, in a scene).
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void FireAnimationEvent(const AnimationEvent& event) = 0;
};

}  // namespace rt
