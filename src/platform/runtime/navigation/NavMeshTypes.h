#pragma once
// Values the navigation queries take and give: the query filter, hit records, path status
// and the flags of path corners.
#include <cstdint>

#include "platform/runtime/math/Vector.h"

namespace rt {

// Runtime class ids of the navigation classes.
enum : int {
    kClassOffMeshLink = 191,
    kClassNavMesh = 194,
    kClassNavMeshAgent = 195,
    kClassNavMeshObstacle = 208,
};

// Area 0 is walkable ground, area 1 is not walkable (it never becomes a polygon); the
// others are the game's own, each with a cost.
enum : int { kNavMeshAreaCount = 32, kNavMeshWalkableArea = 0, kNavMeshNotWalkableArea = 1 };

// Which areas a query may cross and what a unit of travel costs in each.
struct NavMeshQueryFilter {
    NavMeshQueryFilter() {
        for (float& c : areaCosts) c = 1.0f;
    }
    explicit NavMeshQueryFilter(int32_t areaMask_) : NavMeshQueryFilter() { areaMask = areaMask_; }
    int32_t areaMask = -1;  // bit i set: area i may be crossed
    float areaCosts[kNavMeshAreaCount];
};

struct NavMeshHit {
    Vector3f position;
    Vector3f normal;
    float distance = 0.0f;
    int32_t mask = 0;  // the area bit of the polygon at the position
    bool hit = false;
};

enum NavMeshPathStatus : int {
    kPathComplete = 0,  // the path reaches the target
    kPathPartial = 1,   // the path ends at the reachable point nearest the target
    kPathInvalid = 2,   // no path
};

// Flags of path corners. The corner where a path enters an off-mesh link carries exactly
// kNavMeshCornerOffMeshLink.
enum : uint8_t {
    kNavMeshCornerStart = 1,
    kNavMeshCornerEnd = 2,
    kNavMeshCornerOffMeshLink = 4,
};

}  // namespace rt
