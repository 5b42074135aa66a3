#include "platform/runtime/math/Quaternionf.h"

#include <cmath>

#include "platform/runtime/math/Matrix4x4f.h"

namespace rt {

Quaternionf Quaternionf::AxisAngle(const Vector3f& axis, float radians) {
    const float h = radians * 0.5f;
    const float s = std::sin(h);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

namespace {

// qy * qx * qz, worked out in doubles so that each component is the float nearest to it.
Quaternionf eulerRadians(double rx, double ry, double rz) {
    const double hx = 0.5 * rx, hy = 0.5 * ry, hz = 0.5 * rz;
    const double sx = std::sin(hx), cx = std::cos(hx), sy = std::sin(hy), cy = std::cos(hy);
    const double sz = std::sin(hz), cz = std::cos(hz);
    return {static_cast<float>(cy * sx * cz + sy * cx * sz), static_cast<float>(sy * cx * cz - cy * sx * sz),
            static_cast<float>(cy * cx * sz - sy * sx * cz), static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

void toEulerRadians(const Quaternionf& q, double out[3]) {
    // R = Ry(b) Rx(a) Rz(c): R12 = -sin a, (R10, R11) = cos a (sin c, cos c), and with c
    // known, R Rz(-c) = Ry(b) Rx(a), whose first column is (cos b, 0, -sin b). Taking b from
    // that product (rather than from R02 / R22) keeps the three angles one exact rotation
    // even near the poles, where cos a is small and c comes out of a ratio of two small
    // numbers. The pitch comes from atan2, which stays exact where asin loses precision.
    double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
    const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    out[0] = out[1] = out[2] = 0.0;
    if (!(n > 1e-30)) return;
    qx /= n;
    qy /= n;
    qz /= n;
    qw /= n;
    const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz), r01 = 2.0 * (qx * qy - qw * qz);
    const double r10 = 2.0 * (qx * qy + qw * qz), r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double r12 = 2.0 * (qy * qz - qw * qx);
    const double r20 = 2.0 * (qx * qz - qw * qy), r21 = 2.0 * (qy * qz + qw * qx);
    const double cosA = std::hypot(r10, r11);
    const double a = std::atan2(-r12, cosA);
    double c = std::atan2(r10, r11);
    // Near a pole roll and yaw turn about almost the same axis. A roll whose part in the
    // rotation (about cos a x c) is below what a float quaternion can hold is noise of the
    // storage: it goes to the yaw, so (89.9, 30, 0) reads back as it was set.
    const double kFloatNoise = 1.2e-7;
    if (cosA * std::fabs(c) < kFloatNoise) c = 0.0;
    const double cc = std::cos(c), sc = std::sin(c);
    out[0] = a;
    out[1] = std::atan2(-(r20 * cc - r21 * sc), r00 * cc - r01 * sc);
    out[2] = c;
}

const double kDegreesToRadians = 3.14159265358979323846 / 180.0;

}  // namespace

Quaternionf Quaternionf::Euler(const Vector3f& r) { return eulerRadians(r.x, r.y, r.z); }

Vector3f Quaternionf::ToEuler() const {
    double r[3];
    toEulerRadians(*this, r);
    return {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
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

// The rotation of the orthonormal frame (right, up, forward) as columns.
Quaternionf frameToQuaternion(const Vector3f& right, const Vector3f& up, const Vector3f& forward) {
    Matrix4x4f m;
    m.Get(0, 0) = right.x; m.Get(1, 0) = right.y; m.Get(2, 0) = right.z;
    m.Get(0, 1) = up.x;    m.Get(1, 1) = up.y;    m.Get(2, 1) = up.z;
    m.Get(0, 2) = forward.x; m.Get(1, 2) = forward.y; m.Get(2, 2) = forward.z;
    return MatrixToQuaternion(m);
}

float wrapDegrees(double radians) {
    double d = std::fmod(radians / kDegreesToRadians, 360.0);
    if (d < 0.0) d += 360.0;
    // A tiny negative angle wraps to exactly 360 once it is a float.
    const float w = static_cast<float>(d);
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
    return eulerRadians(degrees.x * kDegreesToRadians, degrees.y * kDegreesToRadians, degrees.z * kDegreesToRadians);
}

Vector3f QuaternionToEuler(const Quaternionf& q) {
    double r[3];
    toEulerRadians(q, r);
    return {wrapDegrees(r[0]), wrapDegrees(r[1]), wrapDegrees(r[2])};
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
