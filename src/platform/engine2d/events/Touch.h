#pragma once
// One finger on the screen, in the 2D design space with y growing upwards: its id, where it
// is, where it was at the last report and where it started.
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/base/Types.h"

namespace e2d {

class Touch : public Ref {
public:
    // How a layer hears touches: all of a phase in one call, or one at a time.
    enum class DispatchMode { ALL_AT_ONCE, ONE_BY_ONE };

    Touch() = default;

    int getId() const { return m_id; }
    Vec2 getLocation() const { return m_point; }
    Vec2 getPreviousLocation() const { return m_prevPoint; }
    Vec2 getStartLocation() const { return m_startPoint; }
    Vec2 getDelta() const { return m_point - m_prevPoint; }

    // The first report sets all three points; later ones move the previous point along.
    void setTouchInfo(int id, float x, float y);

private:
    int m_id = 0;
    bool m_startPointCaptured = false;
    Vec2 m_startPoint;
    Vec2 m_point;
    Vec2 m_prevPoint;
};

}  // namespace e2d
