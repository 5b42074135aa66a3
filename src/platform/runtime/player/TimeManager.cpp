#include "platform/runtime/player/TimeManager.h"

namespace rt {

void TimeManager::Step(float dt) {
    if (!(dt > 0.0f)) dt = 0.0f;
    m_deltaTime = dt;
    m_curTime += dt;
    ++m_frameCount;
}

void TimeManager::Reset() {
    m_curTime = 0.0;
    m_deltaTime = 0.0f;
    m_frameCount = 0;
}

TimeManager& GetTimeManager() {
    static TimeManager manager;
    return manager;
}

}  // namespace rt
