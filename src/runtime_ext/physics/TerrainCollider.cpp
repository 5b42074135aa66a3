/*
 * Stores a terrain reference and tries to build a height-field shape from it through the runtime's
 * IPhysics. Setting different data leads to Create when the base class wants a shape; a heightmap
 * change only drops the shape.
 */
#include "runtime_ext/physics/TerrainCollider.h"

#include "platform/physics/PxPhysics.h"
#include "platform/runtime/classes/ClassCallbacks.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/physics/IPhysics.h"
#include "platform/runtime/terrain/TerrainData.h"

template <class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer) {
    Collider::Transfer(transfer);
    // Must stay between the base part and the reference: stored data has this padding, and the
    // flag then lands at offset 20, the last of 21 bytes.
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
}

IMPLEMENT_OBJECT_SERIALIZE(TerrainCollider)

TerrainCollider::TerrainCollider() : Collider(kClassID) {}

rt::Object* TerrainCollider::PRODUCE(rt::MemLabelId, rt::ObjectCreationMode) { return new TerrainCollider(); }

void TerrainCollider::RegisterClass() {
    rt::RegisterClass(kClassID, Collider::kClassID, "TerrainCollider", &PRODUCE, false,
                      static_cast<int>(sizeof(TerrainCollider)));
}

void RegisterClass_TerrainCollider() {
    rt::RegisterClassCallbacks(TerrainCollider::kClassID, &TerrainCollider::RegisterClass, nullptr, nullptr, nullptr);
}

void TerrainCollider::SetTerrainData(int terrainDataInstanceID) {
    // Setting the same id again returns early, so the shape isn't rebuilt.
    if (terrainDataInstanceID == m_TerrainData.GetInstanceID()) return;
    m_TerrainData.SetInstanceID(terrainDataInstanceID);
    if (ShouldHaveShape()) Create();
}

void TerrainCollider::TerrainChanged(int changeCode) {
    // The whole code is compared, not a bit: 256 drops the shape, 257 does not.
    if (changeCode == kTerrainChangedHeightmap) Cleanup();
}

bool TerrainCollider::Create() {
    // Runs before the checks, so a failed Create leaves no old shape behind.
    Cleanup();
    rt::TerrainData* data = m_TerrainData.Get();
    rt::IPhysics* physics = rt::GetIPhysics();
    if (!data || !physics) return false;
    PxHeightFieldGeometry geometry;
    geometry.heightField = static_cast<PxHeightField*>(physics->CreateNxHeightField(*data));
    // With PhysicsModule installed, Create ends here, since its CreateNxHeightField returns null.
    if (!geometry.heightField) return false;
    return FinalizeCreate(geometry);
}
