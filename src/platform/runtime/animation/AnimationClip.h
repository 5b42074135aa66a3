#pragma once
// An animation clip: float curves bound to a transform path (relative to the animated
// object, "" for the object itself, "a/b" below it) and an attribute, with a frame rate, a
// wrap mode and events. The transform attributes are "m_LocalPosition.x" (.y, .z),
// "m_LocalRotation.x" (.y, .z, .w) and "m_LocalScale.x" (.y, .z), also accepted without the
// "m_" and with a lower-case first letter ("localPosition.x"); any other attribute is a
// float the target may know. The clip's range runs from its first to its last key.
//
// Clips are shared by the animations that play them (std::shared_ptr). A clip the runtime
// makes as an asset (CreateAnimationClipAsset: scripts' clips) is also held by the runtime's
// asset list until it is destroyed or released unused. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/animation/AnimationCurve.h"
#include "platform/runtime/animation/AnimationEvent.h"
#include "platform/runtime/core/Object.h"

namespace rt {

enum : int { kClassAnimationClip = 74 };

enum class AnimationChannel : int { Position, Rotation, Scale, Float };

// An attribute taken apart: the channel and, for the transform channels, the component
// (0 x, 1 y, 2 z, 3 w). False for a transform attribute with an unknown component.
bool ParseAnimationAttribute(const std::string& attribute, AnimationChannel* channel, int* component);

struct AnimationClipCurve {
    std::string path;
    std::string attribute;  // in the "m_" form for transform attributes
    AnimationCurve curve;
    AnimationChannel channel = AnimationChannel::Float;
    int component = 0;
};

class AnimationClip : public Object, public std::enable_shared_from_this<AnimationClip> {
public:
    AnimationClip() : Object(kClassAnimationClip) {}
    explicit AnimationClip(const std::string& name) : Object(kClassAnimationClip), m_Name(name) {}

    const std::string& GetName() const override { return m_Name; }
    void SetName(const std::string& name) override { m_Name = name; }

    // Binds a curve; an empty curve removes the binding. False for a malformed transform attribute.
    bool SetCurve(const std::string& path, const std::string& attribute, const AnimationCurve& curve);
    void ClearCurves();
    const std::vector<AnimationClipCurve>& GetCurves() const { return m_Curves; }
    // Moves rotation keys into one hemisphere, key after key, so that blending between them
    // takes the short way. Rotation curves of one path are first keyed at the same times.
    void EnsureQuaternionContinuity();

    float GetStartTime() const;
    float GetStopTime() const;
    float GetLength() const { return GetStopTime() - GetStartTime(); }
    float GetFrameRate() const { return m_FrameRate; }
    void SetFrameRate(float rate) { m_FrameRate = rate > 0.0f ? rate : m_FrameRate; }
    WrapMode GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(WrapMode mode) { m_WrapMode = mode; }

    // Adds a copy of the event (without a state), in time order after events of the same time.
    void AddEvent(const AnimationEvent& event);
    const std::vector<AnimationEvent>& GetEvents() const { return m_Events; }

    // Moves on every change of the curves, so users know to look again.
    unsigned GetCurveVersion() const { return m_CurveVersion; }

    // Lets go of the asset list's hold; animations playing the clip keep theirs. A clip that
    // nothing shares is deleted.
    void DestroyAsset() override;

    // A copy under another name.
    std::shared_ptr<AnimationClip> Clone(const std::string& name) const;
    // The frames first to last (at the frame rate) as a clip of their own starting at 0, with
    // the events among them; with a loop frame, one frame more that repeats the first.
    std::shared_ptr<AnimationClip> CopyFrames(const std::string& name, int firstFrame, int lastFrame,
                                              bool addLoopFrame) const;

private:
    std::string m_Name;
    std::vector<AnimationClipCurve> m_Curves;
    std::vector<AnimationEvent> m_Events;
    float m_FrameRate = 60.0f;
    WrapMode m_WrapMode = kWrapDefault;
    unsigned m_CurveVersion = 0;
};

// A new empty clip held by the runtime's asset list (the object creation scripts use).
std::shared_ptr<AnimationClip> CreateAnimationClipAsset(const std::string& name = std::string());
// Drops the asset list's hold on clips nothing else holds (they are deleted); the number let go.
int ReleaseUnusedAnimationClips();

}  // namespace rt
