/*
 * Holds how one clip is being played: a time that is never wrapped, a weight with an optional
 * fade, and flags about events and queueing. The methods here only change or read these fields;
 * LegacyAnimation moves the time and the weight in Advance, then uses GetLocalTime and
 * AnimatesPath to sample the curves. A stopped queued copy is only marked here, and its owner
 * erases it later.
 */
#include "platform/runtime/animation/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/animation/LegacyAnimation.h"

namespace rt {

AnimationState::AnimationState(LegacyAnimation* owner, const std::string& name, std::shared_ptr<AnimationClip> clip)
    : m_Owner(owner), m_Name(name), m_Clip(std::move(clip)) {
    if (m_Clip) m_WrapMode = m_Clip->GetWrapMode();
}

void AnimationState::SetEnabled(bool enabled) {
    // Enabling a state that already plays must not set the flag, or the event at its present time
    // would fire twice.
    if (enabled && !m_Enabled) m_EventsFromStart = true;
    if (!enabled) m_Fading = false;
    m_Enabled = enabled;
}

void AnimationState::SetWeight(float weight) {
    m_Weight = weight;
    m_Fading = false;
}

WrapMode AnimationState::GetEffectiveWrapMode() const {
    if (m_WrapMode != kWrapDefault) return m_WrapMode;
    if (m_Owner && m_Owner->GetWrapMode() != kWrapDefault) return m_Owner->GetWrapMode();
    return kWrapOnce;
}

void AnimationState::SetTime(float time) {
    // Advance keeps adding to this time, so a NaN or infinity let in here would never leave it.
    m_Time = std::isfinite(time) ? time : 0.0f;
    m_EventsFromStart = true;
}

float AnimationState::GetNormalizedTime() const {
    const float length = GetLength();
    return length > 0.0f ? m_Time / length : 0.0f;
}

void AnimationState::SetNormalizedTime(float normalizedTime) { SetTime(normalizedTime * GetLength()); }

float AnimationState::GetNormalizedSpeed() const {
    const float length = GetLength();
    return length > 0.0f ? m_Speed / length : 0.0f;
}

void AnimationState::SetNormalizedSpeed(float normalizedSpeed) { m_Speed = normalizedSpeed * GetLength(); }

void AnimationState::AddMixingTransform(const std::string& path, bool recursive) {
    for (MixingTransform& m : m_Mixing)
        if (m.path == path) {
            m.recursive = recursive;
            return;
        }
    m_Mixing.push_back({path, recursive});
}

bool AnimationState::RemoveMixingTransform(const std::string& path) {
    auto it = std::find_if(m_Mixing.begin(), m_Mixing.end(), [&](const MixingTransform& m) { return m.path == path; });
    if (it == m_Mixing.end()) return false;
    m_Mixing.erase(it);
    return true;
}

bool AnimationState::AnimatesPath(const std::string& path) const {
    if (m_Mixing.empty()) return true;
    for (const MixingTransform& m : m_Mixing) {
        if (path == m.path) return true;
        if (!m.recursive) continue;
        if (m.path.empty()) return true;
        // The slash test keeps "Arm" from taking in "Armor", while "Arm/Hand" passes.
        if (path.size() > m.path.size() && path.compare(0, m.path.size(), m.path) == 0 && path[m.path.size()] == '/')
            return true;
    }
    return false;
}

float AnimationState::GetLocalTime() const {
    const float length = GetLength();
    if (!(length > 0.0f)) return 0.0f;
    switch (GetEffectiveWrapMode()) {
        case kWrapLoop: {
            // fmod keeps the sign of the time: with length 1, a time of -0.25 gives -0.25 and then
            // 0.75.
            float m = std::fmod(m_Time, length);
            return m < 0.0f ? m + length : m;
        }
        case kWrapPingPong: {
            float m = std::fmod(m_Time, 2.0f * length);
            if (m < 0.0f) m += 2.0f * length;
            // With length 2, a time of 3 is on the way back and samples 4 - 3 = 1.
            return m > length ? 2.0f * length - m : m;
        }
        default: return std::min(length, std::max(0.0f, m_Time));
    }
}

void AnimationState::Stop() {
    m_Enabled = false;
    m_Time = 0.0f;
    m_Fading = false;
    m_EventsFromStart = true;
    m_WaitingInQueue = false;
    // Only marked, because the owner calls Stop while it loops over its states; Purge erases the
    // copy afterwards.
    if (m_QueuedClone) m_Doomed = true;
}

void AnimationState::FadeTo(float target, float length, bool stopWhenFaded) {
    m_StopWhenFaded = stopWhenFaded;
    if (!(length > 0.0f) || m_Weight == target) {
        m_Weight = target;
        m_Fading = false;
        if (target <= 0.0f && stopWhenFaded) Stop();
        return;
    }
    m_Fading = true;
    m_FadeTarget = target;
    // From weight 0.25 to 1 in 0.5 seconds the rate is 1.5 per second.
    m_FadeRate = std::fabs(target - m_Weight) / length;
    m_FadeTimeLeft = length;
}

}  // namespace rt
