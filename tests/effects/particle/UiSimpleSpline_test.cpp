/*
 * Checks a Hermite spline whose tangents are derived from its points: half the distance between a
 * point's neighbours, or half the chord at an open end. Adding or changing a point recomputes them
 * while the automatic flag is on, and both forms of Interpolate then blend two points with their
 * two tangents. The form with an index works inside one segment; the form with a single fraction
 * first turns it into a segment and a rest. Bad indices and fractions give an end point or zero
 * instead of an error.
 */
#include "effects/particle/UiSimpleSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using e2d::Vec2;
using e2d::Vec3;

// The comparison allows four units in the last place, which around zero is next to nothing, so
// expected zeros have to be exact.
void expectVec(const Vec3& got, float x, float y, float z) {
    EXPECT_FLOAT_EQ(got.x, x);
    EXPECT_FLOAT_EQ(got.y, y);
    EXPECT_FLOAT_EQ(got.z, z);
}

// The peak in the middle gives the three tangents different directions, so a mix-up of tangents or
// segments changes the result.
UiSimpleSpline threePoints() {
    UiSimpleSpline s;
    s.AddPoint({0, 0, 0});
    s.AddPoint({1, 1, 0});
    s.AddPoint({2, 0, 0});
    return s;
}

TEST(UiSimpleSpline, HermiteBasisIsStoredRowByRow) {
    UiSimpleSpline s;
    // Rows stand for falling powers of t, columns for start point, end point, start tangent and
    // end tangent. The first column reads 2t^3 - 3t^2 + 1.
    const float expected[16] = {2, -2, 1, 1, -3, 3, -2, -1, 0, 0, 1, 0, 1, 0, 0, 0};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s.GetCoefficients()[i], expected[i]) << i;
    EXPECT_TRUE(s.GetAutoCalculate());
    EXPECT_EQ(s.GetNumPoints(), 0);
}

TEST(UiSimpleSpline, TwoPointsShareTheirChordAsTangent) {
    UiSimpleSpline s;
    s.AddPoint({0, 0, 0});
    s.AddPoint({1, 10, 0});
    ASSERT_EQ(s.GetTangents().size(), 2u);
    expectVec(s.GetTangents()[0], 0.5f, 5, 0);
    expectVec(s.GetTangents()[1], 0.5f, 5, 0);
    // At the middle both points weigh 0.5 and the tangents 0.125 and -0.125, so equal tangents
    // cancel and the plain midpoint remains.
    expectVec(s.Interpolate(0u, 0.5f), 0.5f, 5, 0);
}

TEST(UiSimpleSpline, ThreePointsTangentsAndValues) {
    const UiSimpleSpline s = threePoints();
    ASSERT_EQ(s.GetTangents().size(), 3u);
    expectVec(s.GetTangents()[0], 0.5f, 0.5f, 0);
    expectVec(s.GetTangents()[1], 1, 0, 0);
    expectVec(s.GetTangents()[2], 0.5f, -0.5f, 0);

    // h0..h3 at t = 0.25: 0.84375, 0.15625, 0.140625, -0.046875.
    expectVec(s.Interpolate(0u, 0.25f), 0.1796875f, 0.2265625f, 0);
    // The whole-curve form: u 0.25 is the middle of the first segment, 0.75 of the second.
    expectVec(s.Interpolate(0.25f), 0.4375f, 0.5625f, 0);
    expectVec(s.Interpolate(0.75f), 1.5625f, 0.5625f, 0);
    expectVec(s.Interpolate(0.0f), 0, 0, 0);
    expectVec(s.Interpolate(0.5f), 1, 1, 0);
    // 1.0 x 2 gives index 2, which has no segment after it and therefore returns the last point.
    expectVec(s.Interpolate(1.0f), 2, 0, 0);
    // The segment ends are the points themselves.
    expectVec(s.Interpolate(1u, 0.0f), 1, 1, 0);
    expectVec(s.Interpolate(1u, 1.0f), 2, 0, 0);
}

TEST(UiSimpleSpline, OutOfRangeFractionsAndSegmentsStayOnTheCurve) {
    const UiSimpleSpline s = threePoints();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float u;
        Vec3 expected;
    } cases[] = {{-0.5f, {0, 0, 0}}, {nan, {0, 0, 0}}, {-inf, {0, 0, 0}}, {1.5f, {2, 0, 0}}, {inf, {2, 0, 0}}};
    // NaN belongs with the values below the range and gives the start of the curve.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        expectVec(s.Interpolate(c.u), c.expected.x, c.expected.y, c.expected.z);
    }
    // The last point and every index past it give the last point.
    expectVec(s.Interpolate(2u, 0.5f), 2, 0, 0);
    expectVec(s.Interpolate(70000u, 0.5f), 2, 0, 0);
}

// A list counts as closed when its last point equals its first. Both ends then take the same
// tangent across the seam, so the loop has no kink there.
TEST(UiSimpleSpline, ClosedListSharesTheFirstTangent) {
    UiSimpleSpline s;
    s.AddPoint({0, 0, 0});
    s.AddPoint({4, 0, 0});
    s.AddPoint({4, 2, 0});
    s.AddPoint({0, 0, 0});
    ASSERT_EQ(s.GetTangents().size(), 4u);
    // 0.5 x (p[1] - p[n-2]) = 0.5 x ((4, 0, 0) - (4, 2, 0)).
    expectVec(s.GetTangents()[0], 0, -1, 0);
    expectVec(s.GetTangents()[3], 0, -1, 0);
    expectVec(s.GetTangents()[1], 2, 1, 0);

    // Almost closed is open.
    s.UpdatePoint(3, {0, 0, 0.001f});
    expectVec(s.GetTangents()[0], 2, 0, 0);
    expectVec(s.GetTangents()[3], -2, -1, 0.0005f);
}

TEST(UiSimpleSpline, OnePointIsTheCurveEverywhere) {
    UiSimpleSpline s;
    s.AddPoint({3, 4, 5});
    EXPECT_TRUE(s.GetTangents().empty());
    // With a single point there is no segment, so the fraction is not used, even far outside 0 to
    // 1.
    for (float t : {0.0f, 0.3f, 1.0f, 7.0f}) expectVec(s.Interpolate(0u, t), 3, 4, 5);
    expectVec(s.Interpolate(0.6f), 3, 4, 5);
}

TEST(UiSimpleSpline, EmptySplineAndBadIndicesAreHarmless) {
    UiSimpleSpline s;
    expectVec(s.Interpolate(0.5f), 0, 0, 0);
    expectVec(s.Interpolate(3u, 0.5f), 0, 0, 0);
    expectVec(s.GetPoint(0), 0, 0, 0);
    // Changing a point that does not exist is ignored and does not append one.
    s.UpdatePoint(0, {1, 1, 1});
    EXPECT_EQ(s.GetNumPoints(), 0);
    s.AddPoint({1, 2, 3});
    expectVec(s.GetPoint(1), 0, 0, 0);
}

TEST(UiSimpleSpline, AutoCalculateOffLeavesTangentsStale) {
    UiSimpleSpline s;
    s.SetAutoCalculate(false);
    s.AddPoint({0, 0, 0});
    s.AddPoint({1, 10, 0});
    EXPECT_TRUE(s.GetTangents().empty());
    // Without tangents the segment is the Hermite blend of the two points alone.
    expectVec(s.Interpolate(0u, 0.5f), 0.5f, 5, 0);
    s.RecalcTangents();
    ASSERT_EQ(s.GetTangents().size(), 2u);
    // Recomputing would give a y of 10, half of 20; the 5 shows that the old tangent is still in
    // use.
    s.UpdatePoint(1, {1, 20, 0});
    expectVec(s.GetTangents()[1], 0.5f, 5, 0);  // stale

    // SetDynamicPoint recomputes whatever the flag says.
    s.SetDynamicPoint({Vec2(0, 0), Vec2(1, 1), Vec2(2, 0)});
    EXPECT_EQ(s.GetNumPoints(), 3);
    expectVec(s.GetPoint(2), 2, 0, 0);
    expectVec(s.GetTangents()[1], 1, 0, 0);
    EXPECT_FALSE(s.GetAutoCalculate());
}

// The copy owns its points and tangents, so clearing the source leaves it whole.
TEST(UiSimpleSpline, ClearAndCopy) {
    UiSimpleSpline s = threePoints();
    UiSimpleSpline copy = s;
    s.Clear();
    EXPECT_EQ(s.GetNumPoints(), 0);
    EXPECT_TRUE(s.GetTangents().empty());
    EXPECT_EQ(copy.GetNumPoints(), 3);
    expectVec(copy.Interpolate(0.25f), 0.4375f, 0.5625f, 0);
}

TEST(UiSimpleSpline, CountStaysWithinSixteenBits) {
    UiSimpleSpline s;
    s.SetAutoCalculate(false);
    std::vector<Vec2> many(UiSimpleSpline::MAX_POINTS + 10, Vec2(1, 1));
    // The list is ten points too long and is cut at the limit, since a larger count would wrap
    // around in 16 bits.
    s.SetDynamicPoint(many);
    EXPECT_EQ(s.GetNumPoints(), UiSimpleSpline::MAX_POINTS);
    s.AddPoint({2, 2, 2});
    EXPECT_EQ(s.GetNumPoints(), UiSimpleSpline::MAX_POINTS);
    // Still (1, 1, 0), so the point added to the full list was dropped and did not overwrite the
    // last one.
    expectVec(s.GetPoint(static_cast<uint16_t>(UiSimpleSpline::MAX_POINTS - 1)), 1, 1, 0);
}

}  // namespace
