/*
 * Small value types for vectors and colours, with the arithmetic, products and guarded normalising
 * that the quaternion, matrix and navigation code builds on. Operations are inline and hold no
 * shared state; results come back by value, except from the compound assignments and writable
 * indexing, which work on the object itself. Default construction gives zeros, which for the two
 * colour types also means an alpha of 0. Equality compares components exactly, so a NaN component
 * makes a value unequal even to itself.
 */
#pragma once
// The 3D runtime's small vector types. Plain floats, no padding: arrays of them are the
// layouts meshes and shaders read.
#include <cmath>

namespace rt {

struct Vector2f {
    float x = 0.0f, y = 0.0f;
    Vector2f() = default;
    Vector2f(float x_, float y_) : x(x_), y(y_) {}
    Vector2f operator+(const Vector2f& o) const { return {x + o.x, y + o.y}; }
    Vector2f operator-(const Vector2f& o) const { return {x - o.x, y - o.y}; }
    Vector2f operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vector2f& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector2f& o) const { return !(*this == o); }
};

struct Vector3f {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Vector3f() = default;
    Vector3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector3f operator+(const Vector3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3f operator-(const Vector3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3f operator-() const { return {-x, -y, -z}; }
    Vector3f operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3f operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3f& operator+=(const Vector3f& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3f& operator-=(const Vector3f& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const Vector3f& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3f& o) const { return !(*this == o); }
    // The index steps from x through the floats declared after it, so i must be 0, 1 or 2 and
    // nothing checks it. Reordering the members would change what an index means.
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    static Vector3f zero() { return {0, 0, 0}; }
    static Vector3f one() { return {1, 1, 1}; }
};

inline float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters: Cross(b, a) is the negative of Cross(a, b). Up (0, 1, 0) crossed with forward (0,
// 0, 1) gives right, (1, 0, 0).
inline Vector3f Cross(const Vector3f& a, const Vector3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Saves the square root, so compare it with squared lengths: (3, 4, 0) gives 25 where Magnitude
// gives 5.
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(Dot(v, v)); }
inline Vector3f Scale(const Vector3f& a, const Vector3f& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// A vector shorter than `epsilon` normalises to zero rather than to a division by ~0.
inline Vector3f NormalizeSafe(const Vector3f& v, float epsilon = 0.00001f) {
    const float m = Magnitude(v);
    // A NaN length fails this comparison too and gives zero. Callers such as LookRotation test for
    // that exact zero.
    return m > epsilon ? v / m : Vector3f::zero();
}

struct Vector4f {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    Vector4f() = default;
    Vector4f(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    bool operator==(const Vector4f& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Vector4f& o) const { return !(*this == o); }
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
};

// Colours: floats in 0..1, and bytes.
struct ColorRGBAf {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    ColorRGBAf() = default;
    // Alpha is 1 when left out here, unlike the 0 of the default constructor.
    ColorRGBAf(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const ColorRGBAf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ColorRGBAf& o) const { return !(*this == o); }
};

struct ColorRGBA32 {
    unsigned char r = 0, g = 0, b = 0, a = 0;
    ColorRGBA32() = default;
    ColorRGBA32(unsigned char r_, unsigned char g_, unsigned char b_, unsigned char a_) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const ColorRGBA32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ColorRGBA32& o) const { return !(*this == o); }
};

}  // namespace rt
