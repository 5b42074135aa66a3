#pragma once
// Builds a navigation mesh from triangle geometry for one agent size: the geometry is
// voxelised, the walkable surface kept (slope, clearance and step height), shrunk by the
// agent's radius, cut into regions and traced into convex polygons of up to six vertices.
// Off-mesh links join points of the result. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/math/Vector.h"
#include "platform/runtime/navigation/NavMesh.h"

namespace rt {

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;   // the highest step an agent takes
    float agentSlope = 45.0f;  // the steepest walkable slope, in degrees
    float cellSize = 0.1f;     // voxel width and depth
    float cellHeight = 0.1f;   // voxel height
    float minRegionArea = 1.0f;  // walkable islands smaller than this (square units) are dropped
};

struct NavMeshOffMeshLinkDesc {
    Vector3f start;
    Vector3f end;
    float radius = 0.5f;  // how far from an end point the mesh may be
    bool bidirectional = true;
    int area = 2;         // the jump area, by default
    uint32_t userId = 0;
};

struct NavMeshBuildSource {
    std::vector<Vector3f> vertices;
    std::vector<int> indices;  // three per triangle
    std::vector<int> areas;    // one per triangle; none given means every triangle is area 0
    std::vector<NavMeshOffMeshLinkDesc> offMeshLinks;

    // Two triangles of the rectangle x0..x1 by z0..z1 at height y, facing up.
    void AddQuad(float x0, float z0, float x1, float z1, float y, int area = 0);
    // A closed box (every face outwards), for walls and blocks standing on the ground.
    void AddBox(const Vector3f& min, const Vector3f& max, int area = 0);
};

class NavMeshBuilder {
public:
    // Null (and a log line) for bad input (indices out of range, an area outside 0 to 31,
    // more than 16 different areas) or geometry with nothing walkable.
    static std::unique_ptr<NavMesh> Build(const NavMeshBuildSource& source, const NavMeshBuildSettings& settings);
};

}  // namespace rt
