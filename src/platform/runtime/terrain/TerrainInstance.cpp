/*
 * Stores the settings of one terrain and logs each setter and lifecycle call by name. Fields
 * written directly leave no trace in the log.
 */
#include "platform/runtime/terrain/TerrainInstance.h"

#include "platform/runtime/terrain/TerrainManager.h"

namespace rt {

// An instance that goes while registered leaves the manager's list with it.
TerrainInstance::~TerrainInstance() { GetTerrainManager().RemoveTerrain(this); }

// The call is logged even when the value does not change, so the log counts calls, not changes;
// the other setters do the same.
void TerrainInstance::SetDetailObjectDensity(float density) {
    m_DetailObjectDensity = density;
    m_Calls.push_back("SetDetailObjectDensity");
}

void TerrainInstance::SetLightmapIndex(int index) {
    m_LightmapIndex = index;
    m_Calls.push_back("SetLightmapIndex");
}

void TerrainInstance::SetLightmapSize(int size) {
    m_LightmapSize = size;
    m_Calls.push_back("SetLightmapSize");
}

void TerrainInstance::OnEnable() {
    m_Enabled = true;
    m_Calls.push_back("OnEnable");
}

void TerrainInstance::OnDisable() {
    m_Enabled = false;
    m_Calls.push_back("OnDisable");
}

void TerrainInstance::Flush() { m_Calls.push_back("Flush"); }

}  // namespace rt
