/*
 * Keeps the registered terrains in order of first addition, without owning them, and tracks which
 * one is active.
 */
#include "platform/runtime/terrain/TerrainManager.h"

#include <algorithm>

namespace rt {

void TerrainManager::AddTerrainAndSetActive(TerrainInstance* terrain) {
    if (!terrain) return;
    if (std::find(m_Terrains.begin(), m_Terrains.end(), terrain) == m_Terrains.end()) m_Terrains.push_back(terrain);
    m_Active = terrain;
}

void TerrainManager::RemoveTerrain(TerrainInstance* terrain) {
    m_Terrains.erase(std::remove(m_Terrains.begin(), m_Terrains.end(), terrain), m_Terrains.end());
    // Removing a terrain that is not active leaves the active one alone; a pointer not in the list
    // is harmless.
    if (m_Active == terrain) m_Active = m_Terrains.empty() ? nullptr : m_Terrains.back();
}

TerrainManager& GetTerrainManager() {
    static TerrainManager* manager = new TerrainManager();  // instances may go after statics
    return *manager;
}

}  // namespace rt
