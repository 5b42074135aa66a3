#include "platform/runtime/math/Quaternionf.h"

#include <cmath>

#include "platform/runtime/math/Matrix4x4f.h"

namespace rt {

Quaternionf Quaternionf::AxisAngle(const Vector3f& axis, float radians) {
    const float h = radians * 0.5f;
    const float s = std::sin(h);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

Quaternionf Quaternionf::Euler(const Vector3f& r) {
    const Quaternionf qx = AxisAngle({1, 0, 0}, r.x);
    const Quaternionf qy = AxisAngle({0, 1, 0}, r.y);
    const Quaternionf qz = AxisAngle({0, 0, 1}, r.z);
    return qy * qx * qz;
}

Vector3f Quaternionf::ToEuler() const {
    // R = Ry(b) Rx(a) Rz(c): R12 = -sin a, R02 / R22 = tan b, R10 / R11 = tan c.
    const Matrix4x4f m = QuaternionToMatrix(Normalize(*this));
    const float s = -m.Get(1, 2);
    if (s >= 0.99999f || s <= -0.99999f) {
        // Looking straight up or down: roll and yaw share one axis; put it all in yaw.
        const float a = s > 0 ? 1.5707963f : -1.5707963f;
        return {a, std::atan2(-m.Get(2, 0), m.Get(0, 0)), 0.0f};
    }
    return {std::asin(s), std::atan2(m.Get(0, 2), m.Get(2, 2)), std::atan2(m.Get(1, 0), m.Get(1, 1))};
}

Quaternionf Normalize(const Quaternionf& q) {
    const float len = std::sqrt(Dot(q, q));
    if (len < 1e-20f) return Quaternionf::identity();
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v) {
    // v' = v + 2w (u x v) + 2 u x (u x v), u the vector part.
    const Vector3f u{q.x, q.y, q.z};
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

Quaternionf LookRotation(const Vector3f& forward, const Vector3f& up) {
    const Vector3f f = NormalizeSafe(forward);
    if (SqrMagnitude(f) == 0.0f) return Quaternionf::identity();
    Vector3f right = NormalizeSafe(Cross(up, f));
    if (SqrMagnitude(right) == 0.0f) {
        // `up` parallel to `forward`: any perpendicular will do.
        right = NormalizeSafe(Cross(std::fabs(f.x) < 0.9f ? Vector3f{1, 0, 0} : Vector3f{0, 1, 0}, f));
    }
    const Vector3f u = Cross(f, right);
    Matrix4x4f m;
    m.Get(0, 0) = right.x; m.Get(1, 0) = right.y; m.Get(2, 0) = right.z;
    m.Get(0, 1) = u.x;     m.Get(1, 1) = u.y;     m.Get(2, 1) = u.z;
    m.Get(0, 2) = f.x;     m.Get(1, 2) = f.y;     m.Get(2, 2) = f.z;
    return MatrixToQuaternion(m);
}

}  // namespace rt
