#pragma once
// A scene of actors that answers ray queries. Made without a CPU dispatcher or a filter
// shader, it cannot be stepped, and this build offers no stepping: nothing in it moves unless
// its owner moves it. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/physics/PxMath.h"
#include "platform/physics/PxQuery.h"

class PxRigidActor;
class PxPhysics;
class PxCpuDispatcher;
class PxSimulationEventCallback;
typedef uint16_t (*PxSimulationFilterShader)(uint32_t attributes0, uint32_t attributes1);

struct PxTolerancesScale;

struct PxSceneDesc {
    explicit PxSceneDesc(const PxTolerancesScale& scale);
    PxVec3 gravity;
    PxCpuDispatcher* cpuDispatcher = nullptr;
    PxSimulationFilterShader filterShader = nullptr;
    PxSimulationEventCallback* simulationEventCallback = nullptr;
    float toleranceLength;
    bool isValid() const { return gravity.isFinite() && toleranceLength > 0.0f; }
};

class PxScene {
public:
    // False (reported) when the actor is in a scene already.
    bool addActor(PxRigidActor& actor);
    // Takes the actor out; nothing touches anything in a scene that is never stepped, so
    // there is nothing to wake.
    void removeActor(PxRigidActor& actor, bool wakeOnLostTouch = true);
    uint32_t getNbActors() const { return static_cast<uint32_t>(m_Actors.size()); }
    const PxVec3& getGravity() const { return m_Gravity; }

    // The nearest hit of the ray origin + t * unitDir, 0 <= t <= distance, among the scene-query
    // shapes of the actors the filter's flags take in (trigger shapes included). `unitDir`
    // must have unit length. A direction that is not a unit vector, a distance that is
    // negative or not a number, or an origin that is not finite finds nothing; the first two
    // are reported. An infinite distance has no limit.
    bool raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, PxRaycastBuffer& hitCall,
                 PxHitFlags hitFlags = PxHitFlag::eDEFAULT,
                 const PxQueryFilterData& filterData = PxQueryFilterData()) const;

    // Takes every actor out (the actors stay alive) and frees the scene.
    void release();

private:
    friend class PxPhysics;
    explicit PxScene(const PxSceneDesc& desc);
    ~PxScene() = default;

    PxVec3 m_Gravity;
    std::vector<PxRigidActor*> m_Actors;
};
