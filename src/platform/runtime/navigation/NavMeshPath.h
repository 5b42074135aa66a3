#pragma once
// A polygon path: the polygons from the source to the target with the status of the search.
// Path objects are reused: a query resets the polygon count before it computes.
#include <cstdint>
#include <vector>

#include "platform/runtime/math/Vector.h"
#include "platform/runtime/navigation/NavMeshTypes.h"

namespace rt {

class NavMeshPath {
public:
    int GetPolygonCount() const { return m_PolygonCount; }
    void SetPolygonCount(int count) { m_PolygonCount = count < 0 ? 0 : count; }
    NavMeshPathStatus GetStatus() const { return m_Status; }
    // Where the path starts and ends on the mesh (the end nearest the target when partial).
    const Vector3f& GetSourcePosition() const { return m_SourcePosition; }
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }

private:
    friend class NavMesh;
    std::vector<uint32_t> m_Polygons;
    int m_PolygonCount = 0;
    NavMeshPathStatus m_Status = kPathInvalid;
    Vector3f m_SourcePosition;
    Vector3f m_TargetPosition;
};

}  // namespace rt
