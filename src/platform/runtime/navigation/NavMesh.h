#pragma once
// A navigation mesh: convex polygons with links to their neighbours, and off-mesh links
// between points of the mesh. It answers the queries agents and scripts make: the nearest
// point within a distance, a walkability ray along the surface, the polygon path between
// two points and its corners (string pulling through the portals of the path). Built from
// geometry by NavMeshBuilder; a runtime object (class 194) that the scene's navigation-mesh
// settings hold. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/core/Object.h"
#include "platform/runtime/math/Vector.h"
#include "platform/runtime/navigation/NavMeshPath.h"
#include "platform/runtime/navigation/NavMeshTypes.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace rt {

// One polygon as the mesh holds it: vertices in order and, per edge i (from vertex i to
// vertex i + 1), the index of the polygon across it or -1.
struct NavMeshPolygonInfo {
    std::vector<Vector3f> vertices;
    std::vector<int> neighbours;
    int area = 0;
};

// One off-mesh link: its end points, the polygons they connect (-1 where an end found no
// polygon) and whether it may be taken both ways.
struct NavMeshLinkInfo {
    Vector3f start;
    Vector3f end;
    int startPolygon = -1;
    int endPolygon = -1;
    bool bidirectional = false;
    int area = 0;
    uint32_t userId = 0;
};

class NavMesh : public Object {
public:
    ~NavMesh() override;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // The point of the mesh nearest `position`, among the polygons the filter takes in, when
    // it lies within `maxDistance`. False (and `hit` cleared) otherwise.
    bool SamplePosition(const Vector3f& position, NavMeshHit* hit, float maxDistance,
                        const NavMeshQueryFilter& filter = NavMeshQueryFilter()) const;
    // A walkability ray along the surface from `source` towards `target`. True when it is
    // stopped by an edge of the mesh before the target: `hit` holds where (with the edge's
    // normal and the distance travelled); false when the target is reached (`hit` holds the
    // target on the mesh). A source with no polygon near it is stopped where it stands.
    bool Raycast(const Vector3f& source, const Vector3f& target, NavMeshHit* hit,
                 const NavMeshQueryFilter& filter = NavMeshQueryFilter()) const;
    // The polygon path from `source` to `target` into `path`; the polygon count (0 when there
    // is no path: an end without a polygon near it, or no polygon between them).
    int CalculatePolygonPath(const Vector3f& source, const Vector3f& target, const NavMeshQueryFilter& filter,
                             NavMeshPath* path) const;
    // The corners of a polygon path: at most `maxCorners` positions with their flags, from
    // the path's source to its target. The number written; 0 for an empty path.
    int CalculatePathCorners(Vector3f* corners, uint8_t* flags, int maxCorners, const NavMeshPath& path) const;
    // Slides from `source` towards `target` along the surface, stopping at the edges; the
    // point reached (the source on the mesh when it has no polygon near it: `source` itself).
    Vector3f MoveAlongSurface(const Vector3f& source, const Vector3f& target,
                              const NavMeshQueryFilter& filter = NavMeshQueryFilter()) const;

    // How far up, down and sideways an end of a path or ray may be from the mesh.
    const Vector3f& GetQueryExtents() const { return m_QueryExtents; }
    void SetQueryExtents(const Vector3f& extents) { m_QueryExtents = extents; }

    // The mesh as data, for tools and checks.
    int GetPolygonCount() const;
    NavMeshPolygonInfo GetPolygon(int index) const;
    int GetLinkCount() const;
    NavMeshLinkInfo GetLink(int index) const;
    // The polygon index of a reference in a path; -1 for none.
    int GetPolygonIndex(uint32_t polygonRef) const;

private:
    friend class NavMeshBuilder;
    NavMesh() : Object(kClassNavMesh) {}

    // The area bits a filter's mask stands for, and the library's filter for it.
    void MakeFilter(const NavMeshQueryFilter& filter, dtQueryFilter* out) const;
    // The polygon nearest `position` within the query extents; 0 when none.
    uint32_t FindNearestPolygon(const Vector3f& position, const dtQueryFilter& filter, Vector3f* nearest) const;
    int AreaOfPolygon(uint32_t polygonRef) const;

    dtNavMesh* m_Mesh = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
    // Polygon flags carry one bit per area the mesh uses (16 bits for up to 16 areas).
    uint16_t m_AreaFlags[kNavMeshAreaCount] = {};
    Vector3f m_QueryExtents{1.0f, 2.0f, 1.0f};
};

}  // namespace rt
