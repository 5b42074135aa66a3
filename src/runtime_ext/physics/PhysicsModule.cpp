/*
 * Gives the runtime one heap-made PhysicsModule through SetIPhysics. Gravity and capsule height
 * are passed on to the physics manager and the collider; the other calls return zero or null, or
 * do nothing. Class registration is handed over separately, as a callback.
 */
#include "runtime_ext/physics/PhysicsModule.h"

#include "platform/runtime/classes/ClassCallbacks.h"
#include "runtime_ext/physics/CapsuleCollider.h"
#include "runtime_ext/physics/Collider.h"
#include "runtime_ext/physics/PhysicMaterial.h"
#include "runtime_ext/physics/PhysicsManager.h"
#include "runtime_ext/physics/TerrainCollider.h"

namespace {

// Owned here; null means not installed, which lets InitializePhysicsModule run again after a
// cleanup.
PhysicsModule* s_module = nullptr;

void registerPhysicsClasses() {
    RegisterClass_PhysicsManager();
    RegisterClass_Collider();
    RegisterClass_PhysicMaterial();
    RegisterClass_CapsuleCollider();
    RegisterClass_TerrainCollider();
}

}  // namespace

rt::Vector3f PhysicsModule::GetGravity() { return GetPhysicsManager().GetGravity(); }

void PhysicsModule::CapsuleColliderSetHeight(rt::Component& collider, float height) {
    // A component of another type fails the cast and is left unchanged, without a message.
    if (CapsuleCollider* capsule = dynamic_cast<CapsuleCollider*>(&collider)) capsule->SetHeight(height);
}

rt::Vector3f PhysicsModule::GetRigidbodyVelocity(rt::Component&) { return rt::Vector3f(); }
void PhysicsModule::SetRigidbodyVelocity(rt::Component&, const rt::Vector3f&) {}
int PhysicsModule::GetColliderMaterialID(rt::Component&) { return 0; }
int PhysicsModule::GetMeshColliderMeshID(rt::Component&) { return 0; }
rt::PhysicsMemoryStream* PhysicsModule::CreateNxStreamFromZorvMesh(rt::Mesh&, bool) { return nullptr; }
void* PhysicsModule::CreateNxMeshFromZorvMesh(rt::Mesh&, bool) { return nullptr; }
void* PhysicsModule::CreateNxHeightField(rt::TerrainData&) { return nullptr; }
// Deleting null is harmless, so the null from CreateNxStreamFromZorvMesh may be passed back here.
void PhysicsModule::DeleteMemoryStream(rt::PhysicsMemoryStream* stream) { delete stream; }

void InitializePhysicsModule() {
    if (s_module) return;
    s_module = new PhysicsModule();
    rt::SetIPhysics(s_module);
}

void CleanupPhysicsModule() {
    // The runtime's pointer is cleared before the delete, so it never dangles, and only if it is
    // still this module.
    if (rt::GetIPhysics() == s_module) rt::SetIPhysics(nullptr);
    delete s_module;
    s_module = nullptr;
}

void RegisterModule_Physics() { rt::AddModuleRegistration(registerPhysicsClasses); }
