/*
 * Keeps key frames sorted by time and finds the two around a moment, with the fraction between
 * them. Adding or removing keys notifies the parent through keyFramesChanged. For lookup without a
 * search, times are first gathered into one sorted list by _collectKeyFrameTimes, and
 * _buildKeyFrameIndexMap then maps that finished list to this track's keys. getKeyFramesAtTime
 * uses the map when the time carries an index that fits it and otherwise searches the keys.
 */
#include "effects/entity/animation/AnimationTrack.h"

#include <algorithm>
#include <cmath>

#include "effects/entity/animation/UiKAnimation.h"

AnimationTrack::AnimationTrack(UiKAnimation* parent, uint16_t handle) : mParent(parent), mHandle(handle) {}

AnimationTrack::~AnimationTrack() {
    for (UiKeyFrame* kf : mKeyFrames) delete kf;
}

UiKeyFrame* AnimationTrack::getKeyFrame(std::size_t index) const {
    return index < mKeyFrames.size() ? mKeyFrames[index] : nullptr;
}

void AnimationTrack::keyFramesChanged() {
    if (mParent) mParent->_keyFrameListChanged();
}

UiKeyFrame* AnimationTrack::createKeyFrame(float time) {
    UiKeyFrame* kf = createKeyFrameImpl(time);
    // upper_bound places a key after those with an equal time, so equal keys keep their order of
    // creation.
    auto at = std::upper_bound(mKeyFrames.begin(), mKeyFrames.end(), time,
                               [](float t, const UiKeyFrame* k) { return t < k->getTime(); });
    mKeyFrames.insert(at, kf);
    keyFramesChanged();
    return kf;
}

void AnimationTrack::removeKeyFrame(std::size_t index) {
    if (index >= mKeyFrames.size()) return;
    delete mKeyFrames[index];
    mKeyFrames.erase(mKeyFrames.begin() + static_cast<std::ptrdiff_t>(index));
    keyFramesChanged();
}

void AnimationTrack::removeAllKeyFrames() {
    for (UiKeyFrame* kf : mKeyFrames) delete kf;
    mKeyFrames.clear();
    keyFramesChanged();
}

void AnimationTrack::_collectKeyFrameTimes(std::vector<float>& keyFrameTimes) {
    for (const UiKeyFrame* kf : mKeyFrames) {
        const float time = kf->getTime();
        // lower_bound keeps the list sorted, and the exact comparison drops a time already in it.
        auto at = std::lower_bound(keyFrameTimes.begin(), keyFrameTimes.end(), time);
        if (at == keyFrameTimes.end() || *at != time) keyFrameTimes.insert(at, time);
    }
}

void AnimationTrack::_buildKeyFrameIndexMap(const std::vector<float>& keyFrameTimes) {
    mKeyFrameIndexMap.resize(keyFrameTimes.size() + 1);
    std::size_t i = 0;
    for (std::size_t j = 0; j <= keyFrameTimes.size(); ++j) {
        // Each entry is the first key at or after that list time: keys at 0, 1, 3 and the list 0,
        // 0.5, 1, 3 give 0, 1, 1, 2, and the extra last entry, 3, means past every key.
        mKeyFrameIndexMap[j] = i;
        if (j == keyFrameTimes.size()) break;
        while (i < mKeyFrames.size() && mKeyFrames[i]->getTime() <= keyFrameTimes[j]) ++i;
    }
}

float AnimationTrack::getKeyFramesAtTime(const TimeIndex& timeIndex, UiKeyFrame** keyFrame1, UiKeyFrame** keyFrame2,
                                         uint16_t* firstKeyIndex) const {
    *keyFrame1 = *keyFrame2 = nullptr;
    if (firstKeyIndex) *firstKeyIndex = 0;
    if (mKeyFrames.empty()) return 0.0f;
    const float length = mParent ? mParent->getLength() : 0.0f;
    float timePos = timeIndex.getTimePos();
    std::size_t candidate;
    // The index map is used only when it was built for the clip's list (it has one entry
    // more than the list); a time without its place in the list is searched for.
    if (timeIndex.hasKeyIndex() && timeIndex.getKeyIndex() < mKeyFrameIndexMap.size()) {
        candidate = static_cast<std::size_t>(mKeyFrameIndexMap[static_cast<std::size_t>(timeIndex.getKeyIndex())]);
    } else {
        timePos = UiKAnimation::wrapTime(timePos, length, false);
        auto at = std::lower_bound(mKeyFrames.begin(), mKeyFrames.end(), timePos,
                                   [](const UiKeyFrame* k, float t) { return k->getTime() < t; });
        candidate = static_cast<std::size_t>(at - mKeyFrames.begin());
    }
    float t1, t2;
    std::size_t first;
    if (candidate >= mKeyFrames.size()) {
        // Past the last key the track runs on to the first one, moved a clip length later: length
        // 10, keys at 0 and 8 and time 9 give t1 8, t2 10 and the fraction 0.5.
        first = mKeyFrames.size() - 1;
        *keyFrame1 = mKeyFrames.back();
        *keyFrame2 = mKeyFrames.front();
        t1 = (*keyFrame1)->getTime();
        t2 = length + (*keyFrame2)->getTime();
    } else {
        first = candidate;
        *keyFrame2 = mKeyFrames[candidate];
        t2 = (*keyFrame2)->getTime();
        t1 = t2;
        // Between two keys the earlier one is the start: keys at 2 and 4 and time 3 give 0.5. On a
        // key, or before the first, both results are the same key.
        if (candidate != 0 && timePos < t2) {
            first = candidate - 1;
            t1 = mKeyFrames[first]->getTime();
        }
        *keyFrame1 = mKeyFrames[first];
    }
    if (firstKeyIndex) *firstKeyIndex = static_cast<uint16_t>(first);
    // Equal times would divide by zero; 0 selects the first key alone.
    if (t1 == t2) return 0.0f;
    return (timePos - t1) / (t2 - t1);
}
