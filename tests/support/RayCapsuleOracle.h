#pragma once
// The answer a ray query against a capsule must give, worked out here in world space and
// doubles, independently of the physics code: the capsule is every point within `radius` of
// the segment a-b; the ray is origin + t * direction (direction of unit length), t >= 0. The
// first t where the ray meets the surface, from the closed form of the ray against the
// segment's infinite cylinder and then the end spheres; -1 when it misses. Origins inside
// the capsule are not asked for.
#include <cmath>

namespace raycapsule {

struct V {
    double x = 0, y = 0, z = 0;
};
inline V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V operator*(V a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double length(V a) { return std::sqrt(dot(a, a)); }

// The nearest point of the segment a-b to p.
inline V closestOnSegment(V p, V a, V b) {
    const V ab = b - a;
    const double len2 = dot(ab, ab);
    double s = len2 > 0 ? dot(p - a, ab) / len2 : 0;
    s = s < 0 ? 0 : (s > 1 ? 1 : s);
    return a + ab * s;
}

inline double sphereHit(V o, V d, V c, double r) {
    const V oc = o - c;
    const double b = dot(oc, d);
    const double h = b * b - (dot(oc, oc) - r * r);
    if (h < 0) return -1;
    const double t = -b - std::sqrt(h);
    return t >= 0 ? t : -1;
}

inline double rayCapsule(V o, V d, V a, V b, double r) {
    const V ba = b - a, oa = o - a;
    const double baba = dot(ba, ba), bard = dot(ba, d), baoa = dot(ba, oa), rdoa = dot(d, oa), oaoa = dot(oa, oa);
    double best = -1;
    const double qa = baba - bard * bard;
    if (qa > 1e-12 * baba) {
        const double qb = baba * rdoa - baoa * bard;
        const double qc = baba * oaoa - baoa * baoa - r * r * baba;
        const double h = qb * qb - qa * qc;
        if (h >= 0) {
            const double t = (-qb - std::sqrt(h)) / qa;
            const double y = baoa + t * bard;
            if (t >= 0 && y > 0 && y < baba) best = t;
        }
    }
    for (V c : {a, b}) {
        const double t = sphereHit(o, d, c, r);
        if (t >= 0 && (best < 0 || t < best)) best = t;
    }
    return best;
}

}  // namespace raycapsule
