#pragma once
// Axis-aligned box by centre and half-extents, as renderers carry their bounds.
#include "platform/runtime/math/Vector.h"

namespace rt {

struct AABB {
    Vector3f center;
    Vector3f extent;
    AABB() = default;
    AABB(const Vector3f& c, const Vector3f& e) : center(c), extent(e) {}
    Vector3f GetMin() const { return center - extent; }
    Vector3f GetMax() const { return center + extent; }
};

}  // namespace rt
