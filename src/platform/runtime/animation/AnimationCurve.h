#pragma once
// Keyframed float curves: cubic Hermite pieces between keys, each key with the slope on
// its left (in) and its right (out). An infinite out slope holds the key's value up to the
// next key (a step). Outside its keys a curve clamps, loops or ping-pongs. Main thread only.
#include <vector>

namespace rt {

// The runtime's wrap modes (also those of clips and states). Once and Clamp are one mode:
// the time stops at the end (a state then stops); ClampForever holds the end and plays on.
enum WrapMode : int {
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapClamp = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapClampForever = 8,
};

struct Keyframe {
    Keyframe() = default;
    Keyframe(float time_, float value_, float inSlope_ = 0.0f, float outSlope_ = 0.0f)
        : time(time_), value(value_), inSlope(inSlope_), outSlope(outSlope_) {}
    float time = 0.0f;
    float value = 0.0f;
    float inSlope = 0.0f;
    float outSlope = 0.0f;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);  // sorted by time here

    // A straight line from (t0, v0) to (t1, v1); one key when the times are equal.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // A smooth step from (t0, v0) to (t1, v1): flat at both ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    // One value from t0 to t1.
    static AnimationCurve Constant(float t0, float t1, float value);

    float Evaluate(float time) const;
    // The key that, put into the curve at `time`, leaves its shape as it is: the value there
    // and the slopes on both sides (a key's own slopes at a key's time).
    Keyframe SampleKey(float time) const;

    // Adds a key in time order; -1 (and nothing added) when a key at that time exists.
    int AddKey(const Keyframe& key);
    void RemoveKey(int index);
    const std::vector<Keyframe>& GetKeys() const { return m_Keys; }
    std::vector<Keyframe>& GetKeysForEdit() { return m_Keys; }  // the caller keeps them sorted
    int GetKeyCount() const { return static_cast<int>(m_Keys.size()); }
    bool IsEmpty() const { return m_Keys.empty(); }
    // The first and last key times (0 and 0 without keys).
    float GetStartTime() const { return m_Keys.empty() ? 0.0f : m_Keys.front().time; }
    float GetEndTime() const { return m_Keys.empty() ? 0.0f : m_Keys.back().time; }

    void SetPreWrapMode(WrapMode mode) { m_PreWrap = mode; }
    void SetPostWrapMode(WrapMode mode) { m_PostWrap = mode; }

private:
    // The time moved into the keys' range by a wrap mode.
    float WrapTime(float time) const;

    std::vector<Keyframe> m_Keys;
    WrapMode m_PreWrap = kWrapClamp;
    WrapMode m_PostWrap = kWrapClamp;
};

// The value of the Hermite piece from key a to key b at `time` (a.time <= time <= b.time).
float EvaluateHermite(const Keyframe& a, const Keyframe& b, float time);

}  // namespace rt
