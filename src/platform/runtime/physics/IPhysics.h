#pragma once
// The interface through which the rest of the runtime reaches its physics module, whichever
// module is installed (none until one is). The module of this system answers ray queries
// only: it has no rigid bodies, contacts or cooked meshes, so those members give nothing.
// Main thread only.
#include <cstdint>
#include <vector>

#include "platform/runtime/math/Vector.h"

namespace rt {

class Component;
class Mesh;
class TerrainData;

// Bytes a collision mesh is cooked into.
struct PhysicsMemoryStream {
    std::vector<uint8_t> bytes;
};

class IPhysics {
public:
    virtual ~IPhysics() = default;

    virtual Vector3f GetGravity() = 0;
    virtual void CapsuleColliderSetHeight(Component& collider, float height) = 0;

    // Rigid bodies: their velocity, read and set.
    virtual Vector3f GetRigidbodyVelocity(Component& body) = 0;
    virtual void SetRigidbodyVelocity(Component& body, const Vector3f& velocity) = 0;
    // The identifiers the physics side gives a collider's material and a mesh collider's mesh.
    virtual int GetColliderMaterialID(Component& collider) = 0;
    virtual int GetMeshColliderMeshID(Component& collider) = 0;

    // Collision meshes and terrain height fields made for physics; null when none is made.
    virtual PhysicsMemoryStream* CreateNxStreamFromZorvMesh(Mesh& mesh, bool convex) = 0;
    virtual void* CreateNxMeshFromZorvMesh(Mesh& mesh, bool convex) = 0;
    virtual void* CreateNxHeightField(TerrainData& terrain) = 0;
    virtual void DeleteMemoryStream(PhysicsMemoryStream* stream) = 0;
};

// Null until a module is installed; SetIPhysics(nullptr) takes it out.
void SetIPhysics(IPhysics* physics);
IPhysics* GetIPhysics();

}  // namespace rt
