#pragma once
// One clip as an animation plays it: enabled, weight, time, speed, wrap mode, layer, blend
// mode and the transforms it is limited to. A tracked reference: scripts hold it by proxy,
// and the proxy is cut when the state goes (its clip removed, its animation destroyed).
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/animation/AnimationClip.h"
#include "platform/runtime/core/TrackedReferenceBase.h"

namespace rt {

class LegacyAnimation;

enum AnimationBlendMode : int { kBlendModeBlend = 0, kBlendModeAdditive = 1 };

class AnimationState : public TrackedReferenceBase {
public:
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    AnimationClip* GetClip() const { return m_Clip.get(); }
    const std::shared_ptr<AnimationClip>& GetClipRef() const { return m_Clip; }

    bool GetEnabled() const { return m_Enabled; }
    // Enabling a stopped state plays it from its time; disabling stops its fades too.
    void SetEnabled(bool enabled);
    float GetWeight() const { return m_Weight; }
    // Sets the weight at once, ending a fade.
    void SetWeight(float weight);
    // Default (0) leaves the wrap mode to the animation.
    WrapMode GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(WrapMode mode) { m_WrapMode = mode; }
    // The wrap mode the state plays with: its own, else the animation's, else Once.
    WrapMode GetEffectiveWrapMode() const;
    // Seconds since the start, not wrapped. Setting it fires no events for the time skipped.
    float GetTime() const { return m_Time; }
    void SetTime(float time);
    // Time over length (0 for a clip without length).
    float GetNormalizedTime() const;
    void SetNormalizedTime(float normalizedTime);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    // Speed over length: the change of the normalised time per second.
    float GetNormalizedSpeed() const;
    void SetNormalizedSpeed(float normalizedSpeed);
    float GetLength() const { return m_Clip ? m_Clip->GetLength() : 0.0f; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }
    AnimationBlendMode GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(AnimationBlendMode mode) { m_BlendMode = mode == kBlendModeAdditive ? mode : kBlendModeBlend; }

    // Limits the state to the transform at `path` (and, recursive, everything below it). A
    // state without mixing transforms animates every path of its clip.
    void AddMixingTransform(const std::string& path, bool recursive = true);
    // False when the path was not a mixing transform.
    bool RemoveMixingTransform(const std::string& path);
    bool AnimatesPath(const std::string& path) const;

    // The time within the clip (from its start) that the current time samples.
    float GetLocalTime() const;

private:
    friend class LegacyAnimation;
    AnimationState(LegacyAnimation* owner, const std::string& name, std::shared_ptr<AnimationClip> clip);

    void Stop();
    void FadeTo(float target, float length, bool stopWhenFaded);

    struct MixingTransform {
        std::string path;
        bool recursive;
    };

    LegacyAnimation* m_Owner;
    std::string m_Name;
    std::shared_ptr<AnimationClip> m_Clip;
    bool m_Enabled = false;
    float m_Weight = 0.0f;
    float m_Time = 0.0f;
    float m_Speed = 1.0f;
    WrapMode m_WrapMode = kWrapDefault;
    int m_Layer = 0;
    AnimationBlendMode m_BlendMode = kBlendModeBlend;
    std::vector<MixingTransform> m_Mixing;

    // A fade: the weight moves towards the target at a fixed rate; reaching 0 may stop it.
    bool m_Fading = false;
    float m_FadeTarget = 0.0f;
    float m_FadeRate = 0.0f;
    float m_FadeTimeLeft = 0.0f;
    bool m_StopWhenFaded = false;
    // Events from the state's current time onwards, that time included, on the next step.
    bool m_EventsFromStart = true;
    // A copy made by a queued play: it waits, then plays once and goes.
    bool m_QueuedClone = false;
    std::string m_QueuedFrom;
    bool m_WaitingInQueue = false;
    float m_QueueFade = 0.0f;
    int m_QueuePlayMode = 0;
    bool m_Doomed = false;
};

}  // namespace rt
