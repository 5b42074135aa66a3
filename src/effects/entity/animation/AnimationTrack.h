#pragma once
// The keyframes of one track of a clip, sorted by time, and how a time finds the two
// keyframes around it. The clip keeps the sorted times of all its tracks' keyframes; each
// track keeps, for every entry of that list, its own first keyframe at or after it, so a
// time found once in the clip's list finds its keyframes in every track at once.
#include <cstdint>
#include <vector>

#include "effects/entity/animation/TimeIndex.h"
#include "effects/entity/animation/UiKeyFrame.h"

class UiKAnimation;

class AnimationTrack {
public:
    AnimationTrack(UiKAnimation* parent, uint16_t handle);
    virtual ~AnimationTrack();

    virtual std::size_t getNumKeyFrames() const { return mKeyFrames.size(); }
    // Null for an index past the keyframes.
    virtual UiKeyFrame* getKeyFrame(std::size_t index) const;
    // The keyframes around the time, and the fraction of the way from the first to the second.
    // Past the last keyframe the track runs on to its first, placed one clip length later.
    // Asked only of a track with keyframes (null keyframes and 0 otherwise).
    virtual float getKeyFramesAtTime(const TimeIndex& timeIndex, UiKeyFrame** keyFrame1, UiKeyFrame** keyFrame2,
                                     uint16_t* firstKeyIndex = nullptr) const;
    // Inserted after every keyframe whose time is at or before `time`.
    virtual UiKeyFrame* createKeyFrame(float time);
    virtual void removeKeyFrame(std::size_t index);
    virtual void removeAllKeyFrames();
    virtual void getInterpolatedKeyFrame(const TimeIndex& timeIndex, UiKeyFrame* kf) = 0;
    // Adds this track's keyframe times that the sorted list does not hold yet.
    virtual void _collectKeyFrameTimes(std::vector<float>& keyFrameTimes);
    virtual void _buildKeyFrameIndexMap(const std::vector<float>& keyFrameTimes);

    uint16_t getHandle() const { return mHandle; }
    UiKAnimation* getParent() const { return mParent; }

protected:
    virtual UiKeyFrame* createKeyFrameImpl(float time) = 0;
    void keyFramesChanged();

    std::vector<UiKeyFrame*> mKeyFrames;
    UiKAnimation* mParent;
    uint16_t mHandle;
    std::vector<uint64_t> mKeyFrameIndexMap;
};
