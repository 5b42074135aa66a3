/*
 * Holds a clip's node and numeric tracks by handle and plays them at a given time. Playback first
 * turns the time into a TimeIndex, rebuilding the shared list of keyframe times if it is stale,
 * and then passes that one index to each track. The clip owns its tracks, and replacing or
 * destroying them reports a change to the keyframe list.
 */
#include "effects/entity/animation/UiKAnimation.h"

#include <algorithm>
#include <cmath>

#include "effects/entity/skeleton/UiSkeleton.h"

UiKAnimation::UiKAnimation(const std::string& name, float length) : mName(name), mLength(length) {}

UiKAnimation::~UiKAnimation() {
    for (auto& entry : mNodeTrackList) delete entry.second;
    for (auto& entry : mNumericTrackList) delete entry.second;
}

float UiKAnimation::wrapTime(float timePos, float length, bool onlyBeyondLength) {
    // With the flag set, times up to and including the length pass unchanged, so the clip's very
    // end can still be shown instead of jumping to the start.
    if (onlyBeyondLength && !(timePos > length)) return timePos;
    if (!(length > 0.0f)) return 0.0f;
    // With length 2, time 5 gives 5 - 2 * 2 = 1. trunc keeps the sign, so without the flag -2.5
    // gives -0.5. An infinite time has no finite remainder and gives 0.
    const float wrapped = timePos - length * std::trunc(timePos / length);
    return std::isfinite(wrapped) ? wrapped : 0.0f;
}

NodeAnimationTrack* UiKAnimation::createNodeTrack(uint16_t handle) { return createNodeTrack(handle, nullptr); }

NodeAnimationTrack* UiKAnimation::createNodeTrack(uint16_t handle, UiBone* node) {
    // The subscript adds an empty slot for a new handle, and the reference lets the same slot be
    // filled below. A new track has no keyframes yet, so only replacing one changes the list.
    NodeAnimationTrack*& slot = mNodeTrackList[handle];
    if (slot) {
        delete slot;
        _keyFrameListChanged();
    }
    slot = new NodeAnimationTrack(this, handle, node);
    return slot;
}

NodeAnimationTrack* UiKAnimation::getNodeTrack(uint16_t handle) const {
    auto it = mNodeTrackList.find(handle);
    return it == mNodeTrackList.end() ? nullptr : it->second;
}

void UiKAnimation::destroyNodeTrack(uint16_t handle) {
    auto it = mNodeTrackList.find(handle);
    if (it == mNodeTrackList.end()) return;
    delete it->second;
    mNodeTrackList.erase(it);
    _keyFrameListChanged();
}

// Handles without a track are skipped by destroyNodeTrack.
void UiKAnimation::_destroyNodeTracks(const std::set<uint16_t>& tracks) {
    for (uint16_t handle : tracks) destroyNodeTrack(handle);
}

void UiKAnimation::destroyAllNodeTracks() {
    for (auto& entry : mNodeTrackList) delete entry.second;
    mNodeTrackList.clear();
    _keyFrameListChanged();
}

NumericAnimationTrack* UiKAnimation::createNumericTrack(uint16_t handle) {
    NumericAnimationTrack*& slot = mNumericTrackList[handle];
    if (slot) {
        delete slot;
        _keyFrameListChanged();
    }
    slot = new NumericAnimationTrack(this, handle);
    return slot;
}

NumericAnimationTrack* UiKAnimation::getNumericTrack(uint16_t handle) const {
    auto it = mNumericTrackList.find(handle);
    return it == mNumericTrackList.end() ? nullptr : it->second;
}

void UiKAnimation::buildKeyFrameTimeList() {
    mKeyFrameTimes.clear();
    for (auto& entry : mNodeTrackList) entry.second->_collectKeyFrameTimes(mKeyFrameTimes);
    for (auto& entry : mNumericTrackList) entry.second->_collectKeyFrameTimes(mKeyFrameTimes);
    // The index maps refer to positions in the finished list, so both kinds of track must have
    // added their times before any map is built.
    for (auto& entry : mNodeTrackList) entry.second->_buildKeyFrameIndexMap(mKeyFrameTimes);
    for (auto& entry : mNumericTrackList) entry.second->_buildKeyFrameIndexMap(mKeyFrameTimes);
    mKeyFrameTimesDirty = false;
}

TimeIndex UiKAnimation::_getTimeIndex(float timePos) {
    // The rebuild has to precede the search, as the index found is only meaningful for the current
    // list and maps.
    if (mKeyFrameTimesDirty) buildKeyFrameTimeList();
    timePos = wrapTime(timePos, mLength, true);
    // Finds the first keyframe time at or after the given one: with times 0, 1 and 3, time 2 gives
    // index 2, and time 3.5 gives 3, the list's size.
    auto at = std::lower_bound(mKeyFrameTimes.begin(), mKeyFrameTimes.end(), timePos);
    return TimeIndex(timePos, static_cast<uint64_t>(at - mKeyFrameTimes.begin()));
}

void UiKAnimation::apply(UiSkeleton* skeleton, float timePos, float weight) {
    apply(skeleton, timePos, weight, nullptr);
}

void UiKAnimation::apply(UiSkeleton* skeleton, float timePos, float weight, const std::vector<float>* blendMask) {
    if (!skeleton) return;
    const TimeIndex timeIndex = _getTimeIndex(timePos);
    for (auto& entry : mNodeTrackList) {
        float w = weight;
        // The track's handle serves as both mask index and bone handle. Weight 0.5 with a mask
        // entry of 0.4 gives 0.2; handles beyond the mask keep the full weight.
        if (blendMask && entry.first < blendMask->size()) w *= (*blendMask)[entry.first];
        entry.second->applyToNode(skeleton->getBone(entry.first), timeIndex, w);
    }
}

void UiKAnimation::applyToAnimable(UiAnimableValue* anim, float timePos, float weight, float scale) {
    const TimeIndex timeIndex = _getTimeIndex(timePos);
    // Every numeric track feeds the same value in turn, so with the base applyDeltaValue, which
    // replaces, the last track applied determines the result.
    for (auto& entry : mNumericTrackList) entry.second->applyToAnimable(anim, timeIndex, weight, scale);
}
