/*
 * Starts the physics SDK, keeps its process-wide objects and answers ray queries against the
 * colliders' shapes. InitializeClass makes the foundation, the SDK object, the default material
 * and the scene in that order, then installs the player loop's hooks. Colliders fetch these
 * objects through the free functions at the end of the file when they build a shape. Shapes do not
 * follow their transforms by themselves, so the fixed-step and per-frame hooks and Raycast all run
 * SyncColliders.
 */
#include "runtime_ext/physics/PhysicsManager.h"

#include <cfloat>

#include "platform/physics/PxPhysics.h"
#include "platform/runtime/classes/ClassCallbacks.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/serialize/MathSerializeTraits.h"
#include "platform/runtime/serialize/NameConversion.h"
#include "runtime_ext/physics/Collider.h"
#include "runtime_ext/physics/PhysicsErrorCallback.h"
#include "runtime_ext/physics/PhysicsModule.h"

// Null until InitializeClass has made them, and still null after a failed start, so users such as
// Raycast and Collider::FinalizeCreate test them first.
PxFoundation* mFoundation = nullptr;
PxPhysics* mPhysics = nullptr;
PxMaterial* mMaterial = nullptr;
PxScene* mScene = nullptr;
PxCooking* mCooking = nullptr;

namespace {

bool s_initialized = false;

// Start-up messages go where the SDK's own reports go: console kind 5, as plain text.
void printPhysicsMessage(const char* text) { rt::LogMessage(kLogPhysics, "%s", text); }

// Plain functions to put into rt::PhysicsHooks; each looks the manager up when it runs.
void fixedUpdateHook() { GetPhysicsManager().FixedUpdate(); }
void updateHook() { GetPhysicsManager().Update(); }
void pausedHook() { GetPhysicsManager().RefreshWhenPaused(); }

}  // namespace

template <class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer) {
    rt::GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", 2048);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", 2048);
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");
    transfer.Transfer(m_SleepVelocity, "m_SleepVelocity");
    transfer.Transfer(m_SleepAngularVelocity, "m_SleepAngularVelocity");
    transfer.Transfer(m_MaxAngularVelocity, "m_MaxAngularVelocity");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    // The bool before this leaves the position off a four-byte boundary; the matrix starts on one.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    // Every layer keeps its row, whatever the stored data held.
    if (transfer.IsReading()) m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

PhysicsManager::PhysicsManager()
    : GlobalGameManager(kClassID), m_LayerCollisionMatrix(kLayerCount, 0xFFFFFFFFu) {}

rt::Object* PhysicsManager::PRODUCE(rt::MemLabelId, rt::ObjectCreationMode) { return new PhysicsManager(); }

void PhysicsManager::RegisterClass() {
    rt::RegisterClass(kClassID, rt::kClassGlobalGameManager, "PhysicsManager", &PRODUCE, false,
                      static_cast<int>(sizeof(PhysicsManager)));
}

void RegisterClass_PhysicsManager() {
    rt::RegisterClassCallbacks(PhysicsManager::kClassID, &PhysicsManager::RegisterClass,
                               &PhysicsManager::InitializeClass, nullptr, &PhysicsManager::CleanupClass);
}

void PhysicsManager::InitializeClass() {
    if (s_initialized) return;
    // Set before the work, so a start that fails is not tried again and a second call cannot ask
    // for another foundation, of which PhysX allows one per process.
    s_initialized = true;
    rt::RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    InitializePhysicsModule();
    // Static because the foundation goes on using the allocator after this function returns; the
    // error callback lives on for the same reason.
    static PxDefaultAllocator allocator;
    mFoundation = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, getSampleErrorCallback());
    if (!mFoundation) {
        printPhysicsMessage("PxCreateFoundation failed!");
        return;  // nothing below can be made without a foundation
    }
    // The typical sizes from which PhysX derives its tolerances. A speed of 10 is about what
    // gravity gives a body in one second. The scene description below takes the same scale from
    // mPhysics, so the two agree.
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
    // Static friction, dynamic friction and restitution, in that order. PhysX cannot create a
    // shape without a material.
    mMaterial = mPhysics->createMaterial(0.5f, 0.5f, 0.1f);
    // Not a reason to stop: the scene is still made, but FinalizeCreate then refuses to build
    // shapes.
    if (!mMaterial) printPhysicsMessage("createMaterial failed!");
    PxSceneDesc desc(mPhysics->getTolerancesScale());
    desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
    desc.cpuDispatcher = nullptr;
    desc.filterShader = nullptr;
    desc.simulationEventCallback = nullptr;
    // A null result is met later: Raycast finds nothing and FinalizeCreate builds no shape.
    mScene = mPhysics->createScene(desc);
    rt::PhysicsHooks hooks;
    hooks.fixedUpdate = fixedUpdateHook;
    hooks.update = updateHook;
    hooks.refreshWhenPaused = pausedHook;
    // Reached only when the foundation and the SDK object exist; the early returns above leave the
    // hooks uninstalled.
    rt::SetPhysicsHooks(hooks);
}

void PhysicsManager::CleanupClass() {
    // The manager is never destroyed, so its destructor cannot drop this reference; it has to be
    // done here.
    GetPhysicsManager().m_DefaultMaterialObject = rt::PPtr<PhysicMaterial>();
    CleanupPhysicsModule();
}

void PhysicsManager::AwakeFromLoad(rt::AwakeFromLoadMode mode) {
    rt::GlobalGameManager::AwakeFromLoad(mode);
    // PRODUCE can make further instances; only the one that GetPhysicsManager returns resolves the
    // default material.
    if (this == &GetPhysicsManager()) SetupDefaultMaterial();
}

void PhysicsManager::SetupDefaultMaterial() {
    // When the stored reference leads to no object, id 0 is used, which gives an empty reference.
    m_DefaultMaterialObject = rt::PPtr<PhysicMaterial>(m_DefaultMaterial.Get() ? m_DefaultMaterial.GetInstanceID() : 0);
}

// The direction must already have unit length, as PhysX requires; the script binding normalises it
// before calling. On false, hit is left untouched.
bool PhysicsManager::Raycast(const rt::Ray& ray, float distance, rt::RaycastHit& hit, int layerMask) {
    (void)layerMask;
    // An infinite distance becomes FLT_MAX, because PhysX wants a finite one. A distance that is
    // not a number passes this test and is stopped by the next.
    if (distance > FLT_MAX) distance = FLT_MAX;
    if (!(distance >= 0.0f)) return false;
    // Must come before the query: shapes still stand where the last sync left them, and this also
    // removes those whose object has become inactive.
    SyncColliders();
    if (!mScene) return false;
    PxRaycastBuffer result;
    const PxVec3 origin(ray.origin.x, ray.origin.y, ray.origin.z);
    const PxVec3 direction(ray.direction.x, ray.direction.y, ray.direction.z);
    const PxHitFlags flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eFACE_INDEX;
    // The filter data is all zero: no shape is filtered out.
    const PxQueryFilterData filter(PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::eANY_HIT);
    // result.block holds a hit only when hasBlock is set, so it is not read before this test.
    if (!mScene->raycast(origin, direction, distance, result, flags, filter) || !result.hasBlock) return false;
    const PxRaycastHit& h = result.block;
    hit.point = rt::Vector3f(h.position.x, h.position.y, h.position.z);
    hit.normal = rt::Vector3f(h.normal.x, h.normal.y, h.normal.z);
    // PhysX counts faces unsigned; its "no face" index 0xFFFFFFFF becomes -1 here.
    hit.faceID = static_cast<int32_t>(h.faceIndex);
    hit.distance = h.distance;
    hit.uv = rt::Vector2f(h.u, h.v);
    // FinalizeCreate stored a Collider pointer as void, so it has to be cast back to exactly
    // Collider and not to a derived class.
    hit.collider = h.shape ? static_cast<Collider*>(h.shape->userData) : nullptr;
    return true;
}

std::vector<rt::RaycastHit> PhysicsManager::RaycastAll(const rt::Ray&, float, int) { return {}; }
std::vector<Collider*> PhysicsManager::OverlapSphere(const rt::Vector3f&, float, int) { return {}; }
std::vector<rt::RaycastHit> PhysicsManager::CapsuleCastAll(const rt::Vector3f&, const rt::Vector3f&, float,
                                                           const rt::Vector3f&, float, int) {
    return {};
}
bool PhysicsManager::SphereTest(const rt::Vector3f&, float, int) { return false; }
bool PhysicsManager::RaycastTest(const rt::Ray&, float, int) { return false; }
bool PhysicsManager::CapsuleCast(const rt::Vector3f&, const rt::Vector3f&, float, const rt::Vector3f&,
                                 rt::RaycastHit&, float, int) {
    return false;
}
bool PhysicsManager::GetIgnoreCollision(const Collider&, const Collider&) { return false; }
void PhysicsManager::SetBounceThreshold(float) {}
void PhysicsManager::SetSleepVelocity(float) {}
void PhysicsManager::SetSleepAngularVelocity(float) {}
void PhysicsManager::SetMaxAngularVelocity(float) {}
void PhysicsManager::SetMinPenetrationForPenalty(float) {}
void PhysicsManager::SetSolverIterationCount(int) {}

void PhysicsManager::IgnoreCollision(int layer1, int layer2, bool ignore) {
    // Comes before the indexing and the shifts: a layer of 32 would lie past the last row, and
    // shifting a 32-bit value by 32 is undefined.
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount) {
        rt::LogMessage(rt::kLogError, "layer numbers must be between 0 and %d", kLayerCount - 1);
        return;
    }
    // The matrix has its 32 rows from construction and after every read.
    uint32_t& row1 = m_LayerCollisionMatrix[static_cast<size_t>(layer1)];
    uint32_t& row2 = m_LayerCollisionMatrix[static_cast<size_t>(layer2)];
    // A set bit means the two layers collide, and each pair is held twice, once in each layer's
    // row. Ignoring 2 and 5 clears bit 5 in row 2 (0xFFFFFFFF becomes 0xFFFFFFDF) and bit 2 in row
    // 5 (0xFFFFFFFB). With two equal layers both references name the same row, and the same bit is
    // changed twice with no further effect.
    const uint32_t bit1 = 1u << layer1, bit2 = 1u << layer2;
    if (ignore) {
        row1 &= ~bit2;
        row2 &= ~bit1;
    } else {
        row1 |= bit2;
        row2 |= bit1;
    }
}

void PhysicsManager::IgnoreCollision(Collider&, Collider&, bool) {
    rt::LogMessage(rt::kLogError,
                   "Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision");
}

// No simulation step is run here; the call only brings the shapes to their transforms.
void PhysicsManager::FixedUpdate() { SyncColliders(); }
void PhysicsManager::Update() { SyncColliders(); }
void PhysicsManager::RefreshWhenPaused() {}
void PhysicsManager::RecreateScene() {}

void PhysicsManager::SyncColliders() { Collider::SyncAllShapes(); }

PhysicsManager& GetPhysicsManager() {
    static PhysicsManager* manager = new PhysicsManager();  // colliders may outlive statics
    return *manager;
}

// A collider that awakes while the scene, SDK object or default material is null gets no shape.
// SyncShape does not make one later, so it needs another awake step or a switch of its enabled
// state.
PxScene* GetDynamicsScene1() { return mScene; }
PxPhysics* GetPhysics() { return mPhysics; }
PxMaterial* GetDefaultMaterial() { return mMaterial; }
PxCooking* GetCooking() { return mCooking; }
