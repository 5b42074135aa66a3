#pragma once
// `TerrainBehaviour` (class id 300): puts a terrain into a scene. It holds the terrain's
// display settings and its TerrainData; while it runs it owns one runtime TerrainInstance,
// made from those settings when it first starts, and keeps it registered with the
// TerrainManager, which culls and draws the active terrains. It does no per-frame work.
//
// Start (AddToManager): the instance (made on first need, with the settings copied once:
// later changes of the fields do not reach it), OnEnable, then TerrainManager's
// AddTerrainAndSetActive. Stop (RemoveFromManager): RemoveTerrain, OnDisable, Flush.
//
// Every transfer (type tree, read, write, remap) leaves `m_Enabled` true: a terrain behaviour
// is always enabled after it was loaded or copied, whatever its stored byte says. Only the
// switch is set, so a disabled one that is written (or cloned) reads enabled while it does
// not run, until its object is activated again.
//
// Stored form after the Behaviour part: eight four-byte values (`m_TreeDistance` ...
// `m_SplatMapDistance`), three ints, three bools, padding, `m_TerrainData`: 68 bytes. The
// runtime's table of required components holds "TerrainBehaviour requires Behaviour", which
// it always meets itself. Main thread only.
#include <memory>

#include "platform/runtime/serialize/PPtr.h"
#include "runtime_ext/components/SystemBehaviour.h"

namespace rt {
class TerrainInstance;
}

class alignas(16) TerrainBehaviour : public SystemBehaviour<TerrainBehaviour> {
public:
    static constexpr int kClassID = 300;
    static constexpr const char* kClassName = "TerrainBehaviour";

    // Also puts its entry into the table of required components.
    static void RegisterClass();

    TerrainBehaviour() = default;
    ~TerrainBehaviour() override;

    float m_TreeDistance = 5000.0f;
    float m_TreeBillboardDistance = 50.0f;
    float m_TreeCrossFadeLength = 5.0f;
    int m_TreeMaximumFullLODCount = 50;
    float m_DetailObjectDistance = 80.0f;
    float m_DetailObjectDensity = 1.0f;
    float m_HeightmapPixelError = 5.0f;
    float m_SplatMapDistance = 1000.0f;
    int m_HeightmapMaximumLOD = 0;
    int m_LightmapIndex = -1;
    int m_LightmapSize = 1024;
    bool m_CastShadows = true;
    bool m_DrawTreesAndFoliage = true;
    bool m_CollectDetailPatches = true;
    rt::PPtr<rt::TerrainData> m_TerrainData;

    // The terrain instance, made for the component's game object (and given the settings) on
    // first use.
    rt::TerrainInstance* GetInstanceObject();
    // The instance made so far; null before the first start.
    rt::TerrainInstance* GetInstanceIfMade() const { return m_Instance.get(); }
    // Copies every setting into the instance, when there is one.
    void UpdateData();

    void AddToManager() override;
    void RemoveFromManager() override;

    DECLARE_OBJECT_SERIALIZE()

private:
    std::unique_ptr<rt::TerrainInstance> m_Instance;
};

void RegisterClass_TerrainBehaviour();
