#pragma once
// The animation states of one user under their clip names, and apart from them the states
// that are enabled, in the order they were enabled (the order a skeleton applies them in;
// enabling an enabled state again moves it to the end). Every change counts.
//
// Main thread only.
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "effects/entity/animation/UiAnimationState.h"

class UiAnimationStateSet {
public:
    typedef std::map<std::string, UiAnimationState*> AnimationStateMap;
    typedef std::list<UiAnimationState*> EnabledAnimationStateList;

    UiAnimationStateSet();
    // Copies of the other's states, enabled in the other's order.
    UiAnimationStateSet(const UiAnimationStateSet& rhs);
    UiAnimationStateSet& operator=(const UiAnimationStateSet&) = delete;
    ~UiAnimationStateSet();

    // A state of a name that has one already takes its place.
    UiAnimationState* createAnimationState(const std::string& animName, float timePos, float length,
                                           float weight = 1.0f, bool enabled = false);
    UiAnimationState* getAnimationState(const std::string& name) const;
    bool hasAnimationState(const std::string& name) const { return mAnimationStates.count(name) != 0; }
    void removeAnimationState(const std::string& name);
    void removeAllAnimationStates();

    void _notifyDirty() { ++mDirtyFrameNumber; }
    void _notifyAnimationStateEnabled(UiAnimationState* target, bool enabled);
    uint64_t getDirtyFrameNumber() const { return mDirtyFrameNumber; }

    const AnimationStateMap& getAnimationStates() const { return mAnimationStates; }
    const EnabledAnimationStateList& getEnabledAnimationStates() const { return mEnabledAnimationStates; }
    bool hasEnabledAnimationState() const { return !mEnabledAnimationStates.empty(); }

private:
    uint64_t mDirtyFrameNumber = 0xFFFFFFFFull;
    AnimationStateMap mAnimationStates;
    EnabledAnimationStateList mEnabledAnimationStates;
};
