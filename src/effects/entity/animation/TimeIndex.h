#pragma once
// A time in a clip, with its position in the clip's list of keyframe times when known.
#include <cstdint>

class TimeIndex {
public:
    static const uint64_t INVALID_KEY_INDEX = ~static_cast<uint64_t>(0);

    explicit TimeIndex(float timePos) : mTimePos(timePos) {}
    TimeIndex(float timePos, uint64_t keyIndex) : mTimePos(timePos), mKeyIndex(keyIndex) {}

    bool hasKeyIndex() const { return mKeyIndex != INVALID_KEY_INDEX; }
    float getTimePos() const { return mTimePos; }
    uint64_t getKeyIndex() const { return mKeyIndex; }

private:
    float mTimePos;
    uint64_t mKeyIndex = INVALID_KEY_INDEX;
};
