#pragma once
// What a ray query reports of one hit: where, the surface normal there, the face index and
// texture coordinate (for mesh colliders), how far along the ray, and the collider hit.
#include <cstdint>

#include "platform/runtime/math/Vector.h"

namespace rt {

class Component;

struct RaycastHit {
    Vector3f point;
    Vector3f normal;
    int32_t faceID = 0;
    float distance = 0.0f;
    Vector2f uv;
    Component* collider = nullptr;
};

}  // namespace rt
