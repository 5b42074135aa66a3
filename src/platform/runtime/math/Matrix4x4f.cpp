/*
 * Builds, multiplies and inverts 4 x 4 float matrices and converts between rotations and
 * quaternions. Storage is column-major: row r of column c sits at index c * 4 + r, so a
 * translation occupies 12, 13 and 14. Vectors are columns multiplied from the right, which means a
 * * b applies b first and then a. The setters overwrite the whole matrix and return it for
 * chaining.
 */
#include "platform/runtime/math/Matrix4x4f.h"

#include <cmath>
#include <cstring>

namespace rt {

Matrix4x4f::Matrix4x4f(const float data[16]) { std::memcpy(m_Data, data, sizeof(m_Data)); }

Matrix4x4f& Matrix4x4f::SetIdentity() {
    std::memset(m_Data, 0, sizeof(m_Data));
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
    return *this;
}

bool Matrix4x4f::IsIdentity(float epsilon) const {
    for (int i = 0; i < 16; ++i) {
        // The diagonal sits at 0, 5, 10 and 15, the multiples of 5.
        const float want = (i % 5 == 0) ? 1.0f : 0.0f;
        if (std::fabs(m_Data[i] - want) > epsilon) return false;
    }
    return true;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t) {
    SetIdentity();
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s) {
    SetIdentity();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

// Equals translate * rotate * scale: a point is scaled first, then rotated, then moved.
// Multiplying column c of the rotation by the scale of axis c puts the scale on the right, and the
// translation goes in last so that it is neither rotated nor scaled.
Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s) {
    *this = QuaternionToMatrix(q);
    for (int r = 0; r < 3; ++r) {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    m_Data[12] = p.x;
    m_Data[13] = p.y;
    m_Data[14] = p.z;
    return *this;
}

// Maps the box to -1..1 on each axis, looking down negative z: z = -n goes to -1 and z = -f to 1.
// With l = 0 and r = 800, x is scaled by 0.0025 and shifted by -1, so 800 lands on 1. Opposite
// planes must differ, or the divisions are by zero.
Matrix4x4f& Matrix4x4f::SetOrtho(float l, float r, float b, float t, float n, float f) {
    SetIdentity();
    m_Data[0] = 2.0f / (r - l);
    m_Data[5] = 2.0f / (t - b);
    m_Data[10] = -2.0f / (f - n);
    m_Data[12] = -(r + l) / (r - l);
    m_Data[13] = -(t + b) / (t - b);
    m_Data[14] = -(f + n) / (f - n);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovY, float aspect, float n, float f) {
    // Starts from zeros and not from the identity, because element 15 has to be 0 for w to depend
    // on z alone.
    std::memset(m_Data, 0, sizeof(m_Data));
    // fovY is the full vertical angle in degrees; dividing by 360 instead of 180 halves it as
    // well. 90 degrees gives tan(45 degrees) = 1, so cot is 1.
    const float cot = 1.0f / std::tan(fovY * 3.14159265358979f / 360.0f);
    m_Data[0] = cot / aspect;
    m_Data[5] = cot;
    m_Data[10] = (f + n) / (n - f);
    // Makes w = -z, the distance in front of the eye. With n = 1 and f = 3, elements 10 and 14 are
    // -2 and -3: z = -1 gives -1 / 1 = -1 and z = -3 gives 3 / 3 = 1.
    m_Data[11] = -1.0f;
    m_Data[14] = 2.0f * f * n / (n - f);
    return *this;
}

void Matrix4x4f::Multiply(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out) {
    // Into a local first: the compiler need not fear that writing `out` changes `a` or `b`.
    const float* m = a.m_Data;
    float r[16];
    for (int c = 0; c < 4; ++c) {
        const float* o = b.m_Data + c * 4;
        // Column c of the result is a applied to column c of b. Since `out` is written only after
        // the loops, it may be the same matrix as a or b.
        for (int i = 0; i < 4; ++i) r[c * 4 + i] = m[i] * o[0] + m[4 + i] * o[1] + m[8 + i] * o[2] + m[12 + i] * o[3];
    }
    std::memcpy(out.m_Data, r, sizeof(r));
}

Matrix4x4f Matrix4x4f::operator*(const Matrix4x4f& o) const {
    // Skips the initial fill, as Multiply writes all 16 elements.
    Matrix4x4f out{Uninitialized()};
    Multiply(*this, o, out);
    return out;
}

// Compares bits, not values: 0.0 and -0.0 differ, and no rounding error is tolerated. IsIdentity
// takes an epsilon for that.
bool Matrix4x4f::operator==(const Matrix4x4f& o) const { return std::memcmp(m_Data, o.m_Data, sizeof(m_Data)) == 0; }

Vector3f Matrix4x4f::MultiplyPoint(const Vector3f& p) const {
    const Vector4f v = Multiply({p.x, p.y, p.z, 1.0f});
    // w stays 1 for matrices made of translation, rotation and scale; a projection changes it and
    // needs the divide. A w of 0 has no finite point, so the undivided values are returned.
    if (v.w == 0.0f) return {v.x, v.y, v.z};
    return {v.x / v.w, v.y / v.w, v.z / v.w};
}

Vector4f Matrix4x4f::Multiply(const Vector4f& v) const {
    Vector4f out;
    for (int r = 0; r < 4; ++r) {
        out[r] = m_Data[r] * v.x + m_Data[4 + r] * v.y + m_Data[8 + r] * v.z + m_Data[12 + r] * v.w;
    }
    return out;
}

Matrix4x4f Matrix4x4f::Transposed() const {
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.Get(r, c) = Get(c, r);
    return out;
}

bool Matrix4x4f::Invert(Matrix4x4f& out) const {
    // Cofactor expansion, computed in double so near-singular camera matrices keep precision.
    const float* m = m_Data;
    double inv[16];
    // inv uses the same column-major layout as m and already holds the transposed cofactors, so
    // dividing by the determinant is all that remains.
    inv[0] = (double)m[5] * m[10] * m[15] - (double)m[5] * m[11] * m[14] - (double)m[9] * m[6] * m[15] +
             (double)m[9] * m[7] * m[14] + (double)m[13] * m[6] * m[11] - (double)m[13] * m[7] * m[10];
    inv[4] = -(double)m[4] * m[10] * m[15] + (double)m[4] * m[11] * m[14] + (double)m[8] * m[6] * m[15] -
             (double)m[8] * m[7] * m[14] - (double)m[12] * m[6] * m[11] + (double)m[12] * m[7] * m[10];
    inv[8] = (double)m[4] * m[9] * m[15] - (double)m[4] * m[11] * m[13] - (double)m[8] * m[5] * m[15] +
             (double)m[8] * m[7] * m[13] + (double)m[12] * m[5] * m[11] - (double)m[12] * m[7] * m[9];
    inv[12] = -(double)m[4] * m[9] * m[14] + (double)m[4] * m[10] * m[13] + (double)m[8] * m[5] * m[14] -
              (double)m[8] * m[6] * m[13] - (double)m[12] * m[5] * m[10] + (double)m[12] * m[6] * m[9];
    inv[1] = -(double)m[1] * m[10] * m[15] + (double)m[1] * m[11] * m[14] + (double)m[9] * m[2] * m[15] -
             (double)m[9] * m[3] * m[14] - (double)m[13] * m[2] * m[11] + (double)m[13] * m[3] * m[10];
    inv[5] = (double)m[0] * m[10] * m[15] - (double)m[0] * m[11] * m[14] - (double)m[8] * m[2] * m[15] +
             (double)m[8] * m[3] * m[14] + (double)m[12] * m[2] * m[11] - (double)m[12] * m[3] * m[10];
    inv[9] = -(double)m[0] * m[9] * m[15] + (double)m[0] * m[11] * m[13] + (double)m[8] * m[1] * m[15] -
             (double)m[8] * m[3] * m[13] - (double)m[12] * m[1] * m[11] + (double)m[12] * m[3] * m[9];
    inv[13] = (double)m[0] * m[9] * m[14] - (double)m[0] * m[10] * m[13] - (double)m[8] * m[1] * m[14] +
              (double)m[8] * m[2] * m[13] + (double)m[12] * m[1] * m[10] - (double)m[12] * m[2] * m[9];
    inv[2] = (double)m[1] * m[6] * m[15] - (double)m[1] * m[7] * m[14] - (double)m[5] * m[2] * m[15] +
             (double)m[5] * m[3] * m[14] + (double)m[13] * m[2] * m[7] - (double)m[13] * m[3] * m[6];
    inv[6] = -(double)m[0] * m[6] * m[15] + (double)m[0] * m[7] * m[14] + (double)m[4] * m[2] * m[15] -
             (double)m[4] * m[3] * m[14] - (double)m[12] * m[2] * m[7] + (double)m[12] * m[3] * m[6];
    inv[10] = (double)m[0] * m[5] * m[15] - (double)m[0] * m[7] * m[13] - (double)m[4] * m[1] * m[15] +
              (double)m[4] * m[3] * m[13] + (double)m[12] * m[1] * m[7] - (double)m[12] * m[3] * m[5];
    inv[14] = -(double)m[0] * m[5] * m[14] + (double)m[0] * m[6] * m[13] + (double)m[4] * m[1] * m[14] -
              (double)m[4] * m[2] * m[13] - (double)m[12] * m[1] * m[6] + (double)m[12] * m[2] * m[5];
    inv[3] = -(double)m[1] * m[6] * m[11] + (double)m[1] * m[7] * m[10] + (double)m[5] * m[2] * m[11] -
             (double)m[5] * m[3] * m[10] - (double)m[9] * m[2] * m[7] + (double)m[9] * m[3] * m[6];
    inv[7] = (double)m[0] * m[6] * m[11] - (double)m[0] * m[7] * m[10] - (double)m[4] * m[2] * m[11] +
             (double)m[4] * m[3] * m[10] + (double)m[8] * m[2] * m[7] - (double)m[8] * m[3] * m[6];
    inv[11] = -(double)m[0] * m[5] * m[11] + (double)m[0] * m[7] * m[9] + (double)m[4] * m[1] * m[11] -
              (double)m[4] * m[3] * m[9] - (double)m[8] * m[1] * m[7] + (double)m[8] * m[3] * m[5];
    inv[15] = (double)m[0] * m[5] * m[10] - (double)m[0] * m[6] * m[9] - (double)m[4] * m[1] * m[10] +
              (double)m[4] * m[2] * m[9] + (double)m[8] * m[1] * m[6] - (double)m[8] * m[2] * m[5];
    // Reuses the four cofactors in inv[0], inv[4], inv[8] and inv[12] to expand along the first
    // column of m.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exactly zero or non-finite determinant is refused; a tiny one still gives an inverse
    // with large elements. On failure `out` holds the identity, not its old content.
    if (det == 0.0 || !std::isfinite(det)) {
        out.SetIdentity();
        return false;
    }
    // m is no longer read at this point, so `out` may be this matrix itself.
    for (int i = 0; i < 16; ++i) out.m_Data[i] = static_cast<float>(inv[i] / det);
    return true;
}

// Expects a unit quaternion; another length would bring in scale and skew. Only the upper 3 x 3 is
// written, the rest being left as the default constructor made it. A quarter turn about z (z = w =
// 0.7071) gives (0, 0) = 0 and (1, 0) = 1, so the x axis turns onto y.
Matrix4x4f QuaternionToMatrix(const Quaternionf& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4x4f m;
    m.Get(0, 0) = 1 - 2 * (y * y + z * z);
    m.Get(0, 1) = 2 * (x * y - z * w);
    m.Get(0, 2) = 2 * (x * z + y * w);
    m.Get(1, 0) = 2 * (x * y + z * w);
    m.Get(1, 1) = 1 - 2 * (x * x + z * z);
    m.Get(1, 2) = 2 * (y * z - x * w);
    m.Get(2, 0) = 2 * (x * z - y * w);
    m.Get(2, 1) = 2 * (y * z + x * w);
    m.Get(2, 2) = 1 - 2 * (x * x + y * y);
    return m;
}

// Expects a rotation without scale in the upper 3 x 3, as scale would distort the trace and the
// square roots.
Quaternionf MatrixToQuaternion(const Matrix4x4f& m) {
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    Quaternionf q;
    // For a rotation the trace is 4w² - 1, so a positive one means w is large enough to divide by.
    // Otherwise the largest diagonal element picks the largest of x, y and z as divisor, since s
    // is four times the chosen component. A half turn about x has the diagonal 1, -1, -1 and trace
    // -1: the next branch gets s = 4 and x = 1.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) / s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) / s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) / s;
    } else if (m.Get(0, 0) > m.Get(1, 1) && m.Get(0, 0) > m.Get(2, 2)) {
        const float s = std::sqrt(1.0f + m.Get(0, 0) - m.Get(1, 1) - m.Get(2, 2)) * 2.0f;
        q.w = (m.Get(2, 1) - m.Get(1, 2)) / s;
        q.x = 0.25f * s;
        q.y = (m.Get(0, 1) + m.Get(1, 0)) / s;
        q.z = (m.Get(0, 2) + m.Get(2, 0)) / s;
    } else if (m.Get(1, 1) > m.Get(2, 2)) {
        const float s = std::sqrt(1.0f + m.Get(1, 1) - m.Get(0, 0) - m.Get(2, 2)) * 2.0f;
        q.w = (m.Get(0, 2) - m.Get(2, 0)) / s;
        q.x = (m.Get(0, 1) + m.Get(1, 0)) / s;
        q.y = 0.25f * s;
        q.z = (m.Get(1, 2) + m.Get(2, 1)) / s;
    } else {
        const float s = std::sqrt(1.0f + m.Get(2, 2) - m.Get(0, 0) - m.Get(1, 1)) * 2.0f;
        q.w = (m.Get(1, 0) - m.Get(0, 1)) / s;
        q.x = (m.Get(0, 2) + m.Get(2, 0)) / s;
        q.y = (m.Get(1, 2) + m.Get(2, 1)) / s;
        q.z = 0.25f * s;
    }
    // Removes the small length error left by rounding in the matrix.
    return Normalize(q);
}

}  // namespace rt
