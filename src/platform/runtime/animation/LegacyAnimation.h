#pragma once
// The runtime's legacy animation without its component: a list of clips, one state per clip,
// playing, cross-fading, blending and queueing them, stepping them on the clock, firing
// their events and sampling them into targets. A component owns one, answers its target
// paths (AnimationBindingResolver) and receives its events (AnimationEventReceiver).
//
// Blending, per animated value: states of higher layers take their weights first; a layer
// whose weights add up to more than what is left is scaled down to it, and lower layers share
// what remains. The weights that reach a value are then normalised, so one state at weight
// 0.5 still sets it fully; a value no state animates is left as it is. Rotations are blended
// in one hemisphere and normalised. Additive states add their change since their clip's
// first frame, times their weight, on top. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/animation/AnimationClip.h"
#include "platform/runtime/animation/AnimationEvent.h"
#include "platform/runtime/animation/AnimationState.h"
#include "platform/runtime/animation/AnimationTarget.h"

namespace rt {

enum PlayMode : int { kStopSameLayer = 0, kStopAll = 4 };
enum QueueMode : int { kCompleteOthers = 0, kPlayNow = 2 };
enum AnimationCullingType : int {
    kCullAlwaysAnimate = 0,
    kCullBasedOnRenderers = 1,
    kCullBasedOnClipBounds = 2,
    kCullBasedOnUserBounds = 3,
};

class LegacyAnimation {
public:
    LegacyAnimation();
    ~LegacyAnimation();
    LegacyAnimation(const LegacyAnimation&) = delete;
    LegacyAnimation& operator=(const LegacyAnimation&) = delete;

    void SetResolver(AnimationBindingResolver* resolver) { m_Resolver = resolver; }
    void SetEventReceiver(AnimationEventReceiver* receiver) { m_Receiver = receiver; }

    // The default clip (what PlayDefaultAnimation plays); null for none.
    AnimationClip* GetClip() const { return m_DefaultClip.get(); }
    void SetClip(std::shared_ptr<AnimationClip> clip) { m_DefaultClip = std::move(clip); }

    // Adds a clip under a name (a copy of it when the name is not the clip's own), with a new
    // state. A state of that name takes the new clip instead. Null does nothing.
    void AddClip(const std::shared_ptr<AnimationClip>& clip, const std::string& name);
    // The frames first to last of a clip as a clip of their own (AnimationClip::CopyFrames).
    void AddClip(const std::shared_ptr<AnimationClip>& clip, const std::string& name, int firstFrame, int lastFrame,
                 bool addLoopFrame);
    // The clip list of another animation (the clips shared, with what each was copied from)
    // added to this one, each with a new state; names this one has already are left out.
    void AddClipsOf(const LegacyAnimation& other);
    // Removes every entry of the clip and the states playing it. Null does nothing.
    void RemoveClip(const AnimationClip* clip);
    void RemoveClip(const std::string& name);
    int GetClipCount() const { return static_cast<int>(m_Clips.size()); }
    // The clip at an index of the clip list (as the animation plays it: a copy for a clip added
    // under another name); null outside the list.
    std::shared_ptr<AnimationClip> GetClipAtIndex(int index) const;

    // States are made with their clips; this only keeps the call the runtime has.
    void BuildAnimationStates() {}
    int GetStateCount() const { return static_cast<int>(m_States.size()); }
    AnimationState* GetState(const std::string& name) const;
    AnimationState* GetStateAtIndex(int index) const;
    // The state that plays a clip (added as it is, or copied from it), queued copies aside;
    // null for none.
    AnimationState* GetStateByClip(const AnimationClip* clip) const;
    // The state's index in this animation, -1 when it is not one of its states.
    int IndexOfState(const AnimationState* state) const;

    // Play: the state at full weight at once; the others of its layer (or all) stop.
    bool PlayDefaultAnimation(PlayMode mode = kStopSameLayer);
    bool Play(const std::string& name, PlayMode mode = kStopSameLayer);
    bool PlayAtIndex(int index, PlayMode mode = kStopSameLayer);
    bool Play(AnimationState& state, PlayMode mode = kStopSameLayer);
    // Cross-fade: the state fades in to 1 over fadeLength seconds, the others of its layer (or
    // all) fade out and stop. False when there is no such state.
    bool CrossFade(const std::string& name, float fadeLength = 0.3f, PlayMode mode = kStopSameLayer);
    bool CrossFadeAtIndex(int index, float fadeLength = 0.3f, PlayMode mode = kStopSameLayer);
    bool CrossFade(AnimationState& state, float fadeLength = 0.3f, PlayMode mode = kStopSameLayer);
    // Blend: the state's weight moves to targetWeight over fadeLength; nothing else changes.
    bool Blend(const std::string& name, float targetWeight = 1.0f, float fadeLength = 0.3f);
    bool Blend(AnimationState& state, float targetWeight = 1.0f, float fadeLength = 0.3f);
    // A copy of the state that plays once and goes: it cross-fades in when the others it
    // waits for (its layer, or all) are within fadeLength of their end, or at once.
    AnimationState* CrossFadeQueued(const std::string& name, float fadeLength = 0.3f,
                                    QueueMode queue = kCompleteOthers, PlayMode mode = kStopSameLayer);
    AnimationState* PlayQueued(const std::string& name, QueueMode queue = kCompleteOthers,
                               PlayMode mode = kStopSameLayer);

    // Stop: disabled and rewound.
    void Stop();
    void Stop(const std::string& name);
    void Stop(AnimationState& state);
    void Rewind();
    void Rewind(const std::string& name);
    bool IsPlaying() const;
    // The named state or a queued copy of it plays.
    bool IsPlaying(const std::string& name) const;

    // States of a synchronised layer play at one normalised speed (their weighted mean) and a
    // state entering it takes the normalised time of the one playing there.
    void SyncLayer(int layer);
    const std::vector<int>& GetSyncedLayers() const { return m_SyncedLayers; }

    // Writes the enabled states at their current times into the targets.
    void Sample();
    // One step of `deltaTime` seconds: queued states start, times and fades move, the states
    // are sampled (a state that ends shows its last frame), ended states stop, then the events
    // passed are fired.
    void Update(float deltaTime);

    WrapMode GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(WrapMode mode) { m_WrapMode = mode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool value) { m_PlayAutomatically = value; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool value) { m_AnimatePhysics = value; }
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type) { m_CullingType = type; }

private:
    struct FiredEvent {
        AnimationEvent event;
        AnimationState* state;
    };

    bool IsSyncedLayer(int layer) const;
    // Stops (mode kStopAll: every state, else those of the layer) other than `keep`.
    void StopOthers(const AnimationState& keep, PlayMode mode);
    void FadeOutOthers(const AnimationState& keep, float fadeLength, PlayMode mode);
    void TakeLayerPhase(AnimationState& state);
    void StartQueued();
    void Advance(float deltaTime, std::vector<AnimationState*>& ending, std::vector<FiredEvent>& events);
    void CollectEvents(AnimationState& state, float from, float to, std::vector<FiredEvent>& events);
    void SampleStates();
    // Destroys states marked to go (queued copies that ended).
    void Purge();
    AnimationState* AddState(const std::string& name, std::shared_ptr<AnimationClip> clip);

    AnimationBindingResolver* m_Resolver = nullptr;
    AnimationEventReceiver* m_Receiver = nullptr;
    std::shared_ptr<AnimationClip> m_DefaultClip;
    // A clip added under another name is a copy; `source` is the clip it copies.
    struct ClipEntry {
        std::shared_ptr<AnimationClip> clip;
        const AnimationClip* source;
    };
    std::vector<ClipEntry> m_Clips;
    std::vector<std::unique_ptr<AnimationState>> m_States;
    std::vector<int> m_SyncedLayers;
    WrapMode m_WrapMode = kWrapDefault;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int m_CullingType = kCullAlwaysAnimate;
    // Cleared by the destructor: an event handler that destroys the animation ends the firing.
    std::shared_ptr<bool> m_Alive;
};

}  // namespace rt
