#pragma once
// A smooth curve through a list of points: a cubic Hermite spline whose tangents come from each
// point's neighbours. Curved dynamic values with spline interpolation, the path follower and
// keyframe value tracks read their points from it.
//
// A list whose first and last points are exactly equal is a closed curve: both ends then share
// one tangent, so the curve runs smoothly through the joint.
//
// Indices that do not name a point are answered safely: `GetPoint` gives (0, 0, 0),
// `UpdatePoint` does nothing and `Interpolate` keeps to the last segment. Holds no shared
// state; each thread may use its own splines.
#include <cstdint>
#include <vector>

#include "platform/engine2d/base/Types.h"

class UiSimpleSpline {
public:
    // The most points a spline holds: counts and indices are 16-bit.
    static constexpr std::size_t MAX_POINTS = 0xFFFF;

    UiSimpleSpline();

    // Appends a point (a spline already holding MAX_POINTS refuses it); the tangents are
    // recomputed when auto calculation is on.
    void AddPoint(const e2d::Vec3& point);
    // Replaces a point; the tangents are recomputed when auto calculation is on.
    void UpdatePoint(uint16_t index, const e2d::Vec3& point);
    const e2d::Vec3& GetPoint(uint16_t index) const;
    uint16_t GetNumPoints() const { return static_cast<uint16_t>(m_points.size()); }
    // Removes every point and tangent.
    void Clear();
    void SetAutoCalculate(bool autoCalculate) { m_autoCalc = autoCalculate; }
    bool GetAutoCalculate() const { return m_autoCalc; }
    void RecalcTangents();
    // The points (x, y, 0) of a curve's control points, in order; the tangents are always
    // recomputed.
    void SetDynamicPoint(const std::vector<e2d::Vec2>& points);

    // The point at fraction t of the segment from point `segment` to the next one. t = 0 gives
    // the first point, t = 1 the next; the last point and any index past it give the last
    // point; an empty spline gives (0, 0, 0).
    e2d::Vec3 Interpolate(uint32_t segment, float t) const;
    // The point at fraction u of the whole curve: 0 the first point, 1 the last. u is held to
    // [0, 1]; NaN counts as 0.
    e2d::Vec3 Interpolate(float u) const;

    const std::vector<e2d::Vec3>& GetTangents() const { return m_tangents; }
    // The Hermite basis, fixed for the spline's life.
    const e2d::Mat4& GetCoefficients() const { return m_coeffs; }

private:
    bool m_autoCalc = true;
    std::vector<e2d::Vec3> m_points;
    std::vector<e2d::Vec3> m_tangents;
    e2d::Mat4 m_coeffs;
};
