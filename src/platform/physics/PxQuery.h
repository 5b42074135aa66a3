#pragma once
// Scene query records: what a query asks for and what a hit reports.
#include <cstdint>

#include "platform/physics/PxMath.h"

class PxShape;
class PxRigidActor;

namespace PxHitFlag {
enum : uint16_t {
    ePOSITION = 1 << 0,
    eNORMAL = 1 << 1,
    eDISTANCE = 1 << 2,
    eUV = 1 << 3,
    eFACE_INDEX = 1 << 4,
    eDEFAULT = ePOSITION | eNORMAL | eDISTANCE | eFACE_INDEX,
};
}
typedef uint16_t PxHitFlags;

namespace PxQueryFlag {
enum : uint16_t {
    eSTATIC = 1 << 0,   // test shapes of static actors
    eDYNAMIC = 1 << 1,  // test shapes of dynamic actors (this build has none)
    // Accepted: the nearest hit is also a hit, so such a query gets the nearest one too.
    eANY_HIT = 1 << 4,
    eDEFAULT = eSTATIC | eDYNAMIC,
};
}
typedef uint16_t PxQueryFlags;

struct PxQueryFilterData {
    PxQueryFilterData() = default;
    explicit PxQueryFilterData(PxQueryFlags flags_) : flags(flags_) {}
    PxQueryFlags flags = PxQueryFlag::eDEFAULT;
};

// Capsules and other shapes without faces report no face: faceIndex 0xFFFFFFFF, u and v 0.
constexpr uint32_t PX_NO_FACE = 0xFFFFFFFFu;

struct PxRaycastHit {
    PxShape* shape = nullptr;
    PxRigidActor* actor = nullptr;
    PxVec3 position;
    PxVec3 normal;
    float distance = 0.0f;
    uint32_t faceIndex = PX_NO_FACE;
    float u = 0.0f, v = 0.0f;
    PxHitFlags flags = 0;  // the fields that hold values
};

// The blocking hit of a ray query, when there is one.
struct PxRaycastBuffer {
    PxRaycastHit block;
    bool hasBlock = false;
};
