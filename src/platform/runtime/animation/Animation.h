#pragma once
// The runtime's legacy animation component (class 111): a LegacyAnimation on a game object.
// The paths of its clips' curves name transforms at and below the object ("" the object
// itself, "a/b" as Transform::Find goes), looked up on every sample, so bones may come and
// go. Its events go to the components of its object that receive animation events.
//
// The player loop's animation pass (UpdateSceneAnimations) steps every enabled animation on
// an object active in its hierarchy by the frame's delta time; the first pass that sees one
// that plays automatically plays its default clip. An animation destroyed by one of its
// event handlers stops there. Main thread only.
#include <map>
#include <string>

#include "platform/runtime/animation/LegacyAnimation.h"
#include "platform/runtime/math/AABB.h"
#include "platform/runtime/behaviour/Behaviour.h"

namespace rt {

class Transform;

enum : int { kClassAnimation = 111 };

class Animation : public Behaviour, private AnimationBindingResolver, private AnimationEventReceiver {
public:
    Animation();
    ~Animation() override;

    LegacyAnimation& GetLegacyAnimation() { return m_Animation; }
    const LegacyAnimation& GetLegacyAnimation() const { return m_Animation; }

    // The bounds the culling by user bounds uses, in the object's space.
    const AABB& GetLocalBounds() const { return m_LocalBounds; }
    void SetLocalBounds(const AABB& bounds) { m_LocalBounds = bounds; }

    // The curve path of a transform at or below the animated object; false for one elsewhere.
    bool GetPathOf(const Transform& target, std::string* path) const;

    // Clips (shared), default clip, modes, bounds and synchronised layers; no play state.
    void CopyPropertiesFrom(const Component& source) override;

    // The live animation component a state belongs to; null for a state of none, or one that
    // is gone (the pointer is only compared).
    static Animation* OwnerOf(const AnimationState* state);

private:
    friend void UpdateSceneAnimations(float deltaTime);

    // What the curves write into: a transform of the object's hierarchy.
    class TransformTarget : public AnimationTarget {
    public:
        Transform* transform = nullptr;
        Vector3f GetLocalPosition() const override;
        void SetLocalPosition(const Vector3f& position) override;
        Quaternionf GetLocalRotation() const override;
        void SetLocalRotation(const Quaternionf& rotation) override;
        Vector3f GetLocalScale() const override;
        void SetLocalScale(const Vector3f& scale) override;
    };

    AnimationTarget* ResolveAnimationTarget(const std::string& path) override;
    void FireAnimationEvent(const AnimationEvent& event) override;

    LegacyAnimation m_Animation;
    AABB m_LocalBounds;
    bool m_AutoPlayDone = false;
    std::map<std::string, TransformTarget> m_Targets;
};

// The animation pass of one frame.
void UpdateSceneAnimations(float deltaTime);

}  // namespace rt
