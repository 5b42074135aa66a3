#pragma once
// The physics module's part of the runtime's physics interface (IPhysics), installed by
// InitializePhysicsModule and taken out by CleanupPhysicsModule: the gravity of the game's
// physics manager and the capsule collider's height setter. There are no rigid bodies, so
// their velocities are zero and setting one changes nothing; colliders and meshes have no
// physics identifiers (0); no collision mesh or terrain height field is ever made.
//
// RegisterModule_Physics puts the module's classes into the runtime's module list:
// PhysicsManager (55), Collider (56), PhysicMaterial (134), CapsuleCollider (136) and
// TerrainCollider (154), registered in that order after the runtime's built-in classes.
// Main thread only.
#include "platform/runtime/physics/IPhysics.h"

class PhysicsModule : public rt::IPhysics {
public:
    rt::Vector3f GetGravity() override;
    void CapsuleColliderSetHeight(rt::Component& collider, float height) override;
    rt::Vector3f GetRigidbodyVelocity(rt::Component& body) override;
    void SetRigidbodyVelocity(rt::Component& body, const rt::Vector3f& velocity) override;
    int GetColliderMaterialID(rt::Component& collider) override;
    int GetMeshColliderMeshID(rt::Component& collider) override;
    rt::PhysicsMemoryStream* CreateNxStreamFromZorvMesh(rt::Mesh& mesh, bool convex) override;
    void* CreateNxMeshFromZorvMesh(rt::Mesh& mesh, bool convex) override;
    void* CreateNxHeightField(rt::TerrainData& terrain) override;
    void DeleteMemoryStream(rt::PhysicsMemoryStream* stream) override;
};

void InitializePhysicsModule();
void CleanupPhysicsModule();

void RegisterModule_Physics();
