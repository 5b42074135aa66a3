#pragma once
// A ray by its origin and direction.
#include "platform/runtime/math/Vector.h"

namespace rt {

struct Ray {
    Vector3f origin;
    Vector3f direction;
    Ray() = default;
    Ray(const Vector3f& o, const Vector3f& d) : origin(o), direction(d) {}
};

}  // namespace rt
