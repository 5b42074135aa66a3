#pragma once
// The physics object: it makes materials, scenes, actors and shapes. Created once over the
// foundation with the SDK version this build answers to and the tolerance scale the scenes
// use. Main thread only.
#include <cstdint>

#include "platform/physics/PxFoundation.h"
#include "platform/physics/PxGeometry.h"
#include "platform/physics/PxMaterial.h"
#include "platform/physics/PxMath.h"
#include "platform/physics/PxRigidActor.h"
#include "platform/physics/PxScene.h"
#include "platform/physics/PxShape.h"

// Version 3.4.2 of the SDK interface.
constexpr uint32_t PX_PHYSICS_VERSION = 0x03040200;

class PxPvd;      // a visual debugger connection; this build has none
class PxCooking;  // mesh and height-field cooking; this build has none

struct PxTolerancesScale {
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
    bool isValid() const { return length > 0.0f && mass > 0.0f; }
};

class PxPhysics {
public:
    PxFoundation& getFoundation() const { return *m_Foundation; }
    const PxTolerancesScale& getTolerancesScale() const { return m_Scale; }

    // Null (reported) for a negative or non-finite value.
    PxMaterial* createMaterial(float staticFriction, float dynamicFriction, float restitution);
    // Null (reported) for an invalid descriptor.
    PxScene* createScene(const PxSceneDesc& desc);
    // Null (reported) for a pose that is not finite or not a rotation.
    PxRigidStatic* createRigidStatic(const PxTransform& pose);
    // A shape with one reference held by the caller. Null (reported) for an invalid
    // geometry; so a height-field geometry, which never holds a field here, gives none.
    PxShape* createShape(const PxGeometry& geometry, const PxMaterial& material, bool isExclusive = false,
                         PxShapeFlags shapeFlags = PxShapeFlag::eVISUALIZATION | PxShapeFlag::eSCENE_QUERY_SHAPE |
                                                   PxShapeFlag::eSIMULATION_SHAPE);
    void release();

private:
    friend PxPhysics* PxCreatePhysics(uint32_t, PxFoundation&, const PxTolerancesScale&, bool, PxPvd*);
    PxPhysics(PxFoundation& foundation, const PxTolerancesScale& scale) : m_Foundation(&foundation), m_Scale(scale) {}
    ~PxPhysics() = default;

    PxFoundation* m_Foundation;
    PxTolerancesScale m_Scale;
};

// Null (reported through the foundation) when `version` is not PX_PHYSICS_VERSION or the
// scale is invalid. Allocation tracking and the debugger connection are accepted and unused.
PxPhysics* PxCreatePhysics(uint32_t version, PxFoundation& foundation, const PxTolerancesScale& scale,
                           bool trackOutstandingAllocations = false, PxPvd* pvd = nullptr);

// Optional feature registrations. Articulations, height fields, cloth and particles need
// nothing more in a scene that is only queried, so they only accept the call.
void PxRegisterArticulations(PxPhysics& physics);
void PxRegisterHeightFields(PxPhysics& physics);
void PxRegisterCloth(PxPhysics& physics);
void PxRegisterParticles(PxPhysics& physics);
