#include "platform/physics/PxGeometryQuery.h"

#include <algorithm>
#include <cmath>

namespace {

// Smallest root t >= 0 of a t^2 + b t + c = 0 (a > 0), or a negative number when none.
float FirstRoot(float a, float b, float c) {
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f) return -1.0f;
    const float s = std::sqrt(disc);
    // The stable pair of roots: no cancellation between b and s.
    const float q = -0.5f * (b + (b >= 0.0f ? s : -s));
    float t0 = q / a;
    float t1 = q != 0.0f ? c / q : t0;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 >= 0.0f) return t0;
    return t1;
}

// The ray against a capsule along x in its own frame, the origin known to lie outside.
float RayCapsuleLocal(const PxVec3& o, const PxVec3& d, float r, float h) {
    float best = -1.0f;
    auto keep = [&best](float t) {
        if (t >= 0.0f && (best < 0.0f || t < best)) best = t;
    };
    // The side: the infinite cylinder y^2 + z^2 = r^2, cut to |x| <= h.
    const float a = d.y * d.y + d.z * d.z;
    if (a > 1e-12f) {
        const float t = FirstRoot(a, 2.0f * (o.y * d.y + o.z * d.z), o.y * o.y + o.z * o.z - r * r);
        if (t >= 0.0f && std::fabs(o.x + t * d.x) <= h) keep(t);
    }
    // The caps: whole spheres at both ends (the capsule is the union of the three parts).
    for (float cx : {-h, h}) {
        const PxVec3 w(o.x - cx, o.y, o.z);
        keep(FirstRoot(d.magnitudeSquared(), 2.0f * w.dot(d), w.magnitudeSquared() - r * r));
    }
    return best;
}

}  // namespace

bool PxGeometryQuery::raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry,
                              const PxTransform& pose, float maxDist, PxRaycastHit& hit) {
    if (geometry.getType() != PxGeometryType::eCAPSULE) return false;  // no height field is ever cooked
    const auto& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
    const float r = capsule.radius, h = capsule.halfHeight;

    const PxVec3 o = pose.transformInv(origin);
    const PxVec3 d = pose.q.rotateInv(unitDir);
    const float cx = std::max(-h, std::min(h, o.x));
    const PxVec3 fromAxis(o.x - cx, o.y, o.z);
    if (fromAxis.magnitudeSquared() <= r * r) {
        hit.position = origin;
        hit.normal = -unitDir;
        hit.distance = 0.0f;
    } else {
        // Solving far from the capsule loses the quadratic's precision in floats, so the ray
        // starts afresh just before the sphere around the capsule (radius h + r), which it
        // cannot meet earlier.
        const float closest = -o.dot(d);
        const float skip = std::max(0.0f, closest - (h + r) - 1.0f);
        const float local = RayCapsuleLocal(o + d * skip, d, r, h);
        const float t = local < 0.0f ? -1.0f : skip + local;
        if (t < 0.0f || t > maxDist) return false;
        const PxVec3 p = o + d * t;
        const float px = std::max(-h, std::min(h, p.x));
        PxVec3 n(p.x - px, p.y, p.z);
        const float len = n.magnitude();
        n = len > 0.0f ? n * (1.0f / len) : PxVec3(-d.x, -d.y, -d.z);
        hit.position = origin + unitDir * t;
        hit.normal = pose.q.rotate(n);
        hit.distance = t;
    }
    hit.faceIndex = PX_NO_FACE;
    hit.u = hit.v = 0.0f;
    return true;
}
