/*
 * Answers navigation queries by passing them to Detour and turning its results into the runtime's
 * own structures. A filtered query first translates the caller's areas and costs into a
 * dtQueryFilter; those that start from a polygon then snap the start to the mesh with
 * FindNearestPolygon. Paths take two calls: CalculatePolygonPath fills a NavMeshPath with
 * references and snapped ends, and CalculatePathCorners reads them back from it. The inspection
 * methods skip the query object and read the single tile by index. Queries share one
 * dtNavMeshQuery, whose search nodes are reused, so being const does not let them run at once on
 * several threads.
 */
#include "platform/runtime/navigation/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace rt {

// References travel through the runtime as uint32_t, so a Detour built with 64-bit references has
// to stop the build here.
static_assert(sizeof(dtPolyRef) == sizeof(uint32_t), "polygon references fit the path's words");

namespace {

// Detour takes points as float[3]. These hand it the address of x and rely on y and z following
// directly; the writable overload lets it store a result straight into a Vector3f.
const float* F(const Vector3f& v) { return &v.x; }
float* F(Vector3f& v) { return &v.x; }
bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The one tile of a mesh built by NavMeshBuilder.
const dtMeshTile* Tile(const dtNavMesh* mesh) {
    const dtMeshTile* tile = mesh->getTile(0);
    // A tile slot exists even with nothing loaded in it, and a null header marks that case.
    // Callers treat null as an empty mesh.
    return tile && tile->header ? tile : nullptr;
}

}  // namespace

// This object owns both Detour objects. The free functions accept null, so either may still be
// unset.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(m_Query);
    dtFreeNavMesh(m_Mesh);
}

// Each selected area adds its flags, and Detour lets a polygon pass when it shares a bit with the
// sum. A mask of 5 selects areas 0 and 2, so include is m_AreaFlags[0] | m_AreaFlags[2]. An area
// whose flags are 0 adds nothing, and an include of 0 lets no polygon pass.
void NavMesh::MakeFilter(const NavMeshQueryFilter& filter, dtQueryFilter* out) const {
    uint16_t include = 0;
    for (int a = 0; a < kNavMeshAreaCount; ++a) {
        if (filter.areaMask & (1u << a)) include |= m_AreaFlags[a];
        out->setAreaCost(a, filter.areaCosts[a]);
    }
    out->setIncludeFlags(include);
    out->setExcludeFlags(0);
}

// Searches the box of m_QueryExtents to either side: with the default (1, 2, 1), position (5, 3,
// 5) covers (4, 1, 4) to (6, 5, 6). Detour reports success with a reference of 0 when the box
// holds no match, so the reference decides, and `nearest` is written only for a real one.
uint32_t NavMesh::FindNearestPolygon(const Vector3f& position, const dtQueryFilter& filter, Vector3f* nearest) const {
    dtPolyRef ref = 0;
    Vector3f p;
    if (!Finite(position) || dtStatusFailed(m_Query->findNearestPoly(F(position), F(m_QueryExtents), &filter, &ref, F(p))))
        return 0;
    if (ref && nearest) *nearest = p;
    return ref;
}

int NavMesh::AreaOfPolygon(uint32_t polygonRef) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // A bad reference gives 0, which is also a valid area number, so pass only references that a
    // query returned.
    if (dtStatusFailed(m_Mesh->getTileAndPolyByRef(polygonRef, &tile, &poly))) return 0;
    return poly->getArea();
}

bool NavMesh::SamplePosition(const Vector3f& position, NavMeshHit* hit, float maxDistance,
                             const NavMeshQueryFilter& filter) const {
    *hit = NavMeshHit();
    // The negated comparison refuses a NaN distance together with zero and negative ones.
    if (!Finite(position) || !(maxDistance > 0.0f)) return false;
    dtQueryFilter f;
    MakeFilter(filter, &f);
    // Every polygon whose bounds come within the distance, then the truly nearest point.
    const float d = std::fmin(maxDistance, FLT_MAX / 4);
    // The cap above matters for an infinite maxDistance, which would otherwise give the box
    // infinite bounds.
    const Vector3f extents(d, d, d);
    const dtMeshTile* tile = Tile(m_Mesh);
    if (!tile) return false;
    // Room for every polygon of the tile, so a full buffer cannot drop the nearest one.
    std::vector<dtPolyRef> polys(tile->header->polyCount);
    int count = 0;
    if (dtStatusFailed(m_Query->queryPolygons(F(position), F(extents), &f, polys.data(), &count,
                                              static_cast<int>(polys.size()))))
        return false;
    // Distances stay squared until the end. A limit of 2 starts this at 4, and a point 1.5 away
    // lowers it to 2.25, whose root becomes hit->distance. A point exactly at the limit still
    // counts.
    float best = maxDistance * maxDistance;
    dtPolyRef bestRef = 0;
    for (int i = 0; i < count; ++i) {
        Vector3f p;
        if (dtStatusFailed(m_Query->closestPointOnPoly(polys[i], F(position), F(p), nullptr))) continue;
        const float d2 = SqrMagnitude(p - position);
        if (d2 <= best) {
            best = d2;
            bestRef = polys[i];
            hit->position = p;
        }
    }
    if (!bestRef) {
        hit->position = Vector3f();
        return false;
    }
    hit->hit = true;
    hit->distance = std::sqrt(best);
    // The normal is plain world up, whatever the slope of the polygon. The mask has the one bit of
    // its area: area 3 gives 8.
    hit->normal = Vector3f(0, 1, 0);
    hit->mask = 1 << AreaOfPolygon(bestRef);
    return true;
}

bool NavMesh::Raycast(const Vector3f& source, const Vector3f& target, NavMeshHit* hit,
                      const NavMeshQueryFilter& filter) const {
    *hit = NavMeshHit();
    dtQueryFilter f;
    MakeFilter(filter, &f);
    Vector3f start;
    // FindNearestPolygon checks only the source, so the target is checked here. Either failure
    // reports a blocked ray at `source` with the rest of the cleared hit unchanged.
    const dtPolyRef startRef = Finite(target) ? FindNearestPolygon(source, f, &start) : 0;
    if (!startRef) {
        hit->position = source;
        hit->hit = true;
        return true;
    }
    dtRaycastHit rh{};
    dtPolyRef visited[256];
    rh.path = visited;
    rh.maxPath = 256;
    if (dtStatusFailed(m_Query->raycast(startRef, F(start), F(target), &f, 0, &rh))) {
        hit->position = start;
        hit->hit = true;
        return true;
    }
    const dtPolyRef last = rh.pathCount > 0 ? visited[rh.pathCount - 1] : startRef;
    Vector3f end = target;
    // Detour gives t as the fraction of the way to the wall, or FLT_MAX when the target was
    // reached. From (0, 0, 0) to (10, 0, 0), a t of 0.25 ends at (2.5, 0, 0); interpolating with
    // FLT_MAX would throw the end far away.
    if (rh.t != FLT_MAX) dtVlerp(F(end), F(start), F(target), rh.t);
    // The ray runs in the ground plane; its height comes from the polygon it ends on.
    float h = end.y;
    // Rounding can leave the end just outside the polygon, where the height lookup fails. The
    // nearest point on the polygon then replaces it.
    if (dtStatusSucceed(m_Query->getPolyHeight(last, F(end), &h))) end.y = h;
    else m_Query->closestPointOnPoly(last, F(end), F(end), nullptr);
    hit->position = end;
    // Measured from the snapped start, not from `source`, and after the height correction.
    hit->distance = Magnitude(end - start);
    hit->mask = 1 << AreaOfPolygon(last);
    if (rh.t == FLT_MAX) return false;
    hit->normal = Vector3f(rh.hitNormal[0], rh.hitNormal[1], rh.hitNormal[2]);
    hit->hit = true;
    return true;
}

int NavMesh::CalculatePolygonPath(const Vector3f& source, const Vector3f& target, const NavMeshQueryFilter& filter,
                                  NavMeshPath* path) const {
    // Cleared first so that every early return leaves an empty, invalid path.
    path->m_PolygonCount = 0;
    path->m_Status = kPathInvalid;
    dtQueryFilter f;
    MakeFilter(filter, &f);
    Vector3f start, end;
    const dtPolyRef startRef = FindNearestPolygon(source, f, &start);
    const dtPolyRef endRef = startRef ? FindNearestPolygon(target, f, &end) : 0;
    if (!startRef || !endRef) return 0;
    const int maxPolys = 1024;
    path->m_Polygons.resize(maxPolys);
    int count = 0;
    const dtStatus status = m_Query->findPath(startRef, endRef, F(start), F(end), &f, path->m_Polygons.data(), &count, maxPolys);
    if (dtStatusFailed(status) || count == 0) return 0;
    path->m_PolygonCount = count;
    path->m_SourcePosition = start;
    const dtPolyRef last = path->m_Polygons[count - 1];
    // Detour also succeeds when it cannot reach the end, returning the way to the closest polygon
    // it found, so success alone does not mean arrival.
    if (last == endRef) {
        path->m_TargetPosition = end;
        path->m_Status = (status & DT_PARTIAL_RESULT) ? kPathPartial : kPathComplete;
    } else {
        // Cut short: end at the point of the last polygon nearest the target.
        m_Query->closestPointOnPoly(last, F(target), F(path->m_TargetPosition), nullptr);
        path->m_Status = kPathPartial;
    }
    return count;
}

// The references mean something only in the mesh that made them, so `path` must come from this
// one. `corners` needs room for maxCorners entries.
int NavMesh::CalculatePathCorners(Vector3f* corners, uint8_t* flags, int maxCorners, const NavMeshPath& path) const {
    if (path.m_PolygonCount <= 0 || maxCorners <= 0) return 0;
    int count = 0;
    if (dtStatusFailed(m_Query->findStraightPath(F(path.m_SourcePosition), F(path.m_TargetPosition), path.m_Polygons.data(),
                                                 path.m_PolygonCount, F(corners[0]), flags, nullptr, &count, maxCorners)))
        return 0;
    return count;
}

Vector3f NavMesh::MoveAlongSurface(const Vector3f& source, const Vector3f& target, const NavMeshQueryFilter& filter) const {
    dtQueryFilter f;
    MakeFilter(filter, &f);
    Vector3f start;
    const dtPolyRef startRef = FindNearestPolygon(source, f, &start);
    // With no polygon near the source the caller gets `source` back unchanged; a target that is
    // not finite gives the snapped start.
    if (!startRef || !Finite(target)) return startRef ? start : source;
    Vector3f result = start;
    dtPolyRef visited[64];
    int visitedCount = 0;
    if (dtStatusFailed(m_Query->moveAlongSurface(startRef, F(start), F(target), &f, F(result), visited, &visitedCount, 64)))
        return start;
    float h = result.y;
    // Detour slides in the ground plane without fitting the result to the surface, so the height
    // comes from the last polygon visited.
    if (visitedCount > 0 && dtStatusSucceed(m_Query->getPolyHeight(visited[visitedCount - 1], F(result), &h))) result.y = h;
    return result;
}

int NavMesh::GetPolygonCount() const {
    const dtMeshTile* tile = Tile(m_Mesh);
    // Detour stores ground polygons first and link polygons after them, so offMeshBase is the
    // number of ground polygons.
    return tile ? tile->header->offMeshBase : 0;
}

NavMeshPolygonInfo NavMesh::GetPolygon(int index) const {
    NavMeshPolygonInfo info;
    const dtMeshTile* tile = Tile(m_Mesh);
    if (!tile || index < 0 || index >= tile->header->offMeshBase) return info;
    const dtPoly& poly = tile->polys[index];
    for (int j = 0; j < poly.vertCount; ++j) {
        const float* v = &tile->verts[poly.verts[j] * 3];
        info.vertices.push_back({v[0], v[1], v[2]});
        const unsigned short nei = poly.neis[j];
        // Neighbours are stored as index + 1, with 0 for none: 5 becomes 4. DT_EXT_LINK marks an
        // edge towards another tile, which has no index here.
        info.neighbours.push_back(nei == 0 || (nei & DT_EXT_LINK) ? -1 : nei - 1);
    }
    info.area = poly.getArea();
    return info;
}

int NavMesh::GetLinkCount() const {
    const dtMeshTile* tile = Tile(m_Mesh);
    return tile ? tile->header->offMeshConCount : 0;
}

NavMeshLinkInfo NavMesh::GetLink(int index) const {
    NavMeshLinkInfo info;
    const dtMeshTile* tile = Tile(m_Mesh);
    if (!tile || index < 0 || index >= tile->header->offMeshConCount) return info;
    const dtOffMeshConnection& con = tile->offMeshCons[index];
    info.start = {con.pos[0], con.pos[1], con.pos[2]};
    info.end = {con.pos[3], con.pos[4], con.pos[5]};
    info.bidirectional = (con.flags & DT_OFFMESH_CON_BIDIR) != 0;
    info.userId = con.userId;
    const dtPoly& poly = tile->polys[con.poly];
    info.area = poly.getArea();
    // The link polygon's own links name the ground polygons at its two ends (edge 0 start, 1 end).
    for (unsigned int k = poly.firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
        const dtLink& link = tile->links[k];
        const int ground = GetPolygonIndex(link.ref);
        if (link.edge == 0) info.startPolygon = ground;
        else if (link.edge == 1) info.endPolygon = ground;
    }
    return info;
}

int NavMesh::GetPolygonIndex(uint32_t polygonRef) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!polygonRef || dtStatusFailed(m_Mesh->getTileAndPolyByRef(polygonRef, &tile, &poly))) return -1;
    // A link polygon also gets an index, at or above offMeshBase, which GetPolygon answers with
    // empty info.
    return static_cast<int>(poly - tile->polys);
}

}  // namespace rt
