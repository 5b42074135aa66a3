#pragma once
// What an animation writes into. A clip's curves name their targets by path; the owner of
// the animation (a component on a game object, in a scene) answers each path with the
// object's transform there. Targets are looked up on every sample, so objects may come and
// go between samples.
#include <string>

#include "platform/runtime/math/Quaternionf.h"
#include "platform/runtime/math/Vector.h"

namespace rt {

class AnimationTarget {
public:
    virtual ~AnimationTarget() = default;
    virtual Vector3f GetLocalPosition() const = 0;
    virtual void SetLocalPosition(const Vector3f& position) = 0;
    virtual Quaternionf GetLocalRotation() const = 0;
    virtual void SetLocalRotation(const Quaternionf& rotation) = 0;
    virtual Vector3f GetLocalScale() const = 0;
    virtual void SetLocalScale(const Vector3f& scale) = 0;
    // Other animated floats; false when the target has no such attribute.
    virtual bool GetFloat(const std::string& attribute, float* value) const {
        (void)attribute;
        (void)value;
        return false;
    }
    virtual bool SetFloat(const std::string& attribute, float value) {
        (void)attribute;
        (void)value;
        return false;
    }
};

class AnimationBindingResolver {
public:
    virtual ~AnimationBindingResolver() = default;
    // The target at a path below the animated object ("" the object itself); null for none.
    virtual AnimationTarget* ResolveAnimationTarget(const std::string& path) = 0;
};

}  // namespace rt
