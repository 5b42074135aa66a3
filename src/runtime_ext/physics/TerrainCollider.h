#pragma once
// `TerrainCollider` (class id 154): a collider of a terrain that keeps its settings and never
// gets a shape. Its shape would be a height field made from the terrain's height map, and the
// physics module makes none, so rays never hit a terrain. It takes no material.
//
// Stored form: the Collider part without the material, padding to four bytes, then
// `m_TerrainData` ("PPtr<TerrainData>", meta flags 0) and `m_CreateTreeColliders` ("bool",
// true on construction) with nothing after it: 21 bytes. Main thread only.
#include "platform/runtime/serialize/Transfer.h"
#include "runtime_ext/physics/Collider.h"

namespace rt {
class TerrainData;
}

class TerrainCollider : public Collider {
public:
    static constexpr int kClassID = rt::kClassTerrainCollider;
    // The terrain's change that drops the collider's shape.
    static constexpr int kTerrainChangedHeightmap = 256;

    TerrainCollider();
    static rt::Object* PRODUCE(rt::MemLabelId label, rt::ObjectCreationMode mode);
    static void RegisterClass();

    int GetTerrainData() const { return m_TerrainData.GetInstanceID(); }
    // A different terrain data (by instance id): stored, and the shape made again.
    void SetTerrainData(int terrainDataInstanceID);
    bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
    void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }

    // The terrain it stands on changed: a change of code 256 drops the shape.
    void TerrainChanged(int changeCode);

    DECLARE_OBJECT_SERIALIZE()

protected:
    bool SupportsMaterial() const override { return false; }
    // Cleans up; then a height-field shape only when the terrain data exists and the module
    // makes a height field of it, which it never does.
    bool Create() override;
    bool Pose() override { return true; }
    bool ScaleChanged() override { return true; }

private:
    rt::PPtr<rt::TerrainData> m_TerrainData;
    bool m_CreateTreeColliders = true;
};

void RegisterClass_TerrainCollider();
