#pragma once
// The physics SDK's own small maths: it sits below the 3D runtime and shares none of its types.
// Quaternions are x, y, z (vector part) and w; a transform maps a point p to q * p + position.
#include <cmath>

struct PxVec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    PxVec3() = default;
    PxVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    PxVec3 operator+(const PxVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    PxVec3 operator-(const PxVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    PxVec3 operator-() const { return {-x, -y, -z}; }
    PxVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    float dot(const PxVec3& o) const { return x * o.x + y * o.y + z * o.z; }
    PxVec3 cross(const PxVec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float magnitudeSquared() const { return dot(*this); }
    float magnitude() const { return std::sqrt(dot(*this)); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

struct PxQuat {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    PxQuat() = default;
    PxQuat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    PxQuat operator*(const PxQuat& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    PxQuat getConjugate() const { return {-x, -y, -z, w}; }
    // For a unit quaternion.
    PxVec3 rotate(const PxVec3& v) const {
        const PxVec3 u(x, y, z);
        const PxVec3 t = u.cross(v) * 2.0f;
        return v + t * w + u.cross(t);
    }
    PxVec3 rotateInv(const PxVec3& v) const { return getConjugate().rotate(v); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
    // Within a small tolerance of unit length: poses must hold rotations.
    bool isSane() const { return isFinite() && std::fabs(x * x + y * y + z * z + w * w - 1.0f) < 1e-3f; }
};

struct PxTransform {
    PxVec3 p;
    PxQuat q;
    PxTransform() = default;
    explicit PxTransform(const PxVec3& position) : p(position) {}
    PxTransform(const PxVec3& position, const PxQuat& rotation) : p(position), q(rotation) {}
    PxVec3 transform(const PxVec3& v) const { return q.rotate(v) + p; }
    PxVec3 transformInv(const PxVec3& v) const { return q.rotateInv(v - p); }
    // This transform applied after `o`: (a * b)(v) = a(b(v)).
    PxTransform operator*(const PxTransform& o) const { return {q.rotate(o.p) + p, q * o.q}; }
    bool isValid() const { return p.isFinite() && q.isSane(); }
};
