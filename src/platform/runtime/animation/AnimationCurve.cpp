/*
 * Evaluates curves made of cubic Hermite pieces between keys sorted by time. Evaluate first brings
 * a time outside the keys into their range by the wrap mode, then finds the segment and blends its
 * two keys. An infinite slope on either side of a segment turns it into a step that holds the left
 * value. The segment search needs at least two keys, so callers deal with shorter curves first.
 */
#include "platform/runtime/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

bool Stepped(const Keyframe& a, const Keyframe& b) { return std::isinf(a.outSlope) || std::isinf(b.inSlope); }

// The segment holding `time`: index of its left key (time within the keys' range).
size_t SegmentAt(const std::vector<Keyframe>& keys, float time) {
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    size_t i = static_cast<size_t>(it - keys.begin());
    // The clamp to size - 2 keeps a right neighbour for the result. With keys at 0, 1 and 2, time
    // 1 gives segment 1, and time 2 would give 2 but is held at 1.
    return i == 0 ? 0 : std::min(i - 1, keys.size() - 2);
}

}  // namespace

float EvaluateHermite(const Keyframe& a, const Keyframe& b, float time) {
    const float dt = b.time - a.time;
    // A step switches to the right value only once b's time is reached; two keys at the same time
    // give the left value and avoid dividing by zero.
    if (dt <= 0.0f || Stepped(a, b)) return time >= b.time && dt > 0.0f ? b.value : a.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Slopes are per unit of time while s runs from 0 to 1, hence the factor dt. From value 0 to 1
    // with flat slopes, s = 0.5 gives 0.5.
    return h00 * a.value + h10 * dt * a.outSlope + h01 * b.value + h11 * dt * b.inSlope;
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_Keys(std::move(keys)) {
    // Stable, so keys of equal time keep the order they were given in.
    std::stable_sort(m_Keys.begin(), m_Keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times leave no span to divide by, so a single key with the second value remains.
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v1)});
    const float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe(t0, v0, 0.0f, slope), Keyframe(t1, v1, slope, 0.0f)});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v1)});
    return AnimationCurve({Keyframe(t0, v0), Keyframe(t1, v1)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, value)});
    return AnimationCurve({Keyframe(t0, value), Keyframe(t1, value)});
}

// With keys from 1 to 3, time 4.5 lies 3.5 past the start: looping gives 1 + 1.5 = 2.5, ping-pong
// runs back and gives 1 + (4 - 3.5) = 1.5, and other modes clamp to 3.
float AnimationCurve::WrapTime(float time) const {
    const float start = GetStartTime(), end = GetEndTime(), length = end - start;
    const WrapMode mode = time < start ? m_PreWrap : m_PostWrap;
    if (length <= 0.0f) return start;
    switch (mode) {
        case kWrapLoop: {
            float m = std::fmod(time - start, length);
            // fmod keeps the sign of a time before the start: with keys from 1 to 3, time 0.5
            // gives -0.5, then 1.5, and so 2.5.
            if (m < 0) m += length;
            return start + m;
        }
        case kWrapPingPong: {
            float m = std::fmod(time - start, 2 * length);
            if (m < 0) m += 2 * length;
            return start + (m > length ? 2 * length - m : m);
        }
        default: return std::min(end, std::max(start, time));
    }
}

float AnimationCurve::Evaluate(float time) const {
    if (m_Keys.empty()) return 0.0f;
    if (m_Keys.size() == 1 || !std::isfinite(time)) return m_Keys.front().value;
    if (time < GetStartTime() || time > GetEndTime()) time = WrapTime(time);
    const size_t i = SegmentAt(m_Keys, time);
    return EvaluateHermite(m_Keys[i], m_Keys[i + 1], time);
}

// Makes a key at `time` from the curve's value there. Wrap modes play no part, unlike in Evaluate:
// at or beyond either end the key takes that end's value.
Keyframe AnimationCurve::SampleKey(float time) const {
    if (m_Keys.empty()) return Keyframe(time, 0.0f);
    if (time <= m_Keys.front().time) return Keyframe(time, m_Keys.front().value);
    if (time >= m_Keys.back().time) return Keyframe(time, m_Keys.back().value);
    const size_t i = SegmentAt(m_Keys, time);
    const Keyframe& a = m_Keys[i];
    const Keyframe& b = m_Keys[i + 1];
    if (time == a.time) return a;
    // The infinite out slope keeps the left value held from the new key up to the next one.
    if (Stepped(a, b)) return Keyframe(time, a.value, 0.0f, INFINITY);
    // The derivative of the piece: both halves keep the same cubic.
    const float dt = b.time - a.time;
    const float s = (time - a.time) / dt;
    const float s2 = s * s;
    const float d00 = 6 * s2 - 6 * s, d10 = 3 * s2 - 4 * s + 1, d01 = -6 * s2 + 6 * s, d11 = 3 * s2 - 2 * s;
    // Dividing by dt turns the change per s into a change per time; the slope terms are per time
    // already. From 0 to 1 over dt = 2 with flat slopes, the middle gives 1.5 / 2 = 0.75.
    const float slope = (d00 * a.value + d01 * b.value) / dt + d10 * a.outSlope + d11 * b.inSlope;
    return Keyframe(time, EvaluateHermite(a, b, time), slope, slope);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::lower_bound(m_Keys.begin(), m_Keys.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    // Refuses a second key at the same time, leaving the curve as it was.
    if (it != m_Keys.end() && it->time == key.time) return -1;
    it = m_Keys.insert(it, key);
    return static_cast<int>(it - m_Keys.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index >= 0 && index < GetKeyCount()) m_Keys.erase(m_Keys.begin() + index);
}

}  // namespace rt
