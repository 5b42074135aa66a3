#pragma once
// Unit quaternions for rotations: x, y, z the vector part, w the scalar part.
#include "platform/runtime/math/Vector.h"

namespace rt {

struct Quaternionf {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    Quaternionf() = default;
    Quaternionf(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static Quaternionf identity() { return {0, 0, 0, 1}; }
    // Rotation of `radians` about a unit axis.
    static Quaternionf AxisAngle(const Vector3f& axis, float radians);
    // Euler angles in radians, applied z, then x, then y (the runtime's order).
    static Quaternionf Euler(const Vector3f& radians);
    Vector3f ToEuler() const;  // radians, the inverse of Euler (each in [-pi, pi])

    Quaternionf operator*(const Quaternionf& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    bool operator==(const Quaternionf& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Quaternionf& o) const { return !(*this == o); }
};

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline Quaternionf Conjugate(const Quaternionf& q) { return {-q.x, -q.y, -q.z, q.w}; }
// Inverse of a unit quaternion.
inline Quaternionf Inverse(const Quaternionf& q) { return Conjugate(q); }
Quaternionf Normalize(const Quaternionf& q);  // zero length gives the identity
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v);
// The rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible;
// identity when `forward` has no length.
Quaternionf LookRotation(const Vector3f& forward, const Vector3f& up);
// The same construction that says when it cannot be made: false (and `out` untouched) when
// `forward` has no length or `up` is parallel to it.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* out);
// The shortest rotation that turns the unit vector `from` into the unit vector `to`; opposite
// vectors turn half a circle about an axis perpendicular to `from`.
Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to);
// Euler angles in degrees, in the order of Quaternionf::Euler; the way back gives each angle
// in [0, 360).
Quaternionf EulerToQuaternion(const Vector3f& degrees);
Vector3f QuaternionToEuler(const Quaternionf& q);

}  // namespace rt
