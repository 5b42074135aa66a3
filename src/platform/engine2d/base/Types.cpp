/*
 * Defines the shared constants of the value types and the vector and quaternion arithmetic that
 * needs square roots or trigonometry.
 */
#include "platform/engine2d/base/Types.h"

#include <cmath>

namespace e2d {

const Vec2 Vec2::ZERO{0.0f, 0.0f};
const Size Size::ZERO{0.0f, 0.0f};
const Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};
const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};
const BlendFunc BlendFunc::DISABLE{BlendFactor::One, BlendFactor::Zero};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
const BlendFunc BlendFunc::ADDITIVE{BlendFactor::SrcAlpha, BlendFactor::One};

float Vec3::length() const { return std::sqrt(lengthSquared()); }

void Vec3::normalize() {
    // Comparing the squared length avoids a square root for vectors that need no scaling, and the
    // lower bound keeps the division below away from zero.
    const float n = lengthSquared();
    // Already unit length, or no direction to keep.
    if (n == 1.0f || n < 2e-37f) return;
    const float inv = 1.0f / std::sqrt(n);
    x *= inv;
    y *= inv;
    z *= inv;
}

Quaternion::Quaternion(const Vec3& axis, float radians) {
    const Vec3 n = axis.getNormalized();
    // A quaternion stores the half angle: a turn of pi about (0, 0, 2) gives about (0, 0, 1, 0).
    const float h = radians * 0.5f;
    const float s = std::sin(h);
    x = n.x * s;
    y = n.y * s;
    z = n.z * s;
    w = std::cos(h);
}

Vec3 Quaternion::operator*(const Vec3& v) const {
    // v + 2w (u x v) + 2 u x (u x v), u the vector part.
    const Vec3 u(x, y, z);
    // With that half turn and v = (1, 0, 0), t is (0, 2, 0) and u x t is (-2, 0, 0), so the result
    // is (-1, 0, 0).
    const Vec3 t = u.cross(v) * 2.0f;
    return v + t * w + u.cross(t);
}

}  // namespace e2d
