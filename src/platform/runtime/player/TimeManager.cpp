/*
 * Moves a scaled clock once per frame, then hands out the fixed steps that have come due. Step
 * goes first; the caller then repeats NextFixedStep until it returns false.
 */
#include "platform/runtime/player/TimeManager.h"

#include <cmath>

#include "platform/runtime/core/LogFrontEnd.h"

namespace rt {

void TimeManager::SetFixedDeltaTime(float seconds) {
    // The negated comparison also catches not-a-number, which fails every ordering test.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        LogMessage(kLogError, "The fixed time step must be above 0; %g refused", seconds);
        return;
    }
    m_fixedDeltaTime = seconds;
}

void TimeManager::SetTimeScale(float scale) {
    if (!(scale >= 0.0f && scale <= kMaxTimeScale)) {
        LogMessage(kLogError, "The time scale must lie between 0 and %g; %g refused", kMaxTimeScale, scale);
        return;
    }
    m_timeScale = scale;
}

void TimeManager::Step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    m_deltaTime = dt * m_timeScale;
    // With 0.02 smoothed so far and a new delta of 0.04, the result is 0.024.
    m_smoothDeltaTime = m_frameCount == 0 ? m_deltaTime : m_smoothDeltaTime + 0.2f * (m_deltaTime - m_smoothDeltaTime);
    m_curTime += m_deltaTime;
    ++m_frameCount;
}

bool TimeManager::NextFixedStep() {
    // With curTime 1.0 and fixedTime 0, fixedTime jumps to about 0.667, leaving 16 steps of 0.02.
    if (m_curTime - m_fixedTime > kMaxFixedCatchUp) m_fixedTime = m_curTime - kMaxFixedCatchUp;
    // A small tolerance, so that steps that add up to a whole fixed step in floats count.
    if (m_fixedTime + m_fixedDeltaTime > m_curTime + 1e-6) return false;
    m_fixedTime += m_fixedDeltaTime;
    return true;
}

void TimeManager::Reset() { *this = TimeManager(); }

TimeManager& GetTimeManager() {
    static TimeManager manager;
    return manager;
}

}  // namespace rt
