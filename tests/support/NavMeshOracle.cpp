/*
 * Answers path queries on a flat navigation mesh so that a test can compare them with the mesh's
 * own corners. The constructor copies polygons and links out of the mesh, and each query first
 * maps its two points to polygon indices. AStar then turns Steps, the moves out of one polygon,
 * into a chain of steps. PolygonCount just counts that chain, while Corners cuts it at each link
 * and runs Funnel over every stretch of portals between. Steps must order each portal left then
 * right, because the funnel tells the sides apart by sign alone.
 */
#include "support/NavMeshOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <queue>
#include <utility>

using rt::Vector3f;

namespace zvtest {

float NavCross2(const Vector3f& a, const Vector3f& b, const Vector3f& c) {
    return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}

// The plain mean of the vertices, not the area centroid. In a convex polygon it lies inside, which
// Steps needs to tell which way is out. The polygon must have at least one vertex.
Vector3f NavCentroid(const rt::NavMeshPolygonInfo& p) {
    Vector3f c;
    for (const Vector3f& v : p.vertices) c += v;
    return c / static_cast<float>(p.vertices.size());
}

// The point is outside only if it is clearly left of one edge and clearly right of another, so
// either winding works. Points on an edge, or within the 1e-6 tolerance, count as inside, and a
// shared edge therefore belongs to both polygons.
bool NavContains(const rt::NavMeshPolygonInfo& p, const Vector3f& q) {
    const size_t n = p.vertices.size();
    bool pos = false, neg = false;
    for (size_t i = 0; i < n; ++i) {
        const float c = NavCross2(p.vertices[i], p.vertices[(i + 1) % n], q);
        pos |= c > 1e-6f;
        neg |= c < -1e-6f;
    }
    return !(pos && neg);
}

namespace {

Vector3f ClosestOnSegment(const Vector3f& a, const Vector3f& b, const Vector3f& p) {
    const Vector3f ab = b - a;
    // The floor of 1e-12 avoids a division by zero on an edge whose ends coincide; t is then 0 and
    // the result is a.
    float t = Dot(p - a, ab) / std::max(Dot(ab, ab), 1e-12f);
    t = std::min(1.0f, std::max(0.0f, t));
    return a + ab * t;
}

// One step of the search: from a polygon to a neighbour through a portal, or along a link.
struct Step {
    int to;
    int link;  // -1 for a portal
    Vector3f left, right;
};

std::vector<Step> Steps(const NavMeshOracle& m, int from) {
    std::vector<Step> out;
    const rt::NavMeshPolygonInfo& p = m.polys[from];
    const Vector3f c = NavCentroid(p);
    const size_t n = p.vertices.size();
    for (size_t k = 0; k < n; ++k) {
        // A negative neighbour marks a border edge, which no step can cross.
        if (p.neighbours[k] < 0) continue;
        Vector3f a = p.vertices[k], b = p.vertices[(k + 1) % n];
        const Vector3f mid = (a + b) * 0.5f;
        // Seen from the centroid, a negative result puts a on the right. With c at (0, 0), mid at
        // (1, 0) and a at (1, -1) in (x, z), the value is -1, so the ends swap and the left one
        // becomes (1, 1).
        if (NavCross2(c, mid, a) < 0) std::swap(a, b);  // a on the left, going out through the edge
        out.push_back({p.neighbours[k], -1, a, b});
    }
    for (size_t l = 0; l < m.links.size(); ++l) {
        const rt::NavMeshLinkInfo& k = m.links[l];
        // For a link, left holds the end it is entered by and right the end it leaves by; AStar
        // and Corners both read them that way.
        if (k.startPolygon == from && k.endPolygon >= 0) out.push_back({k.endPolygon, int(l), k.start, k.end});
        if (k.bidirectional && k.endPolygon == from && k.startPolygon >= 0)
            out.push_back({k.startPolygon, int(l), k.end, k.start});
    }
    return out;
}

// Plain A* over polygons: a polygon is reached at the middle of the portal it is entered
// by (the start at the source, across a link at its far end); the goal adds the last leg.
std::vector<Step> AStar(const NavMeshOracle& m, int start, const Vector3f& startPos, int goal, const Vector3f& goalPos) {
    const size_t n = m.polys.size();
    std::vector<float> g(n, 1e30f);
    std::vector<int> prev(n, -1);
    std::vector<Step> via(n);
    std::vector<Vector3f> at(n);
    using Item = std::pair<float, int>;
    // Smallest estimate first. An improved polygon is pushed again and its older item stays
    // queued; when that one surfaces, it is expanded with the current g and at, so nothing gets
    // worse.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    g[start] = 0;
    at[start] = startPos;
    open.push({Magnitude(goalPos - at[start]), start});
    while (!open.empty()) {
        const int cur = open.top().second;
        open.pop();
        if (cur == goal) break;
        for (const Step& s : Steps(m, cur)) {
            const Vector3f there = s.link >= 0 ? s.right : (s.left + s.right) * 0.5f;
            float cost = s.link >= 0 ? Magnitude(s.left - at[cur]) + Magnitude(s.right - s.left)
                                     : Magnitude(there - at[cur]);
            if (s.to == goal) cost += Magnitude(goalPos - there);
            // The strict comparison keeps the first of two equally long routes. It also means the
            // start, at cost 0, gets no predecessor, so the walk back below ends there.
            if (g[cur] + cost < g[s.to]) {
                g[s.to] = g[cur] + cost;
                prev[s.to] = cur;
                via[s.to] = s;
                at[s.to] = there;
                open.push({g[s.to] + Magnitude(goalPos - there), s.to});
            }
        }
    }
    std::vector<Step> path;
    // The path is also empty when start and goal are the same polygon, so callers must tell that
    // case from an unreachable goal.
    if (prev[goal] < 0 && goal != start) return path;
    for (int p = goal; p != start; p = prev[p]) path.push_back(via[p]);
    std::reverse(path.begin(), path.end());
    return path;
}

// The funnel pass over one run of portals from `from` to `to`.
void Funnel(const Vector3f& from, const Vector3f& to, std::vector<std::pair<Vector3f, Vector3f>> portals,
            std::vector<NavCorner>& out) {
    // The target becomes a last portal of zero width, so a bend needed to reach it is found by the
    // same tests as any other. The list is a copy, and the caller's portals stay as they were.
    portals.push_back({to, to});
    Vector3f apex = from, left = from, right = from;
    size_t apexI = 0, leftI = 0, rightI = 0;
    auto same = [](const Vector3f& a, const Vector3f& b) { return SqrMagnitude(a - b) < 1e-10f; };
    // A turn at the point the last one was at is no new corner.
    auto turn = [&](const Vector3f& p) {
        if (out.empty() || !same(out.back().p, p)) out.push_back({p, false});
    };
    for (size_t i = 0; i < portals.size(); ++i) {
        const Vector3f& L = portals[i].first;
        const Vector3f& R = portals[i].second;
        if (NavCross2(apex, right, R) >= 0) {  // the right side closes in
            if (same(apex, right) || NavCross2(apex, left, R) < 0) {
                right = R;
                rightI = i;
            } else {
                // The right side has crossed the left, so the path must bend at the left point.
                // From (0, 0) through a portal with left (2, 1) and right (2, -1) to (3, 5), the
                // target lies beyond the left side and (2, 1) becomes a corner.
                turn(left);
                apex = left;
                apexI = leftI;
                left = right = apex;
                leftI = rightI = apexI;
                // The scan goes back to the portal that gave the new apex; the loop's increment
                // then resumes at the one after it.
                i = apexI;
                continue;
            }
        }
        if (NavCross2(apex, left, L) <= 0) {  // the left side closes in
            if (same(apex, left) || NavCross2(apex, right, L) > 0) {
                left = L;
                leftI = i;
            } else {
                turn(right);
                apex = right;
                apexI = rightI;
                left = right = apex;
                leftI = rightI = apexI;
                i = apexI;
                continue;
            }
        }
    }
}

}  // namespace

Vector3f NavClosestOnPolygon(const rt::NavMeshPolygonInfo& p, const Vector3f& q) {
    const float y = NavCentroid(p).y;
    if (NavContains(p, q)) return {q.x, y, q.z};
    Vector3f best;
    float bestD = 1e30f;
    const size_t n = p.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        Vector3f c = ClosestOnSegment(p.vertices[i], p.vertices[(i + 1) % n], {q.x, y, q.z});
        // The distance includes height, but on a flat polygon that part is equal for all edges and
        // does not change which one wins.
        const float d = SqrMagnitude(c - q);
        if (d < bestD) bestD = d, best = c;
    }
    return best;
}

// Indices are kept in mesh order, since neighbours and link ends refer to polygons by index.
NavMeshOracle::NavMeshOracle(const rt::NavMesh& m) {
    for (int i = 0; i < m.GetPolygonCount(); ++i) polys.push_back(m.GetPolygon(i));
    for (int i = 0; i < m.GetLinkCount(); ++i) links.push_back(m.GetLink(i));
}

int NavMeshOracle::PolygonAt(const Vector3f& q) const {
    for (size_t i = 0; i < polys.size(); ++i)
        if (NavContains(polys[i], q)) return static_cast<int>(i);
    return -1;
}

int NavMeshOracle::PolygonCount(const Vector3f& from, const Vector3f& to) const {
    const int a = PolygonAt(from), b = PolygonAt(to);
    if (a < 0 || b < 0) return 0;
    if (a == b) return 1;
    const std::vector<Step> path = AStar(*this, a, from, b, to);
    // A path of k steps visits k + 1 polygons, the start included.
    return path.empty() ? 0 : static_cast<int>(path.size()) + 1;
}

bool NavMeshOracle::Corners(const Vector3f& from, const Vector3f& to, std::vector<NavCorner>* out) const {
    const int a = PolygonAt(from), b = PolygonAt(to);
    if (a < 0 || b < 0) return false;
    const std::vector<Step> path = AStar(*this, a, from, b, to);
    if (path.empty() && a != b) return false;
    out->clear();
    // The funnel may end on the target itself; it is one corner.
    auto append = [out](const Vector3f& p, bool offMesh) {
        if (out->empty() || SqrMagnitude(out->back().p - p) > 1e-10f || offMesh) out->push_back({p, offMesh});
    };
    append(from, false);
    Vector3f runStart = from;
    std::vector<std::pair<Vector3f, Vector3f>> portals;
    for (const Step& s : path) {
        if (s.link < 0) {
            portals.push_back({s.left, s.right});
            continue;
        }
        Funnel(runStart, s.left, portals, *out);
        // When the run already ends at the link's entry, that corner is dropped and added again
        // with the off-mesh flag. This happens, for example, when the start stands exactly on the
        // link.
        if (!out->empty() && SqrMagnitude(out->back().p - s.left) < 1e-10f) out->pop_back();
        append(s.left, true);
        append(s.right, false);
        // The next run begins at the far end of the link, and portals from before it must not
        // narrow that funnel.
        runStart = s.right;
        portals.clear();
    }
    Funnel(runStart, to, portals, *out);
    append(to, false);
    return true;
}

std::vector<NavCorner> NavMeshCorners(const rt::NavMesh& mesh, const rt::NavMeshPath& path) {
    std::vector<Vector3f> c(path.GetPolygonCount() + 2);
    std::vector<uint8_t> f(c.size());
    const int n = mesh.CalculatePathCorners(c.data(), f.data(), static_cast<int>(c.size()), path);
    std::vector<NavCorner> out;
    for (int i = 0; i < n; ++i) out.push_back({c[i], f[i] == rt::kNavMeshCornerOffMeshLink});
    return out;
}

void ExpectSameCorners(const std::vector<NavCorner>& got, const std::vector<NavCorner>& want, const char* what) {
    // The assertion leaves this function on a size mismatch, which keeps the loop from indexing
    // past the shorter list.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].p.x, want[i].p.x, 1e-3f) << what << " corner " << i;
        EXPECT_NEAR(got[i].p.z, want[i].p.z, 1e-3f) << what << " corner " << i;
        EXPECT_NEAR(got[i].p.y, want[i].p.y, 0.11f) << what << " corner " << i;
        EXPECT_EQ(got[i].offMesh, want[i].offMesh) << what << " corner " << i;
    }
}

}  // namespace zvtest
