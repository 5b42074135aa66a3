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

namespace {
const float kDegToRad = 0.017453292519943295f;
const float kRadToDeg = 57.29577951308232f;

// The rotation of the orthonormal frame (right, up, forward) as columns.
Quaternionf frameToQuaternion(const Vector3f& right, const Vector3f& up, const Vector3f& forward) {
    Matrix4x4f m;
    m.Get(0, 0) = right.x; m.Get(1, 0) = right.y; m.Get(2, 0) = right.z;
    m.Get(0, 1) = up.x;    m.Get(1, 1) = up.y;    m.Get(2, 1) = up.z;
    m.Get(0, 2) = forward.x; m.Get(1, 2) = forward.y; m.Get(2, 2) = forward.z;
    return MatrixToQuaternion(m);
}

float wrapDegrees(float a) {
    float w = std::fmod(a, 360.0f);
    if (w < 0.0f) w += 360.0f;
    // A tiny negative angle wraps to exactly 360 in float.
    return w >= 360.0f ? 0.0f : w;
}
}  // namespace

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* out) {
    const Vector3f f = NormalizeSafe(forward);
    if (SqrMagnitude(f) == 0.0f) return false;
    const Vector3f right = NormalizeSafe(Cross(up, f));
    if (SqrMagnitude(right) == 0.0f) return false;
    if (out) *out = frameToQuaternion(right, Cross(f, right), f);
    return true;
}

Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to) {
    const float d = Dot(from, to);
    if (d >= 1.0f - 1e-6f) return Quaternionf::identity();
    if (d <= -1.0f + 1e-6f) {
        Vector3f axis = Cross(Vector3f(1, 0, 0), from);
        if (SqrMagnitude(axis) < 1e-6f) axis = Cross(Vector3f(0, 1, 0), from);
        return Quaternionf::AxisAngle(NormalizeSafe(axis), 3.14159265358979f);
    }
    // Half-way construction: (from x to, 1 + from . to), normalised.
    const Vector3f c = Cross(from, to);
    return Normalize(Quaternionf(c.x, c.y, c.z, 1.0f + d));
}

Quaternionf EulerToQuaternion(const Vector3f& degrees) {
    return Quaternionf::Euler(degrees * kDegToRad);
}

Vector3f QuaternionToEuler(const Quaternionf& q) {
    const Vector3f r = q.ToEuler() * kRadToDeg;
    return {wrapDegrees(r.x), wrapDegrees(r.y), wrapDegrees(r.z)};
}

Quaternionf LookRotation(const Vector3f& forward, const Vector3f& up) {
    const Vector3f f = NormalizeSafe(forward);
    if (SqrMagnitude(f) == 0.0f) return Quaternionf::identity();
    Vector3f right = NormalizeSafe(Cross(up, f));
    if (SqrMagnitude(right) == 0.0f) {
        // `up` parallel to `forward`: any perpendicular will do.
        right = NormalizeSafe(Cross(std::fabs(f.x) < 0.9f ? Vector3f{1, 0, 0} : Vector3f{0, 1, 0}, f));
    }
    return frameToQuaternion(right, Cross(f, right), f);
}

}  // namespace rt
