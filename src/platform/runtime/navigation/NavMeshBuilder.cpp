/*
 * Turns triangles and off-mesh links into a single-tile NavMesh, with Recast voxelising and
 * tracing the surface and Detour packing and querying it. AddQuad and AddBox append geometry to a
 * source and keep its area list in step with the triangles. Build checks the whole source first,
 * then runs stages that each work on the results of the earlier ones. Area numbers travel shifted
 * by one through the voxel stages and are restored on the finished polygons, which also get a flag
 * bit per area. A failure logs a line and returns null, while BuildParts frees the intermediate
 * results.
 */
#include "platform/runtime/navigation/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>
#include <set>

#include "platform/runtime/core/RuntimeErrors.h"

namespace rt {

namespace {

// Frees the build's intermediate results on every way out.
struct BuildParts {
    // Each pointer stays null until Build allocates it, and the Recast free functions accept null,
    // so Build can return between any two stages.
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~BuildParts() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

bool Fail(const char* why) {
    ErrorStringMsg("NavMeshBuilder: %s", why);
    return false;
}

bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Rejects input that would break later stages. Since every index must name a vertex and there is
// at least one triangle, passing also proves that the vertex list is not empty, which Build needs
// to take the address of its first element.
bool CheckInput(const NavMeshBuildSource& source, const NavMeshBuildSettings& s) {
    // The ranges are written as what must hold and then negated, so a NaN setting fails its
    // comparison and is rejected too.
    if (!(s.agentRadius >= 0 && s.agentHeight > 0 && s.agentClimb >= 0 && s.agentSlope >= 0 && s.agentSlope < 90 &&
          s.cellSize > 0 && s.cellHeight > 0 && s.minRegionArea >= 0))
        return Fail("the build settings are out of range");
    if (source.indices.empty() || source.indices.size() % 3 != 0) return Fail("the geometry has no whole triangles");
    const size_t triangles = source.indices.size() / 3;
    if (!source.areas.empty() && source.areas.size() != triangles) return Fail("there must be one area per triangle");
    for (const Vector3f& v : source.vertices)
        if (!Finite(v)) return Fail("a vertex is not finite");
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // value.
    for (int i : source.indices)
        if (i < 0 || static_cast<size_t>(i) >= source.vertices.size()) return Fail("a triangle index is out of range");
    for (int a : source.areas)
        if (a < 0 || a >= kNavMeshAreaCount) return Fail("an area is outside 0 to 31");
    for (const NavMeshOffMeshLinkDesc& l : source.offMeshLinks)
        if (l.area < 0 || l.area >= kNavMeshAreaCount || !Finite(l.start) || !Finite(l.end) || !(l.radius > 0))
            return Fail("an off-mesh link is out of range");
    return true;
}

}  // namespace

// The quad faces up only when x1 - x0 and z1 - z0 have the same sign; swapping the ends of one
// axis alone turns it face down.
void NavMeshBuildSource::AddQuad(float x0, float z0, float x1, float z1, float y, int area) {
    const int base = static_cast<int>(vertices.size());
    vertices.push_back({x0, y, z0});
    vertices.push_back({x0, y, z1});
    vertices.push_back({x1, y, z1});
    vertices.push_back({x1, y, z0});
    // Counter-clockwise seen from above (+y): the winding the voxeliser takes as facing up.
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
    // The area list stays empty while everything is area 0. The first other area fills in zeros
    // for the earlier triangles: an area 0 quad followed by an area 3 quad makes 4 triangles, so
    // the list is resized to 2 and becomes 0, 0, 3, 3.
    if (!areas.empty() || area != 0) {
        areas.resize(indices.size() / 3 - 2, 0);
        areas.push_back(area);
        areas.push_back(area);
    }
}

// Expects lo to be no greater than hi on each axis; swapping one axis would turn the faces
// inwards.
void NavMeshBuildSource::AddBox(const Vector3f& lo, const Vector3f& hi, int area) {
    const int base = static_cast<int>(vertices.size());
    // The bits of the corner number pick its sides: bit 0 is x, bit 1 is y, bit 2 is z. Corner 6
    // is therefore lo.x, hi.y, hi.z, and the face table below relies on this numbering.
    for (int i = 0; i < 8; ++i) vertices.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    // Each face as two triangles wound outwards.
    static const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces)
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + f[i]);
    if (!areas.empty() || area != 0) {
        // The 12 triangles just added are left out of the count, so only earlier ones are filled
        // with area 0.
        areas.resize(indices.size() / 3 - 12, 0);
        areas.insert(areas.end(), 12, area);
    }
}

std::unique_ptr<NavMesh> NavMeshBuilder::Build(const NavMeshBuildSource& source, const NavMeshBuildSettings& s) {
    if (!CheckInput(source, s)) return nullptr;
    const int nv = static_cast<int>(source.vertices.size());
    const int nt = static_cast<int>(source.indices.size() / 3);
    const float* verts = &source.vertices[0].x;
    static_assert(sizeof(Vector3f) == 3 * sizeof(float), "vertices as a float array");

    // Areas: polygon flags carry one bit per area in use, the query filter's include mask.
    std::set<int> used;
    for (int i = 0; i < nt; ++i) {
        const int a = source.areas.empty() ? 0 : source.areas[i];
        if (a != kNavMeshNotWalkableArea) used.insert(a);
    }
    for (const NavMeshOffMeshLinkDesc& l : source.offMeshLinks)
        if (l.area != kNavMeshNotWalkableArea) used.insert(l.area);
    // Polygon flags are 16 bits wide, so a seventeenth area would have no bit left. Link areas
    // count as well, while the not-walkable area takes none.
    if (used.size() > 16) {
        Fail("a mesh can use 16 different areas at most");
        return nullptr;
    }
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    int bit = 0;
    // The set is sorted, so bits go out in ascending area order: areas 0, 2 and 5 get flags 1, 2
    // and 4. The bit is not the area number, so masks of areas must be translated through this
    // table.
    for (int a : used) mesh->m_AreaFlags[a] = static_cast<uint16_t>(1u << bit++);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Sizes become whole voxels, rounded against the agent: clearance and radius go up, climb goes
    // down. With 0.1 cells, a height of 1.95 needs 20 cells, a radius of 0.42 takes 5 and a climb
    // of 0.45 allows 4.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Square units become a number of cells: an area of 1 with 0.25 cells is 16 cells. The merge
    // size below is already in cells, so its real extent changes with the cell size.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = 400;
    // Six is also the most vertices Detour accepts per polygon.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6.0f * s.cellSize;
    cfg.detailSampleMaxError = s.cellHeight;
    rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Bounds the grid before the heightfield is allocated; with 0.1 cells, 4096 of them span about
    // 409 units a side.
    if (cfg.width <= 0 || cfg.height <= 0 || cfg.width > 4096 || cfg.height > 4096) {
        Fail("the geometry spans too many cells for one mesh");
        return nullptr;
    }

    // Logging and timers are off in this context, so failures are reported through Fail alone.
    rcContext ctx(false);
    BuildParts parts;
    parts.solid = rcAllocHeightfield();
    if (!parts.solid || !rcCreateHeightfield(&ctx, *parts.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        Fail("out of memory");
        return nullptr;
    }
    // The voxeliser's areas: 0 drops a triangle, so area a is stored as a + 1.
    std::vector<unsigned char> triAreas(nt, 0);
    // Marks only triangles within the slope limit; steeper ones keep 0. The loop below swaps the
    // mark for the real area, so a steep triangle stays unwalkable whatever its area says.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, source.indices.data(), nt, triAreas.data());
    for (int i = 0; i < nt; ++i) {
        const int a = source.areas.empty() ? 0 : source.areas[i];
        if (triAreas[i] == RC_WALKABLE_AREA) triAreas[i] = a == kNavMeshNotWalkableArea ? RC_NULL_AREA : static_cast<unsigned char>(a + 1);
    }
    if (!rcRasterizeTriangles(&ctx, verts, nv, source.indices.data(), triAreas.data(), nt, *parts.solid, cfg.walkableClimb)) {
        Fail("the geometry could not be voxelised");
        return nullptr;
    }
    // This filter can make a low step walkable again, so it runs before the two that only take
    // walkable spans away.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *parts.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *parts.solid);

    parts.compact = rcAllocCompactHeightfield();
    parts.contours = rcAllocContourSet();
    parts.polys = rcAllocPolyMesh();
    parts.detail = rcAllocPolyMeshDetail();
    if (!parts.compact || !parts.contours || !parts.polys || !parts.detail) {
        Fail("out of memory");
        return nullptr;
    }
    // The order matters: erosion must shrink the surface before regions are cut, and the regions
    // need the distance field. The chain stops at the first failure.
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.solid, *parts.compact) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *parts.compact) || !rcBuildDistanceField(&ctx, *parts.compact) ||
        !rcBuildRegions(&ctx, *parts.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea) ||
        !rcBuildContours(&ctx, *parts.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *parts.contours) ||
        !rcBuildPolyMesh(&ctx, *parts.contours, cfg.maxVertsPerPoly, *parts.polys) ||
        !rcBuildPolyMeshDetail(&ctx, *parts.polys, *parts.compact, cfg.detailSampleDist, cfg.detailSampleMaxError,
                               *parts.detail)) {
        Fail("the walkable surface could not be traced");
        return nullptr;
    }
    rcPolyMesh& pm = *parts.polys;
    if (pm.npolys == 0) {
        Fail("nothing in the geometry is walkable");
        return nullptr;
    }
    for (int i = 0; i < pm.npolys; ++i) {
        // Undoes the shift by one made before voxelising, so polygons carry the source's area
        // numbers. The flag is needed because Detour's filter passes no polygon whose flags are 0.
        const int a = pm.areas[i] - 1;
        pm.areas[i] = static_cast<unsigned char>(a);
        pm.flags[i] = mesh->m_AreaFlags[a];
    }

    // Parallel arrays in the layout Detour reads: six floats per link for its two ends, and one
    // entry per link in the others.
    std::vector<float> linkVerts;
    std::vector<float> linkRadii;
    std::vector<unsigned short> linkFlags;
    std::vector<unsigned char> linkAreas, linkDirs;
    std::vector<unsigned int> linkIds;
    for (const NavMeshOffMeshLinkDesc& l : source.offMeshLinks) {
        linkVerts.insert(linkVerts.end(), {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z});
        linkRadii.push_back(l.radius);
        linkFlags.push_back(mesh->m_AreaFlags[l.area]);
        linkAreas.push_back(static_cast<unsigned char>(l.area));
        linkDirs.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        linkIds.push_back(l.userId);
    }

    dtNavMeshCreateParams params{};
    params.verts = pm.verts;
    params.vertCount = pm.nverts;
    params.polys = pm.polys;
    params.polyAreas = pm.areas;
    params.polyFlags = pm.flags;
    params.polyCount = pm.npolys;
    params.nvp = pm.nvp;
    params.detailMeshes = parts.detail->meshes;
    params.detailVerts = parts.detail->verts;
    params.detailVertsCount = parts.detail->nverts;
    params.detailTris = parts.detail->tris;
    params.detailTriCount = parts.detail->ntris;
    params.offMeshConVerts = linkVerts.data();
    params.offMeshConRad = linkRadii.data();
    params.offMeshConFlags = linkFlags.data();
    params.offMeshConAreas = linkAreas.data();
    params.offMeshConDir = linkDirs.data();
    params.offMeshConUserID = linkIds.data();
    params.offMeshConCount = static_cast<int>(source.offMeshLinks.size());
    // These sizes are in world units, unlike the voxel counts in the Recast configuration.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, pm.bmin);
    rcVcopy(params.bmax, pm.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    // Packs everything into one newly allocated block, so the Recast parts and link arrays are not
    // needed afterwards.
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        Fail("the mesh data could not be made");
        return nullptr;
    }
    mesh->m_Mesh = dtAllocNavMesh();
    if (!mesh->m_Mesh || dtStatusFailed(mesh->m_Mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);  // the mesh owns the data only once it took it
        Fail("the mesh could not be set up");
        return nullptr;
    }
    mesh->m_Query = dtAllocNavMeshQuery();
    // The node count limits how much of the mesh one path search can explore.
    if (!mesh->m_Query || dtStatusFailed(mesh->m_Query->init(mesh->m_Mesh, 4096))) {
        Fail("the mesh query could not be set up");
        return nullptr;
    }
    // The cell-based minimum keeps the search box usable for thin agents: with 0.1 cells, a radius
    // of 0 still gives 0.4, while the default radius of 0.5 gives 1.
    const float horizontal = std::fmax(2.0f * s.agentRadius, 4.0f * s.cellSize);
    mesh->SetQueryExtents({horizontal, std::fmax(s.agentHeight, 4.0f * s.cellHeight), horizontal});
    return mesh;
}

}  // namespace rt
