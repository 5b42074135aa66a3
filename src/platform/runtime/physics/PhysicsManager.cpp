// Written by this system over the physics SDK in place of the runtime's own physics module.
#include "platform/runtime/physics/PhysicsManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/physics/PxPhysics.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/physics/CapsuleCollider.h"
#include "platform/runtime/physics/PhysicsErrorCallback.h"
#include "platform/runtime/scene/ClassIDs.h"

// Defined outside the namespace to match the header's extern declarations; null until
// InitializeClass fills them.
PxFoundation* mFoundation = nullptr;
PxPhysics* mPhysics = nullptr;
PxMaterial* mMaterial = nullptr;
PxScene* mScene = nullptr;
PxCooking* mCooking = nullptr;

namespace rt {

namespace {

bool s_initialized = false;

// Start-up messages go where the SDK's own reports go: console kind 5, as plain text.
void printPhysicsMessage(const char* text) { LogMessage(kLogPhysics, "%s", text); }

Object* produceCapsuleCollider(MemLabelId, ObjectCreationMode) { return new CapsuleCollider(); }

}  // namespace

void PhysicsManager::InitializeClass() {
    if (s_initialized) return;
    // Set before the work starts, so a set-up that failed part way is not tried again.
    s_initialized = true;
    // Static because the foundation goes on using the allocator for as long as it exists.
    static PxDefaultAllocator allocator;
    mFoundation = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, getSampleErrorCallback());
    if (!mFoundation) {
        printPhysicsMessage("PxCreateFoundation failed!");
        return;  // nothing below can be made without a foundation
    }
    PxTolerancesScale scale;
    scale.length = 1.0f;
    scale.mass = 1000.0f;
    scale.speed = 10.0f;
    mPhysics = PxCreatePhysics(PX_PHYSICS_VERSION, *mFoundation, scale, false, nullptr);
    if (!mPhysics) {
        printPhysicsMessage("PxCreatePhysics failed!");
        return;
    }
    PxRegisterArticulations(*mPhysics);
    PxRegisterHeightFields(*mPhysics);
    PxRegisterCloth(*mPhysics);
    PxRegisterParticles(*mPhysics);
    // Static friction, dynamic friction and restitution, in that order.
    mMaterial = mPhysics->createMaterial(0.5f, 0.5f, 0.1f);
    // Not fatal for the set-up, but FinalizeCreate makes no shape without a material.
    if (!mMaterial) printPhysicsMessage("createMaterial failed!");
    PxSceneDesc desc(mPhysics->getTolerancesScale());
    desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
    desc.cpuDispatcher = nullptr;
    desc.filterShader = nullptr;
    desc.simulationEventCallback = nullptr;
    mScene = mPhysics->createScene(desc);
}

bool PhysicsManager::Raycast(const Ray& ray, float distance, RaycastHit& hit, int layerMask) {
    (void)layerMask;
    // Infinity becomes FLT_MAX, a finite length the SDK can take.
    if (distance > FLT_MAX) distance = FLT_MAX;
    // Written as a negated comparison so that NaN, for which every ordered comparison is false, is
    // turned away together with negative distances.
    if (!(distance >= 0.0f)) return false;
    // Must come before the query: shapes moved, resized, enabled or disabled since the last one
    // are only brought up to date here.
    SyncColliders();
    if (!mScene) return false;
    PxRaycastBuffer result;
    const PxVec3 origin(ray.origin.x, ray.origin.y, ray.origin.z);
    const PxVec3 direction(ray.direction.x, ray.direction.y, ray.direction.z);
    const PxHitFlags flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eFACE_INDEX;
    const PxQueryFilterData filter(PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::eANY_HIT);
    // Returning before any write to `hit` leaves the caller's struct untouched on a miss.
    if (!mScene->raycast(origin, direction, distance, result, flags, filter) || !result.hasBlock) return false;
    const PxRaycastHit& h = result.block;
    hit.point = Vector3f(h.position.x, h.position.y, h.position.z);
    hit.normal = Vector3f(h.normal.x, h.normal.y, h.normal.z);
    // The SDK's index is unsigned; its all-ones "no face" value becomes -1.
    hit.faceID = static_cast<int32_t>(h.faceIndex);
    hit.distance = h.distance;
    hit.uv = Vector2f(h.u, h.v);
    // FinalizeCreate stored a Collider pointer in this void pointer, so casting back to exactly
    // that type is right.
    hit.collider = h.shape ? static_cast<Collider*>(h.shape->userData) : nullptr;
    return true;
}

void PhysicsManager::SyncColliders() {
    // A copy: bringing a shape up to date never adds or removes colliders, but stay safe.
    const std::vector<Collider*> colliders = m_Colliders;
    // Each collider decides for itself whether to create, drop, resize or only pose its shape, so
    // one query costs at least a visit to every collider.
    for (Collider* c : colliders) c->SyncShape();
}

// Called from the Collider constructor, when the derived part doesn't exist yet: store the
// pointer, call nothing on it. The list doesn't own its entries.
void PhysicsManager::AddCollider(Collider* collider) { m_Colliders.push_back(collider); }

void PhysicsManager::RemoveCollider(Collider* collider) {
    // A collider that isn't listed is ignored; the order of the others is kept.
    m_Colliders.erase(std::remove(m_Colliders.begin(), m_Colliders.end(), collider), m_Colliders.end());
}

PhysicsManager& GetPhysicsManager() {
    // Never deleted, so a collider destroyed during process exit can still call RemoveCollider.
    static PhysicsManager* manager = new PhysicsManager();  // colliders may outlive statics
    return *manager;
}

PxScene* GetDynamicsScene1() { return mScene; }
PxPhysics* GetPhysics() { return mPhysics; }
PxMaterial* GetDefaultMaterial() { return mMaterial; }
PxCooking* GetCooking() { return mCooking; }

void RegisterModule_Physics() {
    // The base is registered first because the next line names it as parent. It has no producer,
    // being abstract.
    RegisterClass(kClassCollider, kClassComponent, "Collider", nullptr, true);
    RegisterClass(kClassCapsuleCollider, kClassCollider, "CapsuleCollider", produceCapsuleCollider, false);
    PhysicsManager::InitializeClass();
}

}  // namespace rt
