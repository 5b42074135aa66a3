/*
 * Stores curves by transform path and attribute, keeps events sorted by time, and derives new
 * clips from ranges of frames. Attribute names are parsed and rewritten to one spelling before a
 * curve is stored, so the later code can rely on its channel and component. Clips made as assets
 * are also held by a process-wide list of shared pointers, and a clip is freed when both that list
 * and its other users have let go.
 */
#include "platform/runtime/animation/AnimationClip.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace rt {

// Splits the name at its first dot and matches the head against the transform attributes.
// "localRotation.w" becomes the head "LocalRotation" and gives Rotation, component 3. A head that
// matches none of them is a plain float attribute, accepted with component 0. The outputs are not
// written when the result is false.
bool ParseAnimationAttribute(const std::string& attribute, AnimationChannel* channel, int* component) {
    static const struct {
        const char* name;
        AnimationChannel channel;
        int components;
    } kTransform[] = {{"LocalPosition", AnimationChannel::Position, 3},
                      {"LocalRotation", AnimationChannel::Rotation, 4},
                      {"LocalScale", AnimationChannel::Scale, 3}};
    const size_t dot = attribute.find('.');
    std::string head = attribute.substr(0, dot);
    if (head.compare(0, 2, "m_") == 0) head = head.substr(2);
    if (!head.empty()) head[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(head[0])));
    for (const auto& t : kTransform) {
        if (head != t.name) continue;
        // Exactly one character must follow the dot: "m_LocalPosition.y" has its dot at 15 and a
        // size of 17.
        if (dot == std::string::npos || attribute.size() != dot + 2) return false;
        static const char kAxes[] = "xyzw";
        const char* axis = std::strchr(kAxes, attribute[dot + 1]);
        // Rejects "w" on a position, where 3 is not below 3 components. It also rejects a NUL
        // character, for which strchr finds the terminator at index 4.
        if (!axis || axis - kAxes >= t.components) return false;
        *channel = t.channel;
        *component = static_cast<int>(axis - kAxes);
        return true;
    }
    *channel = AnimationChannel::Float;
    *component = 0;
    return true;
}

namespace {

std::string CanonicalAttribute(AnimationChannel channel, int component, const std::string& attribute) {
    // Indexed by the channel's value, so the order must follow AnimationChannel.
    static const char* kHeads[] = {"m_LocalPosition.", "m_LocalRotation.", "m_LocalScale."};
    if (channel == AnimationChannel::Float) return attribute;
    return std::string(kHeads[static_cast<int>(channel)]) + "xyzw"[component];
}

}  // namespace

bool AnimationClip::SetCurve(const std::string& path, const std::string& attribute, const AnimationCurve& curve) {
    AnimationChannel channel;
    int component;
    if (!ParseAnimationAttribute(attribute, &channel, &component)) return false;
    // Bindings are compared by this one spelling, so "localPosition.x" replaces a curve set as
    // "m_LocalPosition.x" instead of adding a second one.
    const std::string name = CanonicalAttribute(channel, component, attribute);
    auto it = std::find_if(m_Curves.begin(), m_Curves.end(),
                           [&](const AnimationClipCurve& c) { return c.path == path && c.attribute == name; });
    // Moves for every accepted attribute, even when an empty curve finds nothing to remove.
    ++m_CurveVersion;
    if (curve.IsEmpty()) {
        if (it != m_Curves.end()) m_Curves.erase(it);
        return true;
    }
    if (it != m_Curves.end()) {
        it->curve = curve;
        return true;
    }
    m_Curves.push_back({path, name, curve, channel, component});
    return true;
}

void AnimationClip::ClearCurves() {
    m_Curves.clear();
    ++m_CurveVersion;
}

float AnimationClip::GetStartTime() const {
    if (m_Curves.empty()) return 0.0f;
    float t = FLT_MAX;
    for (const AnimationClipCurve& c : m_Curves) t = std::min(t, c.curve.GetStartTime());
    return t;
}

float AnimationClip::GetStopTime() const {
    if (m_Curves.empty()) return 0.0f;
    float t = -FLT_MAX;
    for (const AnimationClipCurve& c : m_Curves) t = std::max(t, c.curve.GetEndTime());
    return t;
}

// A quaternion and its negative are the same rotation, but blending component by component between
// opposite signs goes the long way. Each key whose dot product with the key before it is negative
// is therefore negated. With w keys 1, -0.9, -0.8 and the rest 0, the second becomes 0.9, and the
// third, compared with that new value, becomes 0.8.
void AnimationClip::EnsureQuaternionContinuity() {
    std::map<std::string, std::array<AnimationClipCurve*, 4>> rotations;
    for (AnimationClipCurve& c : m_Curves) {
        if (c.channel != AnimationChannel::Rotation) continue;
        rotations[c.path][c.component] = &c;
    }
    for (auto& entry : rotations) {
        std::array<AnimationClipCurve*, 4>& q = entry.second;
        if (!q[0] || !q[1] || !q[2] || !q[3]) continue;  // not a whole rotation
        // One set of key times for all four components; re-keying keeps each curve's shape.
        std::set<float> times;
        // The set drops duplicate times, so after the re-keying index k means the same time in all
        // four curves, which the dot product below depends on.
        for (int i = 0; i < 4; ++i)
            for (const Keyframe& k : q[i]->curve.GetKeys()) times.insert(k.time);
        for (int i = 0; i < 4; ++i) {
            std::vector<Keyframe> keys;
            for (float t : times) keys.push_back(q[i]->curve.SampleKey(t));
            q[i]->curve.GetKeysForEdit() = keys;
        }
        const size_t n = times.size();
        for (size_t k = 1; k < n; ++k) {
            float dot = 0.0f;
            for (int i = 0; i < 4; ++i) dot += q[i]->curve.GetKeys()[k - 1].value * q[i]->curve.GetKeys()[k].value;
            if (dot >= 0.0f) continue;
            for (int i = 0; i < 4; ++i) {
                Keyframe& key = q[i]->curve.GetKeysForEdit()[k];
                key.value = -key.value;
                // The slopes change sign with the value; otherwise the curve would enter and leave
                // the negated key in the wrong direction.
                key.inSlope = -key.inSlope;
                key.outSlope = -key.outSlope;
            }
        }
    }
    ++m_CurveVersion;
}

void AnimationClip::AddEvent(const AnimationEvent& event) {
    // Copying first also keeps the insert correct when `event` refers to an element of m_Events.
    AnimationEvent copy = event;
    copy.animationState = nullptr;
    auto it = std::upper_bound(m_Events.begin(), m_Events.end(), copy.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    m_Events.insert(it, copy);
}

namespace {

std::vector<std::shared_ptr<AnimationClip>>& clipAssets() {
    static std::vector<std::shared_ptr<AnimationClip>> list;
    return list;
}

}  // namespace

std::shared_ptr<AnimationClip> CreateAnimationClipAsset(const std::string& name) {
    auto clip = std::make_shared<AnimationClip>(name);
    clipAssets().push_back(clip);
    return clip;
}

int ReleaseUnusedAnimationClips() {
    std::vector<std::shared_ptr<AnimationClip>>& list = clipAssets();
    // Out of the list first: a clip's destructor must not see the list half changed.
    std::vector<std::shared_ptr<AnimationClip>> unused;
    for (auto it = list.begin(); it != list.end();) {
        // A count of 1 means that the list's own pointer is the only hold; weak pointers do not
        // count.
        if (it->use_count() == 1) {
            unused.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    const int count = static_cast<int>(unused.size());
    unused.clear();
    return count;
}

void AnimationClip::DestroyAsset() {
    // Erasing the list's hold could otherwise delete this object while its own method is still
    // running; `self` puts that off until the return.
    std::shared_ptr<AnimationClip> self = weak_from_this().lock();
    if (!self) {
        delete this;  // made with new and shared by nobody
        return;
    }
    std::vector<std::shared_ptr<AnimationClip>>& list = clipAssets();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    // `self` is the last hold when no animation plays the clip: it goes here.
}

// The copy's curve version is not taken over and starts at 0. The copy is not entered in the asset
// list, so it lives only as long as its holders.
std::shared_ptr<AnimationClip> AnimationClip::Clone(const std::string& name) const {
    auto clip = std::make_shared<AnimationClip>(name);
    clip->m_Curves = m_Curves;
    clip->m_Events = m_Events;
    clip->m_FrameRate = m_FrameRate;
    clip->m_WrapMode = m_WrapMode;
    return clip;
}

// Cuts every curve to the time range of the frames and shifts it to 0. Frames 30 to 60 at 60 per
// second give t0 = 0.5 and t1 = 1.0, so the new keys run from 0 to 0.5, and a loop frame goes at
// 31/60, one frame after the last. Frames given in reverse order are swapped.
std::shared_ptr<AnimationClip> AnimationClip::CopyFrames(const std::string& name, int firstFrame, int lastFrame,
                                                         bool addLoopFrame) const {
    auto clip = std::make_shared<AnimationClip>(name);
    clip->m_FrameRate = m_FrameRate;
    clip->m_WrapMode = m_WrapMode;
    if (lastFrame < firstFrame) std::swap(firstFrame, lastFrame);
    const float t0 = firstFrame / m_FrameRate, t1 = lastFrame / m_FrameRate;
    const float loopTime = (lastFrame - firstFrame + 1) / m_FrameRate;
    for (const AnimationClipCurve& c : m_Curves) {
        // Exact keys at both cuts, the keys between them, all moved to start at 0.
        std::vector<Keyframe> keys;
        keys.push_back(c.curve.SampleKey(t0));
        // Strictly between the cuts, because keys at t0 and t1 themselves come from SampleKey and
        // would otherwise appear twice.
        for (const Keyframe& k : c.curve.GetKeys())
            if (k.time > t0 && k.time < t1) keys.push_back(k);
        // For a single frame both cuts fall together, and the one key already added is enough.
        if (t1 > t0) keys.push_back(c.curve.SampleKey(t1));
        for (Keyframe& k : keys) k.time -= t0;
        keys.front().inSlope = 0.0f;
        keys.back().outSlope = 0.0f;
        if (addLoopFrame) {
            keys.push_back(Keyframe(loopTime, keys.front().value));
        }
        AnimationClipCurve copy = c;
        copy.curve = AnimationCurve(keys);
        clip->m_Curves.push_back(copy);
    }
    // Both ends count here, so an event exactly on either cut is kept.
    for (const AnimationEvent& e : m_Events)
        if (e.time >= t0 && e.time <= t1) {
            AnimationEvent moved = e;
            moved.time -= t0;
            clip->AddEvent(moved);
        }
    return clip;
}

}  // namespace rt
