#pragma once
// Ray tests against one geometry at a pose, the part of a scene query that knows shapes.
#include "platform/physics/PxGeometry.h"
#include "platform/physics/PxMath.h"
#include "platform/physics/PxQuery.h"

class PxGeometryQuery {
public:
    // The first point where the ray origin + t * unitDir, 0 <= t <= maxDist, meets the
    // geometry. A ray that starts inside reports distance 0, its origin as the point and the
    // reverse of its direction as the normal. Fills position, normal, distance, faceIndex,
    // u and v of `hit` (shape and actor are the caller's); false and `hit` unchanged on a miss.
    static bool raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry,
                        const PxTransform& pose, float maxDist, PxRaycastHit& hit);
};
