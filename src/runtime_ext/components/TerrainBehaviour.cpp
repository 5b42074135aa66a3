/*
 * Connects a component's serialized terrain settings to a runtime terrain instance. The instance
 * is made on first need, filled from the fields by UpdateData, and handed to the terrain manager
 * while the component runs. Stopping unregisters it but keeps it, so the next start reuses the
 * same instance with the settings it already has. Fields changed in between reach it only through
 * another UpdateData call.
 */
#include "runtime_ext/components/TerrainBehaviour.h"

#include "platform/runtime/classes/RequiredComponents.h"
#include "platform/runtime/terrain/TerrainInstance.h"
#include "platform/runtime/terrain/TerrainManager.h"

template <class TransferFunction>
void TerrainBehaviour::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
    transfer.Transfer(m_TreeDistance, "m_TreeDistance");
    transfer.Transfer(m_TreeBillboardDistance, "m_TreeBillboardDistance");
    transfer.Transfer(m_TreeCrossFadeLength, "m_TreeCrossFadeLength");
    transfer.Transfer(m_TreeMaximumFullLODCount, "m_TreeMaximumFullLODCount");
    transfer.Transfer(m_DetailObjectDistance, "m_DetailObjectDistance");
    transfer.Transfer(m_DetailObjectDensity, "m_DetailObjectDensity");
    transfer.Transfer(m_HeightmapPixelError, "m_HeightmapPixelError");
    transfer.Transfer(m_SplatMapDistance, "m_SplatMapDistance");
    transfer.Transfer(m_HeightmapMaximumLOD, "m_HeightmapMaximumLOD");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex");
    transfer.Transfer(m_LightmapSize, "m_LightmapSize");
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_DrawTreesAndFoliage, "m_DrawTreesAndFoliage");
    transfer.Transfer(m_CollectDetailPatches, "m_CollectDetailPatches");
    // Counted from the first setting, eleven four-byte values take 44 bytes and the three bools
    // end at 47; padding to 48 puts the reference on a four-byte boundary.
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    SetEnabledFlag(true);
}

IMPLEMENT_OBJECT_SERIALIZE(TerrainBehaviour)

void RegisterClass_TerrainBehaviour() { RegisterSystemClass<TerrainBehaviour>(); }

void TerrainBehaviour::RegisterClass() {
    SystemBehaviour<TerrainBehaviour>::RegisterClass();
    // Among the runtime's entries: after "Collider requires Transform", before "FlareLayer
    // requires Camera".
    rt::InsertRequiredComponent({kClassID, rt::kClassBehaviour}, {rt::kClassCollider, rt::kClassTransform});
}

// Defined here because the header only forward-declares TerrainInstance, and the unique_ptr needs
// the complete type to delete it.
TerrainBehaviour::~TerrainBehaviour() = default;

rt::TerrainInstance* TerrainBehaviour::GetInstanceObject() {
    if (!m_Instance) {
        m_Instance.reset(new rt::TerrainInstance(GetGameObject()));
        // Has to follow the reset: UpdateData reads m_Instance and returns without copying while
        // it is null.
        UpdateData();
    }
    return m_Instance.get();
}

void TerrainBehaviour::UpdateData() {
    rt::TerrainInstance* t = m_Instance.get();
    if (!t) return;
    // The instance gets the data's instance id, not a pointer. Density, lightmap index and
    // lightmap size below go through setters, the other settings straight into fields.
    t->m_TerrainData = m_TerrainData.GetInstanceID();
    t->m_TreeDistance = m_TreeDistance;
    t->m_TreeBillboardDistance = m_TreeBillboardDistance;
    t->m_TreeCrossFadeLength = m_TreeCrossFadeLength;
    t->m_TreeMaximumFullLODCount = m_TreeMaximumFullLODCount;
    t->m_DetailObjectDistance = m_DetailObjectDistance;
    t->SetDetailObjectDensity(m_DetailObjectDensity);
    t->m_HeightmapPixelError = m_HeightmapPixelError;
    t->m_SplatMapDistance = m_SplatMapDistance;
    t->m_HeightmapMaximumLOD = m_HeightmapMaximumLOD;
    t->SetLightmapIndex(m_LightmapIndex);
    t->SetLightmapSize(m_LightmapSize);
    t->m_CastShadows = m_CastShadows;
    t->m_DrawTreesAndFoliage = m_DrawTreesAndFoliage;
    t->m_CollectDetailPatches = m_CollectDetailPatches;
}

void TerrainBehaviour::AddToManager() {
    rt::TerrainInstance* t = GetInstanceObject();
    t->OnEnable();
    rt::GetTerrainManager().AddTerrainAndSetActive(t);
}

// Undoes the start in reverse: the manager lets go of the instance before it is disabled and
// flushed. GetInstanceObject does not return null, so a stop without an earlier start would make
// an instance first.
void TerrainBehaviour::RemoveFromManager() {
    rt::TerrainInstance* t = GetInstanceObject();
    rt::GetTerrainManager().RemoveTerrain(t);
    t->OnDisable();
    t->Flush();
}
