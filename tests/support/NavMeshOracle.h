#pragma once
// An independent search over a navigation mesh's polygons, for checking the mesh's paths:
// the mesh read back as data (polygons with their neighbours, off-mesh links), a plain A*
// from polygon to polygon, and a funnel pass through the portals of the result. It shares
// no code with the navigation library beyond the mesh's read-back accessors. Flat meshes
// only (the tests' floors): the funnel works in the ground plane (x, z).
#include <vector>

#include "platform/runtime/math/Vector.h"
#include "platform/runtime/navigation/NavMesh.h"

namespace zvtest {

// > 0 when c lies to the left of a -> b, in the ground plane (x, z).
float NavCross2(const rt::Vector3f& a, const rt::Vector3f& b, const rt::Vector3f& c);
rt::Vector3f NavCentroid(const rt::NavMeshPolygonInfo& p);
bool NavContains(const rt::NavMeshPolygonInfo& p, const rt::Vector3f& q);
// The nearest point of a flat, convex polygon.
rt::Vector3f NavClosestOnPolygon(const rt::NavMeshPolygonInfo& p, const rt::Vector3f& q);

struct NavCorner {
    rt::Vector3f p;
    bool offMesh;  // the corner enters an off-mesh link
};

struct NavMeshOracle {
    std::vector<rt::NavMeshPolygonInfo> polys;
    std::vector<rt::NavMeshLinkInfo> links;

    explicit NavMeshOracle(const rt::NavMesh& mesh);
    // The polygon containing q in the ground plane; -1 for none.
    int PolygonAt(const rt::Vector3f& q) const;
    // The corners from `from` to `to`: the start, the funnel's turns, each link's two ends, the
    // end. False when an end lies on no polygon or no polygon path joins them.
    bool Corners(const rt::Vector3f& from, const rt::Vector3f& to, std::vector<NavCorner>* out) const;
    // The number of polygons of the A* path from `from` to `to` (links not counted); 0 for none.
    int PolygonCount(const rt::Vector3f& from, const rt::Vector3f& to) const;
};

// The corners the mesh gives for a polygon path (at most polygons + 2 of them).
std::vector<NavCorner> NavMeshCorners(const rt::NavMesh& mesh, const rt::NavMeshPath& path);

// Corner by corner: x and z within 1e-3, y within a cell (0.11), the same off-mesh flags.
void ExpectSameCorners(const std::vector<NavCorner>& got, const std::vector<NavCorner>& want, const char* what);

}  // namespace zvtest
