#pragma once
// 4 x 4 float matrices, column-major: element (row r, column c) is m_Data[c * 4 + r], the
// layout GL uniforms and the 2D layer's recorded instructions take as they are.
#include "platform/runtime/math/Quaternionf.h"
#include "platform/runtime/math/Vector.h"

namespace rt {

struct Matrix4x4f {
    float m_Data[16];

    Matrix4x4f() { SetIdentity(); }
    explicit Matrix4x4f(const float data[16]);

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    float Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int i) { return m_Data[i]; }
    float operator[](int i) const { return m_Data[i]; }

    Matrix4x4f& SetIdentity();
    bool IsIdentity(float epsilon = 1e-6f) const;
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetScale(const Vector3f& s);
    // Translation, then rotation, then scale applied to a point: T * R * S.
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Vertical field of view in degrees; the GL clip convention (z in -w..w).
    Matrix4x4f& SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar);

    Matrix4x4f operator*(const Matrix4x4f& o) const;
    // out = a x b; `out` may not be `a` or `b`.
    static void Multiply(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
    bool operator==(const Matrix4x4f& o) const;
    bool operator!=(const Matrix4x4f& o) const { return !(*this == o); }

    // The point (x, y, z, 1) transformed, the fourth row ignored (affine use).
    Vector3f MultiplyPoint3(const Vector3f& p) const {
        return {m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]};
    }
    // The point transformed with the full matrix and divided by w (projection use); w of 0
    // gives the undivided result.
    Vector3f MultiplyPoint(const Vector3f& p) const;
    Vector4f Multiply(const Vector4f& v) const;
    Vector3f MultiplyVector3(const Vector3f& v) const {
        return {m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z, m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z};
    }
    Vector3f GetPosition() const { return {m_Data[12], m_Data[13], m_Data[14]}; }

    Matrix4x4f Transposed() const;
    // General inverse; false (and the identity in `out`) when the matrix is singular.
    bool Invert(Matrix4x4f& out) const;

    static Matrix4x4f identity() { return Matrix4x4f(); }

private:
    struct Uninitialized {};
    explicit Matrix4x4f(Uninitialized) {}
};

// Rotation matrix of a unit quaternion, and back (the upper 3 x 3 of `m` must be a rotation).
Matrix4x4f QuaternionToMatrix(const Quaternionf& q);
Quaternionf MatrixToQuaternion(const Matrix4x4f& m);

}  // namespace rt
