#pragma once
// A named keyframe clip of a given length: node tracks that pose a skeleton's bones, and
// numeric tracks that drive animable values, each under a 16-bit handle. A time beyond the
// length wraps round to the start; the sorted list of all keyframe times, through which every
// track finds its keyframes, is rebuilt after a keyframe or track changed, on the next use.
//
// Main thread only.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "effects/entity/animation/NodeAnimationTrack.h"
#include "effects/entity/animation/NumericAnimationTrack.h"
#include "effects/entity/animation/TimeIndex.h"

class UiAnimableValue;
class UiBone;
class UiSkeleton;

class UiKAnimation {
public:
    enum InterpolationMode { IM_LINEAR = 0, IM_SPLINE = 1, IM_POWER = 2 };
    typedef std::map<uint16_t, NodeAnimationTrack*> NodeTrackList;
    typedef std::map<uint16_t, NumericAnimationTrack*> NumericTrackList;

    UiKAnimation(const std::string& name, float length);
    virtual ~UiKAnimation();

    const std::string& getName() const { return mName; }
    float getLength() const { return mLength; }
    void setLength(float length) { mLength = length; }
    uint32_t getId() const { return mId; }
    void setId(uint32_t id) { mId = id; }

    // A new track under `handle`, in the place of one already there.
    NodeAnimationTrack* createNodeTrack(uint16_t handle);
    NodeAnimationTrack* createNodeTrack(uint16_t handle, UiBone* node);
    bool hasNodeTrack(uint16_t handle) const { return mNodeTrackList.count(handle) != 0; }
    NodeAnimationTrack* getNodeTrack(uint16_t handle) const;
    uint16_t getNumNodeTracks() const { return static_cast<uint16_t>(mNodeTrackList.size()); }
    void destroyNodeTrack(uint16_t handle);
    void _destroyNodeTracks(const std::set<uint16_t>& tracks);
    void destroyAllNodeTracks();
    const NodeTrackList& _getNodeTrackList() const { return mNodeTrackList; }

    NumericAnimationTrack* createNumericTrack(uint16_t handle);
    NumericAnimationTrack* getNumericTrack(uint16_t handle) const;
    uint16_t getNumNumericTracks() const { return static_cast<uint16_t>(mNumericTrackList.size()); }
    const NumericTrackList& _getNumericTrackList() const { return mNumericTrackList; }

    void setInterpolationMode(int mode) { mInterpolationMode = mode; }
    int getInterpolationMode() const { return mInterpolationMode; }

    // The time (wrapped when beyond the length) and its place in the keyframe-time list.
    TimeIndex _getTimeIndex(float timePos);
    void buildKeyFrameTimeList();
    const std::vector<float>& getKeyFrameTimes() const { return mKeyFrameTimes; }
    void _keyFrameListChanged() { mKeyFrameTimesDirty = true; }

    // Poses the skeleton's bones: every node track, in handle order, on the skeleton's bone of
    // its handle. A blend mask (one factor per bone handle) scales each track's weight; a
    // handle past the mask is not scaled.
    void apply(UiSkeleton* skeleton, float timePos, float weight = 1.0f);
    void apply(UiSkeleton* skeleton, float timePos, float weight, const std::vector<float>* blendMask);
    // Every numeric track, in handle order, into `anim`.
    void applyToAnimable(UiAnimableValue* anim, float timePos, float weight = 1.0f, float scale = 1.0f);

    // t - length x trunc(t / length), when t is beyond the length (or always when `always`).
    // A clip without a positive length does not wrap: such a time is 0 (never NaN).
    static float wrapTime(float timePos, float length, bool onlyBeyondLength);

private:
    uint32_t mId = 0;
    NodeTrackList mNodeTrackList;
    NumericTrackList mNumericTrackList;
    std::string mName;
    int mInterpolationMode = IM_LINEAR;
    float mLength;
    std::vector<float> mKeyFrameTimes;
    bool mKeyFrameTimesDirty = false;
};
