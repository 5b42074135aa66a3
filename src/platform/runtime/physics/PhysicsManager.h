#pragma once
// The 3D runtime's physics module, which this system runs on the physics SDK for one purpose:
// ray queries against the static capsules that capsule colliders keep in one query scene.
// The scene is made once, when the module's classes are registered, and is never stepped:
// no rigid bodies, no contacts, no collision or trigger messages.
//
// The scene has no transform messages in this runtime, so the manager brings every
// collider's shape up to date (made, moved, resized or taken out) just before it queries;
// a query therefore always sees the scene as the transforms and colliders stand.
//
// Main thread only: queries, collider updates and the set-up.
#include <vector>

#include "platform/runtime/math/Ray.h"
#include "platform/runtime/math/Vector.h"
#include "platform/runtime/scene/RaycastHit.h"

class PxFoundation;
class PxPhysics;
class PxMaterial;
class PxScene;
class PxCooking;

// The physics SDK objects of the process. mCooking is never made.
extern PxFoundation* mFoundation;
extern PxPhysics* mPhysics;
extern PxMaterial* mMaterial;
extern PxScene* mScene;
extern PxCooking* mCooking;

namespace rt {

class Collider;

class PhysicsManager {
public:
    // The SDK set-up at class registration: the foundation (version 0x01000000, the default
    // allocator, the error callback below), the physics object (version 3.4.2, tolerance
    // scale length 1, mass 1000, speed 10), the default material (0.5, 0.5, 0.1) and the
    // query scene (gravity (0, -9.81, 0), no dispatcher, no filter shader, no callbacks).
    // A step that fails prints its message at console kind 5 and the others go on. Only the
    // first call does anything: the SDK objects live until the process ends.
    static void InitializeClass();

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity) { m_Gravity = gravity; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }

    // The nearest scene-query shape hit by the ray within `distance` (an infinite distance is
    // taken as the largest finite float): true with `hit` filled (point, normal, face id,
    // distance, uv, the collider of the shape). The ray's direction must be a unit vector.
    // A negative or not-a-number distance finds nothing. The layer mask is accepted and not
    // used: colliders on every layer are hit, trigger colliders too. `hit` is untouched on a miss.
    bool Raycast(const Ray& ray, float distance, RaycastHit& hit, int layerMask);

    // Every collider's shape as its collider, game object and transform stand now.
    void SyncColliders();

    // Colliders enter and leave the manager's list with their construction and destruction.
    void AddCollider(Collider* collider);
    void RemoveCollider(Collider* collider);

private:
    Vector3f m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    bool m_RaycastsHitTriggers = true;
    std::vector<Collider*> m_Colliders;
};

PhysicsManager& GetPhysicsManager();

// The SDK objects, for the colliders.
PxScene* GetDynamicsScene1();
PxPhysics* GetPhysics();
PxMaterial* GetDefaultMaterial();
PxCooking* GetCooking();

// The module's classes: Collider (56, abstract, a component) and CapsuleCollider (136), and
// the SDK set-up. The runtime's built-in class list runs it after its own classes.
void RegisterModule_Physics();

}  // namespace rt
