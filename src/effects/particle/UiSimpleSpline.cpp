#include "effects/particle/UiSimpleSpline.h"

#include <cmath>

namespace {
// The Hermite basis, its four rows in storage order: with the powers (t^3, t^2, t, 1) the rows
// combine into the weights of the two points and the two tangents.
const float kHermite[16] = {2, -2, 1, 1, -3, 3, -2, -1, 0, 0, 1, 0, 1, 0, 0, 0};
const e2d::Vec3 kNoPoint(0.0f, 0.0f, 0.0f);
}  // namespace

UiSimpleSpline::UiSimpleSpline() : m_coeffs(kHermite) {}

void UiSimpleSpline::AddPoint(const e2d::Vec3& point) {
    if (m_points.size() >= MAX_POINTS) return;
    m_points.push_back(point);
    if (m_autoCalc) RecalcTangents();
}

void UiSimpleSpline::UpdatePoint(uint16_t index, const e2d::Vec3& point) {
    if (index >= m_points.size()) return;
    m_points[index] = point;
    if (m_autoCalc) RecalcTangents();
}

const e2d::Vec3& UiSimpleSpline::GetPoint(uint16_t index) const {
    return index < m_points.size() ? m_points[index] : kNoPoint;
}

void UiSimpleSpline::Clear() {
    m_points.clear();
    m_tangents.clear();
}

void UiSimpleSpline::RecalcTangents() {
    const std::size_t n = m_points.size();
    if (n < 2) return;
    const bool closed = m_points[0] == m_points[n - 1];
    m_tangents.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0) {
            m_tangents[0] = closed ? (m_points[1] - m_points[n - 2]) * 0.5f : (m_points[1] - m_points[0]) * 0.5f;
        } else if (i == n - 1) {
            m_tangents[i] = closed ? m_tangents[0] : (m_points[i] - m_points[i - 1]) * 0.5f;
        } else {
            m_tangents[i] = (m_points[i + 1] - m_points[i - 1]) * 0.5f;
        }
    }
}

void UiSimpleSpline::SetDynamicPoint(const std::vector<e2d::Vec2>& points) {
    m_points.clear();
    const std::size_t n = points.size() < MAX_POINTS ? points.size() : MAX_POINTS;
    m_points.reserve(n);
    for (std::size_t i = 0; i < n; ++i) m_points.emplace_back(points[i].x, points[i].y, 0.0f);
    RecalcTangents();
}

e2d::Vec3 UiSimpleSpline::Interpolate(uint32_t segment, float t) const {
    const std::size_t n = m_points.size();
    if (n == 0) return kNoPoint;
    const std::size_t i = segment < n ? segment : n - 1;
    if (i + 1 == n || t == 0.0f) return m_points[i];
    if (t == 1.0f) return m_points[i + 1];
    // Tangents are stale or missing when auto calculation was off: treat missing ones as zero.
    const e2d::Vec3& t0 = i < m_tangents.size() ? m_tangents[i] : kNoPoint;
    const e2d::Vec3& t1 = i + 1 < m_tangents.size() ? m_tangents[i + 1] : kNoPoint;

    // (t^3, t^2, t, 1) x coefficients gives the four weights; they then take the rows
    // (p[i], p[i+1], tangent[i], tangent[i+1]).
    const float t2 = t * t;
    const float powers[4] = {t2 * t, t2, t, 1.0f};
    float h[4];
    for (int c = 0; c < 4; ++c) {
        h[c] = powers[0] * m_coeffs[c] + powers[1] * m_coeffs[4 + c] + powers[2] * m_coeffs[8 + c] +
               powers[3] * m_coeffs[12 + c];
    }
    return m_points[i] * h[0] + m_points[i + 1] * h[1] + t0 * h[2] + t1 * h[3];
}

e2d::Vec3 UiSimpleSpline::Interpolate(float u) const {
    const std::size_t n = m_points.size();
    if (n == 0) return kNoPoint;
    if (!(u > 0.0f)) u = 0.0f;  // NaN as well
    if (u > 1.0f) u = 1.0f;
    const float x = static_cast<float>(n - 1) * u;
    const uint32_t i = static_cast<uint32_t>(x);
    return Interpolate(i, x - static_cast<float>(i));
}
