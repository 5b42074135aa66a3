#pragma once
// An animation event: a function name and its arguments, fired when a playing state passes
// the event's time. A clip keeps copies of the events added to it; a fired event carries the
// state that fired it. The object reference is not owned: it is kept by instance id, so an
// object destroyed meanwhile reads as none.
#include <string>

#include "platform/runtime/core/Object.h"

namespace rt {

class AnimationState;

struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    std::string data;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
    int objectReferenceInstanceID = 0;
    int messageOptions = 0;  // 0: a receiver is required
    AnimationState* animationState = nullptr;

    Object* GetObjectReferenceParameter() const { return Object::IDToPointer(objectReferenceInstanceID); }
    void SetObjectReferenceParameter(Object* object) {
        objectReferenceInstanceID = object ? object->GetInstanceID() : 0;
    }
};

// Whoever wants the events of an animation (its game object's scripts, in a scene).
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void FireAnimationEvent(const AnimationEvent& event) = 0;
};

}  // namespace rt
