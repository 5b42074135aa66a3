/*
 * Records a finger's latest report, shifting the current point to the previous one before
 * overwriting it.
 */
#include "platform/engine2d/events/Touch.h"

namespace e2d {

void Touch::setTouchInfo(int id, float x, float y) {
    m_id = id;
    m_prevPoint = m_point;
    m_point = Vec2(x, y);
    if (!m_startPointCaptured) {
        m_startPoint = m_point;
        m_prevPoint = m_point;
        m_startPointCaptured = true;
    }
}

}  // namespace e2d
