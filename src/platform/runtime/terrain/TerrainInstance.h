#pragma once
// One terrain of a scene as the runtime draws it: the display settings, the terrain data it
// shows and the game object it belongs to. The stand-in draws no terrain; it keeps the
// settings and records the calls it gets (OnEnable, OnDisable, Flush and the three setters)
// in order, for tests. Main thread only.
#include <string>
#include <vector>

namespace rt {

class GameObject;

class TerrainInstance {
public:
    explicit TerrainInstance(GameObject* gameObject) : m_GameObject(gameObject) {}
    ~TerrainInstance();
    TerrainInstance(const TerrainInstance&) = delete;
    TerrainInstance& operator=(const TerrainInstance&) = delete;

    GameObject* GetGameObject() const { return m_GameObject; }

    // Set directly.
    int m_TerrainData = 0;  // instance id of the TerrainData; 0 for none
    float m_TreeDistance = 0.0f;
    float m_TreeBillboardDistance = 0.0f;
    float m_TreeCrossFadeLength = 0.0f;
    int m_TreeMaximumFullLODCount = 0;
    float m_DetailObjectDistance = 0.0f;
    float m_HeightmapPixelError = 0.0f;
    float m_SplatMapDistance = 0.0f;  // the base map's distance
    int m_HeightmapMaximumLOD = 0;
    bool m_CastShadows = false;
    bool m_DrawTreesAndFoliage = false;
    bool m_CollectDetailPatches = false;

    void SetDetailObjectDensity(float density);
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }
    void SetLightmapIndex(int index);
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapSize(int size);
    int GetLightmapSize() const { return m_LightmapSize; }

    void OnEnable();
    void OnDisable();
    void Flush();
    bool IsEnabled() const { return m_Enabled; }

    // "OnEnable", "OnDisable", "Flush", "SetDetailObjectDensity", "SetLightmapIndex",
    // "SetLightmapSize", in the order they came.
    const std::vector<std::string>& GetCalls() const { return m_Calls; }

private:
    GameObject* m_GameObject;
    float m_DetailObjectDensity = 0.0f;
    int m_LightmapIndex = -1;
    int m_LightmapSize = 0;
    bool m_Enabled = false;
    std::vector<std::string> m_Calls;
};

}  // namespace rt
