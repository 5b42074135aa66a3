#pragma once
// `PhysicsManager` (class id 55, a global game manager): the 3D runtime's physics module as
// this system runs it on the physics SDK, for one purpose: ray queries against the static
// capsules that capsule colliders keep in one query scene. The scene is made once, when the
// module's classes are set up, and is never stepped: no rigid bodies, no contacts, no
// collision or trigger messages. The module's other queries find nothing.
//
// Stored form (the global manager's part is empty): `m_Gravity` ("Vector3f", meta flags
// 2048), `m_DefaultMaterial` ("PPtr<PhysicMaterial>", 2048), `m_BounceThreshold` (older data:
// "m_BounceTreshold"), `m_SleepVelocity`, `m_SleepAngularVelocity`, `m_MaxAngularVelocity`,
// `m_MinPenetrationForPenalty` ("float"), `m_SolverIterationCount` ("int"),
// `m_RaycastsHitTriggers` ("bool"), padding, and `m_LayerCollisionMatrix` (a "vector" of
// "unsigned int", meta flags 1): 180 bytes with its 32 rows. The six solver settings are kept
// as stored and used by nothing. After a read the matrix has exactly 32 rows (missing rows
// 0xFFFFFFFF, rows past 32 dropped), so a layer's row always exists.
//
// Main thread only: queries, collider updates and the set-up.
#include <cstdint>
#include <vector>

#include "platform/runtime/app/GlobalGameManager.h"
#include "platform/runtime/math/Ray.h"
#include "platform/runtime/math/Vector.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/RaycastHit.h"
#include "platform/runtime/serialize/PPtr.h"
#include "platform/runtime/serialize/Transfer.h"
#include "runtime_ext/physics/PhysicMaterial.h"

class PxFoundation;
class PxPhysics;
class PxMaterial;
class PxScene;
class PxCooking;
class Collider;

// The physics SDK objects of the process. mCooking is never made.
extern PxFoundation* mFoundation;
extern PxPhysics* mPhysics;
extern PxMaterial* mMaterial;
extern PxScene* mScene;
extern PxCooking* mCooking;

class PhysicsManager : public rt::GlobalGameManager {
public:
    static constexpr int kClassID = rt::kClassPhysicsManager;
    static constexpr int kLayerCount = 32;

    PhysicsManager();
    static rt::Object* PRODUCE(rt::MemLabelId label, rt::ObjectCreationMode mode);
    static void RegisterClass();
    // The module's set-up at class registration: the old field name, the module interface,
    // the foundation (version 0x01000000, the default allocator, the error callback), the
    // physics object (version 3.4.2, tolerance scale length 1, mass 1000, speed 10, the four
    // feature registrations), the default material (0.5, 0.5, 0.1), the query scene (gravity
    // (0, -9.81, 0), no dispatcher, no filter shader, no callbacks) and the player loop's
    // hooks. A step that fails prints "PxCreateFoundation failed!", "PxCreatePhysics failed!"
    // or "createMaterial failed!" at console kind 5; without a foundation or a physics object
    // nothing after it can be made. Only the first call does anything: the SDK objects live
    // until the process ends.
    static void InitializeClass();
    // Lets go of the default material the manager resolved and of the module interface.
    static void CleanupClass();

    const rt::Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const rt::Vector3f& gravity) { m_Gravity = gravity; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    int GetDefaultMaterialID() const { return m_DefaultMaterial.GetInstanceID(); }
    void SetDefaultMaterialID(int instanceID) { m_DefaultMaterial.SetInstanceID(instanceID); }
    // Resolves the stored default material (none for 0) and keeps it; the SDK's shapes keep
    // using the module's own material.
    void SetupDefaultMaterial();
    PhysicMaterial* GetDefaultMaterialObject() const { return m_DefaultMaterialObject.Get(); }
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // The nearest scene-query shape hit by the ray within `distance` (a distance above the
    // largest finite float is taken as that): true with `hit` filled (point, normal, face id,
    // distance, uv, the collider of the shape). The ray's direction must be a unit vector (the
    // SDK reports any other and finds nothing). A negative or not-a-number distance finds
    // nothing. The layer mask is accepted and not used: colliders on every layer are hit,
    // trigger colliders too. `hit` is untouched on a miss.
    bool Raycast(const rt::Ray& ray, float distance, rt::RaycastHit& hit, int layerMask);

    // The module's other queries: they find nothing.
    std::vector<rt::RaycastHit> RaycastAll(const rt::Ray& ray, float distance, int layerMask);
    std::vector<Collider*> OverlapSphere(const rt::Vector3f& position, float radius, int layerMask);
    std::vector<rt::RaycastHit> CapsuleCastAll(const rt::Vector3f& p0, const rt::Vector3f& p1, float radius,
                                               const rt::Vector3f& direction, float distance, int layerMask);
    bool SphereTest(const rt::Vector3f& position, float radius, int layerMask);
    bool RaycastTest(const rt::Ray& ray, float distance, int layerMask);
    bool CapsuleCast(const rt::Vector3f& p0, const rt::Vector3f& p1, float radius, const rt::Vector3f& direction,
                     rt::RaycastHit& hit, float distance, int layerMask);
    bool GetIgnoreCollision(const Collider& collider1, const Collider& collider2);
    // The solver settings of a scene that is never stepped: changing them does nothing.
    void SetBounceThreshold(float value);
    void SetSleepVelocity(float value);
    void SetSleepAngularVelocity(float value);
    void SetMaxAngularVelocity(float value);
    void SetMinPenetrationForPenalty(float value);
    void SetSolverIterationCount(int value);

    // Clears (ignore) or sets bit layer2 of row layer1 and bit layer1 of row layer2. A layer
    // outside 0-31 logs "layer numbers must be between 0 and 31" and changes nothing.
    void IgnoreCollision(int layer1, int layer2, bool ignore);
    // Logs "Ignore collision failed. Both colliders need to be activated when calling this
    // IgnoreCollision" and does nothing else.
    void IgnoreCollision(Collider& collider1, Collider& collider2, bool ignore);

    // The player loop's calls. The scene is never stepped and records no contacts, so they
    // only bring the colliders' shapes to where their transforms stand (no trigger or
    // collision message is ever sent); the paused frame's call does nothing.
    void FixedUpdate();
    void Update();
    void RefreshWhenPaused();
    // The scene lives as long as the process: nothing to make again.
    void RecreateScene();

    // Every collider's shape as its transform stands now.
    void SyncColliders();

    void AwakeFromLoad(rt::AwakeFromLoadMode mode) override;

    DECLARE_OBJECT_SERIALIZE()

private:
    rt::Vector3f m_Gravity = rt::Vector3f(0.0f, -9.81f, 0.0f);
    rt::PPtr<PhysicMaterial> m_DefaultMaterial;
    float m_BounceThreshold = 0.0f;
    float m_SleepVelocity = 0.0f;
    float m_SleepAngularVelocity = 0.0f;
    float m_MaxAngularVelocity = 0.0f;
    float m_MinPenetrationForPenalty = 0.0f;
    int m_SolverIterationCount = 0;
    bool m_RaycastsHitTriggers = true;
    std::vector<uint32_t> m_LayerCollisionMatrix;
    rt::PPtr<PhysicMaterial> m_DefaultMaterialObject;  // SetupDefaultMaterial's result
};

// The game's physics manager (made on first use).
PhysicsManager& GetPhysicsManager();

// The SDK objects, for the colliders.
PxScene* GetDynamicsScene1();
PxPhysics* GetPhysics();
PxMaterial* GetDefaultMaterial();
PxCooking* GetCooking();

void RegisterClass_PhysicsManager();
