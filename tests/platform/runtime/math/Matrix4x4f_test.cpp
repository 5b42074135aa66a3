// The runtime's matrix and quaternion maths, checked against rotations built a second way
// (Rodrigues' formula in doubles) and against the algebraic identities they must keep.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/runtime/math/Matrix4x4f.h"

using namespace rt;

namespace {

// Rotation matrix of `angle` about unit axis (ax, ay, az), by Rodrigues' formula.
void rodrigues(double ax, double ay, double az, double angle, double out[3][3]) {
    // The sum of t times the axis's outer product, c on the diagonal, and s times the
    // cross-product matrix; out is [row][column] for column vectors. For a quarter turn about z, c
    // = 0 and s = t = 1, so out[1][0] = 1 and out[0][1] = -1: x turns into y.
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    out[0][0] = t * ax * ax + c;      out[0][1] = t * ax * ay - s * az; out[0][2] = t * ax * az + s * ay;
    out[1][0] = t * ax * ay + s * az; out[1][1] = t * ay * ay + c;      out[1][2] = t * ay * az - s * ax;
    out[2][0] = t * ax * az - s * ay; out[2][1] = t * ay * az + s * ax; out[2][2] = t * az * az + c;
}

// The tolerance is absolute and applies to each component, so callers with larger values or longer
// calculations pass a wider one.
void expectNear(const Vector3f& a, const Vector3f& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(Matrix4x4f, QuaternionRotationMatchesRodrigues) {
    // A fixed seed repeats the same cases on every run with a given standard library.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < 200; ++i) {
        double ax = u(rng), ay = u(rng), az = u(rng);
        const double len = std::sqrt(ax * ax + ay * ay + az * az);
        // A very short vector has no reliable direction, and dividing by its length would magnify
        // the rounding.
        if (len < 1e-3) continue;
        ax /= len; ay /= len; az /= len;
        // Radians, just under half a turn either way.
        const double angle = u(rng) * 3.14159;
        double ref[3][3];
        rodrigues(ax, ay, az, angle, ref);
        const Quaternionf q = Quaternionf::AxisAngle(Vector3f(ax, ay, az), static_cast<float>(angle));
        const Matrix4x4f m = QuaternionToMatrix(q);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.Get(r, c), ref[r][c], 1e-5) << r << "," << c;
        const Vector3f v(u(rng), u(rng), u(rng));
        const Vector3f want(ref[0][0] * v.x + ref[0][1] * v.y + ref[0][2] * v.z,
                            ref[1][0] * v.x + ref[1][1] * v.y + ref[1][2] * v.z,
                            ref[2][0] * v.x + ref[2][1] * v.y + ref[2][2] * v.z);
        expectNear(RotateVectorByQuat(q, v), want);
        const Quaternionf back = MatrixToQuaternion(m);
        // q and -q are the same rotation, and the conversion may return either, so the sign of the
        // dot product is dropped.
        EXPECT_NEAR(std::fabs(Dot(back, q)), 1.0f, 1e-5f);
    }
}

TEST(Matrix4x4f, InverseOfTrsUndoesIt) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f);
    for (int i = 0; i < 100; ++i) {
        Matrix4x4f m;
        // The quaternion is normalised to make it a pure rotation, and each scale lies between 0.5
        // and 3.5, which keeps the matrix well away from singular.
        m.SetTRS({u(rng), u(rng), u(rng)}, Normalize(Quaternionf(u(rng), u(rng), u(rng), u(rng))),
                 {0.5f + std::fabs(u(rng)), 0.5f + std::fabs(u(rng)), 0.5f + std::fabs(u(rng))});
        Matrix4x4f inv;
        ASSERT_TRUE(m.Invert(inv));
        EXPECT_TRUE((m * inv).IsIdentity(1e-4f));
        const Vector3f p(u(rng), u(rng), u(rng));
        expectNear(inv.MultiplyPoint3(m.MultiplyPoint3(p)), p, 1e-3f);
    }
    Matrix4x4f singular;
    // A zero y scale flattens space, so there is no inverse; Invert reports false and the output
    // must read as the identity.
    singular.SetScale({1, 0, 1});
    Matrix4x4f out;
    EXPECT_FALSE(singular.Invert(out));
    EXPECT_TRUE(out.IsIdentity());
}

TEST(Matrix4x4f, EulerRoundTripsAndAppliesZThenXThenY) {
    // Radians. The x angle is inside a quarter turn and the others inside half a turn, so the
    // angles read back are the ones set, not an equivalent triple.
    const Vector3f angles(0.3f, -1.1f, 2.0f);
    const Quaternionf q = Quaternionf::Euler(angles);
    expectNear(q.ToEuler(), angles, 1e-4f);
    // Applying the three axis rotations one after the other gives the same point.
    const Vector3f p(1, 2, 3);
    // The innermost call acts first: z, then x, then y.
    const Vector3f step = RotateVectorByQuat(
        Quaternionf::AxisAngle({0, 1, 0}, angles.y),
        RotateVectorByQuat(Quaternionf::AxisAngle({1, 0, 0}, angles.x),
                           RotateVectorByQuat(Quaternionf::AxisAngle({0, 0, 1}, angles.z), p)));
    expectNear(RotateVectorByQuat(q, p), step);
}

TEST(Matrix4x4f, LookRotationPointsForwardAndKeepsUp) {
    // The forward vector is not of unit length, and up is already at right angles to it, so up
    // must come through unchanged.
    const Quaternionf q = LookRotation({1, 0, 1}, {0, 1, 0});
    expectNear(RotateVectorByQuat(q, {0, 0, 1}), NormalizeSafe(Vector3f(1, 0, 1)));
    expectNear(RotateVectorByQuat(q, {0, 1, 0}), {0, 1, 0});
    // A zero forward has no direction, and the result falls back to the identity.
    EXPECT_EQ(LookRotation({0, 0, 0}, {0, 1, 0}), Quaternionf::identity());
    // Forward parallel to up still gives a rotation that points forward.
    expectNear(RotateVectorByQuat(LookRotation({0, 1, 0}, {0, 1, 0}), {0, 0, 1}), {0, 1, 0});
}

TEST(Matrix4x4f, OrthoAndPerspectiveMapTheirVolumeToClipSpace) {
    Matrix4x4f o;
    // The view looks down negative z, so the near distance of -1000 lies at z = 1000 and maps to
    // -1, and the far one at z = -1000 maps to 1.
    o.SetOrtho(-10, 30, -5, 15, -1000, 1000);
    expectNear(o.MultiplyPoint({-10, -5, 1000}), {-1, -1, -1});
    expectNear(o.MultiplyPoint({30, 15, -1000}), {1, 1, 1});
    Matrix4x4f p;
    p.SetPerspective(90.0f, 2.0f, 1.0f, 100.0f);
    expectNear(p.MultiplyPoint({0, 0, -1}), {0, 0, -1});
    expectNear(p.MultiplyPoint({0, 0, -100}), {0, 0, 1}, 1e-3f);
    // With a 90 degree vertical field, the half height at distance 1 is tan 45 = 1, and the aspect
    // of 2 makes the half width 2. This point is therefore the near plane's upper right corner.
    expectNear(p.MultiplyPoint({2, 1, -1}), {1, 1, -1});
}
