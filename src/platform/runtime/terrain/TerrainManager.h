#pragma once
// The runtime's list of the scene's terrains, which it culls and draws each frame. The
// stand-in draws none: it keeps the list (the last one added is the active terrain) for the
// components that register and tests that look. Main thread only.
#include <vector>

namespace rt {

class TerrainInstance;

class TerrainManager {
public:
    // Appends the terrain (once) and makes it the active one.
    void AddTerrainAndSetActive(TerrainInstance* terrain);
    // Takes it out; the active terrain becomes the last one left (none when empty).
    void RemoveTerrain(TerrainInstance* terrain);
    const std::vector<TerrainInstance*>& GetTerrains() const { return m_Terrains; }
    TerrainInstance* GetActiveTerrain() const { return m_Active; }

private:
    std::vector<TerrainInstance*> m_Terrains;
    TerrainInstance* m_Active = nullptr;
};

TerrainManager& GetTerrainManager();

}  // namespace rt
