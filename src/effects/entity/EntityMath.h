#pragma once
// The little quaternion arithmetic the skeletons and clips share, over the 2D engine's value
// types. Blending of rotations is a plain component-wise lerp: it is neither renormalised nor
// turned onto the shorter arc, and a rotation that is not of unit length is turned into a
// matrix by the unit-quaternion formula as it stands.
#include "platform/engine2d/base/Types.h"

namespace entitymath {

inline rt::Vector3f toRt(const e2d::Vec3& v) { return {v.x, v.y, v.z}; }
inline rt::Quaternionf toRt(const e2d::Quaternion& q) { return {q.x, q.y, q.z, q.w}; }

// a + t (b - a)
inline e2d::Vec3 lerp(const e2d::Vec3& a, const e2d::Vec3& b, float t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// (1 - t) a + t b, component by component.
inline e2d::Quaternion lerp(const e2d::Quaternion& a, const e2d::Quaternion& b, float t) {
    const float s = 1.0f - t;
    return {s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, s * a.w + t * b.w};
}

// The conjugate over the squared length; a quaternion of no length has the identity as its
// inverse (a file may hold one).
inline e2d::Quaternion inverse(const e2d::Quaternion& q) {
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(n > 0.0f)) return e2d::Quaternion::identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

}  // namespace entitymath
