#pragma once
// The holder of the scene's navigation mesh: a level brings its mesh, or none. Agents and
// the static queries read it here. Main thread only.
#include <memory>

#include "platform/runtime/navigation/NavMesh.h"

namespace rt {

class NavMeshSettings {
public:
    NavMesh* GetNavMesh() const { return m_NavMesh.get(); }
    // Replaces the scene's mesh; null leaves the scene without one.
    void SetNavMesh(std::unique_ptr<NavMesh> mesh) { m_NavMesh = std::move(mesh); }

private:
    std::unique_ptr<NavMesh> m_NavMesh;
};

NavMeshSettings& GetNavMeshSettings();

}  // namespace rt
