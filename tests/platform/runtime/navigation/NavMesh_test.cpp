// Navigation meshes built from simple floors: sampling, rays, polygon paths and their
// corners, checked against a search written here over the mesh's polygons (A* from polygon
// to polygon, then a funnel pass through the portals), and agents walking the paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <random>
#include <vector>

#include "platform/runtime/navigation/NavMeshAgent.h"
#include "platform/runtime/navigation/NavMeshBuilder.h"
#include "platform/runtime/navigation/NavMeshObstacle.h"
#include "platform/runtime/navigation/NavMeshSettings.h"

using namespace rt;

namespace {

const float kRadius = 0.3f;

NavMeshBuildSettings Settings() {
    NavMeshBuildSettings s;
    s.agentRadius = kRadius;
    s.agentHeight = 2.0f;
    s.agentClimb = 0.4f;
    s.cellSize = 0.1f;
    s.cellHeight = 0.1f;
    return s;
}

// A U of floor: two 10 x 4 strips joined at the right end, a gap on the left between them.
std::unique_ptr<NavMesh> UFloor() {
    NavMeshBuildSource src;
    src.AddQuad(0, 0, 10, 4, 0);
    src.AddQuad(7, 4, 10, 6, 0);
    src.AddQuad(0, 6, 10, 10, 0);
    return NavMeshBuilder::Build(src, Settings());
}

// Two platforms with a gap between them, joined by one off-mesh link across it.
std::unique_ptr<NavMesh> TwoPlatforms(bool linked, bool bidirectional) {
    NavMeshBuildSource src;
    src.AddQuad(0, 0, 4, 4, 0);
    src.AddQuad(6, 0, 10, 4, 0);
    if (linked) {
        NavMeshOffMeshLinkDesc link;
        link.start = {3.5f, 0, 2};
        link.end = {6.5f, 0, 2};
        link.radius = 0.5f;
        link.bidirectional = bidirectional;
        link.userId = 77;
        src.offMeshLinks.push_back(link);
    }
    return NavMeshBuilder::Build(src, Settings());
}

float Cross2(const Vector3f& a, const Vector3f& b, const Vector3f& c) {
    // > 0 when c lies to the left of a -> b, in the ground plane (x, z).
    return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}

Vector3f Centroid(const NavMeshPolygonInfo& p) {
    Vector3f c;
    for (const Vector3f& v : p.vertices) c += v;
    return c / static_cast<float>(p.vertices.size());
}

bool Contains(const NavMeshPolygonInfo& p, const Vector3f& q) {
    const size_t n = p.vertices.size();
    bool pos = false, neg = false;
    for (size_t i = 0; i < n; ++i) {
        const float c = Cross2(p.vertices[i], p.vertices[(i + 1) % n], q);
        pos |= c > 1e-6f;
        neg |= c < -1e-6f;
    }
    return !(pos && neg);
}

Vector3f ClosestOnSegment(const Vector3f& a, const Vector3f& b, const Vector3f& p) {
    const Vector3f ab = b - a;
    float t = Dot(p - a, ab) / std::max(Dot(ab, ab), 1e-12f);
    t = std::min(1.0f, std::max(0.0f, t));
    return a + ab * t;
}

// The nearest point of a flat, convex polygon.
Vector3f ClosestOnPolygon(const NavMeshPolygonInfo& p, const Vector3f& q) {
    const float y = Centroid(p).y;
    if (Contains(p, q)) return {q.x, y, q.z};
    Vector3f best;
    float bestD = 1e30f;
    const size_t n = p.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        Vector3f c = ClosestOnSegment(p.vertices[i], p.vertices[(i + 1) % n], {q.x, y, q.z});
        const float d = SqrMagnitude(c - q);
        if (d < bestD) bestD = d, best = c;
    }
    return best;
}

struct Mesh {
    std::vector<NavMeshPolygonInfo> polys;
    std::vector<NavMeshLinkInfo> links;
    explicit Mesh(const NavMesh& m) {
        for (int i = 0; i < m.GetPolygonCount(); ++i) polys.push_back(m.GetPolygon(i));
        for (int i = 0; i < m.GetLinkCount(); ++i) links.push_back(m.GetLink(i));
    }
    int PolygonAt(const Vector3f& q) const {
        for (size_t i = 0; i < polys.size(); ++i)
            if (Contains(polys[i], q)) return static_cast<int>(i);
        return -1;
    }
};

struct Corner {
    Vector3f p;
    bool offMesh;
};

// One step of the independent search: from a polygon to a neighbour through a portal, or
// along a link.
struct Step {
    int to;
    int link;  // -1 for a portal
    Vector3f left, right;
};

std::vector<Step> Steps(const Mesh& m, int from) {
    std::vector<Step> out;
    const NavMeshPolygonInfo& p = m.polys[from];
    const Vector3f c = Centroid(p);
    const size_t n = p.vertices.size();
    for (size_t k = 0; k < n; ++k) {
        if (p.neighbours[k] < 0) continue;
        Vector3f a = p.vertices[k], b = p.vertices[(k + 1) % n];
        const Vector3f mid = (a + b) * 0.5f;
        if (Cross2(c, mid, a) < 0) std::swap(a, b);  // a on the left, going out through the edge
        out.push_back({p.neighbours[k], -1, a, b});
    }
    for (size_t l = 0; l < m.links.size(); ++l) {
        const NavMeshLinkInfo& k = m.links[l];
        if (k.startPolygon == from && k.endPolygon >= 0) out.push_back({k.endPolygon, int(l), k.start, k.end});
        if (k.bidirectional && k.endPolygon == from && k.startPolygon >= 0)
            out.push_back({k.startPolygon, int(l), k.end, k.start});
    }
    return out;
}

// Plain A* over polygons: a polygon is reached at the middle of the portal it is entered
// by (the start at the source, across a link at its far end); the goal adds the last leg.
std::vector<Step> AStar(const Mesh& m, int start, const Vector3f& startPos, int goal, const Vector3f& goalPos) {
    const size_t n = m.polys.size();
    std::vector<float> g(n, 1e30f);
    std::vector<int> prev(n, -1);
    std::vector<Step> via(n);
    std::vector<Vector3f> at(n);
    using Item = std::pair<float, int>;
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
    if (prev[goal] < 0 && goal != start) return path;
    for (int p = goal; p != start; p = prev[p]) path.push_back(via[p]);
    std::reverse(path.begin(), path.end());
    return path;
}

// The funnel pass over one run of portals from `from` to `to`.
void Funnel(const Vector3f& from, const Vector3f& to, std::vector<std::pair<Vector3f, Vector3f>> portals,
            std::vector<Corner>& out) {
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
        if (Cross2(apex, right, R) >= 0) {  // the right side closes in
            if (same(apex, right) || Cross2(apex, left, R) < 0) {
                right = R;
                rightI = i;
            } else {
                turn(left);
                apex = left;
                apexI = leftI;
                left = right = apex;
                leftI = rightI = apexI;
                i = apexI;
                continue;
            }
        }
        if (Cross2(apex, left, L) <= 0) {  // the left side closes in
            if (same(apex, left) || Cross2(apex, right, L) > 0) {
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

// Corners of the independent search: start, the funnel's turns, each link's two ends, end.
bool IndependentCorners(const Mesh& m, const Vector3f& from, const Vector3f& to, std::vector<Corner>* out) {
    const int a = m.PolygonAt(from), b = m.PolygonAt(to);
    if (a < 0 || b < 0) return false;
    const std::vector<Step> path = AStar(m, a, from, b, to);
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
        if (!out->empty() && SqrMagnitude(out->back().p - s.left) < 1e-10f) out->pop_back();
        append(s.left, true);
        append(s.right, false);
        runStart = s.right;
        portals.clear();
    }
    Funnel(runStart, to, portals, *out);
    append(to, false);
    return true;
}

std::vector<Corner> Corners(const NavMesh& mesh, const NavMeshPath& path) {
    std::vector<Vector3f> c(path.GetPolygonCount() + 2);
    std::vector<uint8_t> f(c.size());
    const int n = mesh.CalculatePathCorners(c.data(), f.data(), static_cast<int>(c.size()), path);
    std::vector<Corner> out;
    for (int i = 0; i < n; ++i) out.push_back({c[i], f[i] == kNavMeshCornerOffMeshLink});
    return out;
}

void ExpectSameCorners(const std::vector<Corner>& got, const std::vector<Corner>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].p.x, want[i].p.x, 1e-3f) << what << " corner " << i;
        EXPECT_NEAR(got[i].p.z, want[i].p.z, 1e-3f) << what << " corner " << i;
        EXPECT_NEAR(got[i].p.y, want[i].p.y, 0.11f) << what << " corner " << i;
        EXPECT_EQ(got[i].offMesh, want[i].offMesh) << what << " corner " << i;
    }
}

}  // namespace

TEST(NavMesh, PolygonsLinkTheirNeighboursBothWays) {
    auto mesh = UFloor();
    ASSERT_NE(mesh, nullptr);
    const Mesh m(*mesh);
    ASSERT_GT(m.polys.size(), 2u);
    for (size_t i = 0; i < m.polys.size(); ++i) {
        const NavMeshPolygonInfo& p = m.polys[i];
        ASSERT_GE(p.vertices.size(), 3u);
        ASSERT_LE(p.vertices.size(), 6u);
        for (const Vector3f& v : p.vertices) {
            // Shrunk by the agent's radius, to the cell.
            EXPECT_GE(v.x, kRadius - 0.11f);
            EXPECT_LE(v.x, 10 - kRadius + 0.11f);
            EXPECT_NEAR(v.y, 0.0f, 0.11f);
            // Nothing over the gap on the left between the strips.
            EXPECT_FALSE(v.x < 6.5f && v.z > 4.5f && v.z < 5.5f);
        }
        for (size_t k = 0; k < p.vertices.size(); ++k) {
            const int j = p.neighbours[k];
            if (j < 0) continue;
            // The neighbour has the same edge, the other way round, and names this polygon.
            const NavMeshPolygonInfo& q = m.polys[j];
            bool back = false;
            for (size_t e = 0; e < q.vertices.size(); ++e)
                back |= q.neighbours[e] == int(i) && q.vertices[e] == p.vertices[(k + 1) % p.vertices.size()] &&
                        q.vertices[(e + 1) % q.vertices.size()] == p.vertices[k];
            EXPECT_TRUE(back) << i << " -> " << j;
        }
    }
}

TEST(NavMesh, SamplePositionFindsTheNearestPointWithinTheDistance) {
    auto mesh = UFloor();
    ASSERT_NE(mesh, nullptr);
    const Mesh m(*mesh);
    struct Case {
        Vector3f at;
        float maxDistance;
        bool found;
    } cases[] = {
        {{5, 3, 1}, 100, true},     // above the floor
        {{5, -2, 8}, 100, true},    // below it
        {{2, 0, 5}, 100, true},     // over the gap: the nearer strip's edge
        {{50, 0, 50}, 100, true},   // far off, within the default distance
        {{50, 0, 50}, 10, false},   // too far
        {{5, 3, 1}, 2.8f, false},   // short (the surface lies a cell above the floor at most)
        {{5, 0, 2}, 0, false},      // no distance at all
        {{NAN, 0, 0}, 100, false},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        EXPECT_EQ(mesh->SamplePosition(c.at, &hit, c.maxDistance), c.found) << c.at.x << "," << c.at.y << "," << c.at.z;
        EXPECT_EQ(hit.hit, c.found);
        if (!c.found) continue;
        Vector3f want;
        float wantD = 1e30f;
        for (const NavMeshPolygonInfo& p : m.polys) {
            const Vector3f q = ClosestOnPolygon(p, c.at);
            if (Magnitude(q - c.at) < wantD) wantD = Magnitude(q - c.at), want = q;
        }
        EXPECT_NEAR(hit.position.x, want.x, 1e-3f);
        EXPECT_NEAR(hit.position.z, want.z, 1e-3f);
        EXPECT_NEAR(hit.position.y, 0.0f, 0.11f);
        EXPECT_NEAR(hit.distance, wantD, 0.11f);
        EXPECT_EQ(hit.mask, 1 << kNavMeshWalkableArea);
    }
}

// A square of floor with a square hole in the middle: paths go round it either way.
std::unique_ptr<NavMesh> Ring() {
    NavMeshBuildSource src;
    src.AddQuad(0, 0, 10, 3, 0);
    src.AddQuad(0, 7, 10, 10, 0);
    src.AddQuad(0, 3, 3, 7, 0);
    src.AddQuad(7, 3, 10, 7, 0);
    return NavMeshBuilder::Build(src, Settings());
}

class PathsMatchAnIndependentSearch : public ::testing::TestWithParam<int> {};

TEST_P(PathsMatchAnIndependentSearch, OnTheFixture) {
    auto mesh = GetParam() == 0 ? UFloor() : Ring();
    ASSERT_NE(mesh, nullptr);
    const Mesh m(*mesh);
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> u(0.5f, 9.5f);
    NavMeshPath path;
    int checked = 0, turning = 0;
    while (checked < 80) {
        const Vector3f from(u(rng), 0, u(rng)), to(u(rng), 0, u(rng));
        NavMeshHit a, b;
        if (!mesh->SamplePosition(from, &a, 0.2f) || !mesh->SamplePosition(to, &b, 0.2f)) continue;
        const int polygons = mesh->CalculatePolygonPath(a.position, b.position, NavMeshQueryFilter(), &path);
        ASSERT_GT(polygons, 0);
        EXPECT_EQ(path.GetStatus(), kPathComplete);
        std::vector<Corner> want;
        ASSERT_TRUE(IndependentCorners(m, a.position, b.position, &want));
        const std::vector<Corner> got = Corners(*mesh, path);
        ExpectSameCorners(got, want, GetParam() == 0 ? "U floor" : "ring");
        // Every leg between corners runs over the mesh.
        for (size_t i = 1; i < got.size(); ++i)
            for (float t = 0.1f; t < 1.0f; t += 0.2f) {
                const Vector3f p = got[i - 1].p + (got[i].p - got[i - 1].p) * t;
                NavMeshHit on;
                ASSERT_TRUE(mesh->SamplePosition(p, &on, 0.2f));
                EXPECT_LT(std::hypot(on.position.x - p.x, on.position.z - p.z), 1e-3f);
            }
        turning += got.size() > 2;
        ++checked;
    }
    // Many paths turn round the gap or the hole.
    EXPECT_GT(turning, 10);
}

INSTANTIATE_TEST_SUITE_P(NavMesh, PathsMatchAnIndependentSearch, ::testing::Values(0, 1));

TEST(NavMesh, TheCornerEnteringALinkIsFlagged) {
    auto mesh = TwoPlatforms(true, true);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetLinkCount(), 1);
    const NavMeshLinkInfo link = mesh->GetLink(0);
    EXPECT_GE(link.startPolygon, 0);
    EXPECT_GE(link.endPolygon, 0);
    EXPECT_TRUE(link.bidirectional);
    EXPECT_EQ(link.userId, 77u);
    EXPECT_EQ(link.area, 2);

    const Mesh m(*mesh);
    NavMeshPath path;
    struct Leg {
        Vector3f from, to;
    } legs[] = {{{1, 0, 2}, {9, 0, 2}}, {{9, 0, 3}, {1, 0, 1}}, {{1, 0, 0.5f}, {8, 0, 3.5f}}};
    for (const Leg& leg : legs) {
        ASSERT_GT(mesh->CalculatePolygonPath(leg.from, leg.to, NavMeshQueryFilter(), &path), 0);
        EXPECT_EQ(path.GetStatus(), kPathComplete);
        const std::vector<Corner> got = Corners(*mesh, path);
        std::vector<Corner> want;
        ASSERT_TRUE(IndependentCorners(m, path.GetSourcePosition(), path.GetTargetPosition(), &want));
        ExpectSameCorners(got, want, "link");
        // Exactly one corner enters the link, and the one after it is the far end.
        int flagged = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            if (!got[i].offMesh) continue;
            ++flagged;
            ASSERT_LT(i + 1, got.size());
            EXPECT_GT(std::fabs(got[i + 1].p.x - got[i].p.x), 2.9f);
        }
        EXPECT_EQ(flagged, 1);
    }
    // The plain case, corner by corner.
    mesh->CalculatePolygonPath({1, 0, 2}, {9, 0, 2}, NavMeshQueryFilter(), &path);
    const std::vector<Corner> got = Corners(*mesh, path);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_NEAR(got[1].p.x, 3.5f, 1e-4f);
    EXPECT_NEAR(got[2].p.x, 6.5f, 1e-4f);
    EXPECT_FALSE(got[0].offMesh);
    EXPECT_TRUE(got[1].offMesh);
    EXPECT_FALSE(got[2].offMesh);
    EXPECT_FALSE(got[3].offMesh);
}

TEST(NavMesh, UnreachableTargetsGivePartialOrNoPaths) {
    NavMeshPath path;
    {
        // A one-way link: back across it there is no way, so the path stops at the near edge.
        auto mesh = TwoPlatforms(true, false);
        ASSERT_NE(mesh, nullptr);
        EXPECT_GT(mesh->CalculatePolygonPath({9, 0, 2}, {1, 0, 2}, NavMeshQueryFilter(), &path), 0);
        EXPECT_EQ(path.GetStatus(), kPathPartial);
        EXPECT_NEAR(path.GetTargetPosition().x, 6 + kRadius, 0.11f);
        const std::vector<Corner> c = Corners(*mesh, path);
        ASSERT_FALSE(c.empty());
        EXPECT_GT(c.back().p.x, 6.0f);
        EXPECT_GT(mesh->CalculatePolygonPath({1, 0, 2}, {9, 0, 2}, NavMeshQueryFilter(), &path), 0);
        EXPECT_EQ(path.GetStatus(), kPathComplete);
    }
    auto mesh = TwoPlatforms(false, false);
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(mesh->CalculatePolygonPath({1, 0, 2}, {9, 0, 2}, NavMeshQueryFilter(), &path), 0);
    EXPECT_EQ(path.GetStatus(), kPathPartial);
    // Ends far from the mesh, or a filter that lets nothing through: no path at all.
    EXPECT_EQ(mesh->CalculatePolygonPath({1, 0, 2}, {30, 0, 30}, NavMeshQueryFilter(), &path), 0);
    EXPECT_EQ(path.GetPolygonCount(), 0);
    EXPECT_EQ(path.GetStatus(), kPathInvalid);
    EXPECT_EQ(Corners(*mesh, path).size(), 0u);
    EXPECT_EQ(mesh->CalculatePolygonPath({1, 0, 2}, {2, 0, 2}, NavMeshQueryFilter(0), &path), 0);
}

TEST(NavMesh, AreasAreFilteredByMaskAndWeighedByCost) {
    // Two halves joined by a bridge of area 3, and a longer way round of area 0.
    NavMeshBuildSource src;
    src.AddQuad(0, 0, 4, 10, 0);
    src.AddQuad(6, 0, 10, 10, 0);
    src.AddQuad(4, 4, 6, 6, 0, 3);
    src.AddQuad(4, 9, 6, 10, 0);
    auto mesh = NavMeshBuilder::Build(src, Settings());
    ASSERT_NE(mesh, nullptr);
    NavMeshPath path;
    auto furthestZ = [&] {
        float z = 0;
        for (const Corner& c : Corners(*mesh, path)) z = std::max(z, c.p.z);
        return z;
    };
    ASSERT_GT(mesh->CalculatePolygonPath({2, 0, 5}, {8, 0, 5}, NavMeshQueryFilter(), &path), 0);
    EXPECT_LT(furthestZ(), 6.0f);  // straight over the bridge
    NavMeshQueryFilter noBridge(~(1 << 3));
    ASSERT_GT(mesh->CalculatePolygonPath({2, 0, 5}, {8, 0, 5}, noBridge, &path), 0);
    EXPECT_EQ(path.GetStatus(), kPathComplete);
    EXPECT_GT(furthestZ(), 9.0f);  // round by the far side
    NavMeshQueryFilter dearBridge;
    dearBridge.areaCosts[3] = 50.0f;
    ASSERT_GT(mesh->CalculatePolygonPath({2, 0, 5}, {8, 0, 5}, dearBridge, &path), 0);
    EXPECT_GT(furthestZ(), 9.0f);

    NavMeshHit hit;
    ASSERT_TRUE(mesh->SamplePosition({5, 0, 5}, &hit, 100, NavMeshQueryFilter(1 << 3)));
    EXPECT_EQ(hit.mask, 1 << 3);
    ASSERT_TRUE(mesh->SamplePosition({5, 0, 5}, &hit, 100, noBridge));
    EXPECT_EQ(hit.mask, 1 << 0);
    EXPECT_GT(hit.distance, 0.9f);
}

TEST(NavMesh, RaysStopAtTheEdgeOfTheMesh) {
    auto mesh = UFloor();
    ASSERT_NE(mesh, nullptr);
    const Mesh m(*mesh);
    float edge = 0;
    for (const NavMeshPolygonInfo& p : m.polys)
        for (const Vector3f& v : p.vertices) edge = std::max(edge, v.x);
    NavMeshHit hit;
    EXPECT_TRUE(mesh->Raycast({5, 0, 2}, {20, 0, 2}, &hit));
    EXPECT_NEAR(hit.position.x, edge, 1e-3f);
    EXPECT_NEAR(hit.position.z, 2.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);  // the edge faces back into the mesh
    EXPECT_NEAR(hit.distance, edge - 5.0f, 1e-3f);
    // Across the gap: stopped at the near side.
    EXPECT_TRUE(mesh->Raycast({2, 0, 2}, {2, 0, 8}, &hit));
    EXPECT_LT(hit.position.z, 4.0f);
    // Within the mesh: not stopped, and the hit holds the target.
    EXPECT_FALSE(mesh->Raycast({1, 0, 1}, {9, 0, 3}, &hit));
    EXPECT_NEAR(hit.position.x, 9.0f, 1e-3f);
    EXPECT_NEAR(hit.position.z, 3.0f, 1e-3f);
    // A source far from the mesh is stopped where it stands.
    EXPECT_TRUE(mesh->Raycast({40, 0, 40}, {41, 0, 40}, &hit));
    EXPECT_EQ(hit.distance, 0.0f);
}

TEST(NavMesh, BadBuildInputGivesNoMesh) {
    struct Case {
        const char* what;
        NavMeshBuildSource src;
    };
    std::vector<Case> cases;
    Case c{"index out of range", {}};
    c.src.AddQuad(0, 0, 4, 4, 0);
    c.src.indices[4] = 99;
    cases.push_back(c);
    Case area{"area out of range", {}};
    area.src.AddQuad(0, 0, 4, 4, 0, 40);
    cases.push_back(area);
    Case wall{"nothing walkable", {}};
    wall.src.vertices = {{0, 0, 0}, {0, 5, 0}, {0, 5, 5}};
    wall.src.indices = {0, 1, 2};
    cases.push_back(wall);
    Case notWalkable{"only area 1", {}};
    notWalkable.src.AddQuad(0, 0, 4, 4, 0, kNavMeshNotWalkableArea);
    cases.push_back(notWalkable);
    Case many{"seventeen areas", {}};
    for (int i = 0; i < 17; ++i) many.src.AddQuad(i * 2.0f, 0, i * 2.0f + 2, 4, 0, i == 1 ? 31 : i);
    cases.push_back(many);
    Case empty{"no triangles", {}};
    cases.push_back(empty);
    for (const Case& k : cases) EXPECT_EQ(NavMeshBuilder::Build(k.src, Settings()), nullptr) << k.what;
    NavMeshBuildSettings bad = Settings();
    bad.cellSize = 0;
    NavMeshBuildSource ok;
    ok.AddQuad(0, 0, 4, 4, 0);
    EXPECT_EQ(NavMeshBuilder::Build(ok, bad), nullptr);
    EXPECT_NE(NavMeshBuilder::Build(ok, Settings()), nullptr);
}

class Agents : public ::testing::Test {
protected:
    void TearDown() override { GetNavMeshSettings().SetNavMesh(nullptr); }
};

TEST_F(Agents, WalkTheirPathOnTheClock) {
    GetNavMeshSettings().SetNavMesh(UFloor());
    NavMeshAgent agent;
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.SetDestination({2, 0, 8}));
    EXPECT_FALSE(agent.Warp({40, 0, 40}));
    EXPECT_FALSE(agent.IsOnNavMesh());
    ASSERT_TRUE(agent.Warp({2, 0.5f, 2}));
    EXPECT_NEAR(agent.GetPosition().y, 0.0f, 0.11f);
    EXPECT_FALSE(agent.Warp({40, 0, 40}));
    EXPECT_NEAR(agent.GetPosition().x, 2.0f, 1e-4f);  // a failed warp leaves it where it was

    ASSERT_TRUE(agent.SetDestination({2, 0, 8}));
    ASSERT_TRUE(agent.HasPath());
    const std::vector<Vector3f> corners = agent.GetCorners();
    ASSERT_GE(corners.size(), 3u);  // round the end of the gap
    float length = 0;
    for (size_t i = 1; i < corners.size(); ++i) length += Magnitude(corners[i] - corners[i - 1]);
    EXPECT_NEAR(agent.GetRemainingDistance(), length, 1e-3f);

    agent.SetSpeed(2.0f);
    const float dt = 1.0f / 30;
    int frames = 0;
    while (agent.HasPath() && frames < 1000) {
        const Vector3f before = agent.GetPosition();
        agent.Update(dt);
        ++frames;
        EXPECT_LE(Magnitude(agent.GetPosition() - before), 2.0f * dt + 0.11f);
        if (frames == 30) {
            agent.Stop();
            const Vector3f held = agent.GetPosition();
            for (int i = 0; i < 10; ++i) agent.Update(dt);
            EXPECT_EQ(agent.GetPosition(), held);
            EXPECT_EQ(agent.GetVelocity(), Vector3f());
            agent.Resume();
        }
    }
    EXPECT_FALSE(agent.HasPath());
    EXPECT_NEAR(static_cast<float>(frames), length / 2.0f / dt, 1.5f);
    EXPECT_NEAR(agent.GetPosition().x, 2.0f, 1e-3f);
    EXPECT_NEAR(agent.GetPosition().z, 8.0f, 1e-3f);
    EXPECT_EQ(agent.GetRemainingDistance(), 0.0f);

    // The stopping distance ends the walk short of the target.
    agent.SetStoppingDistance(1.0f);
    ASSERT_TRUE(agent.SetDestination({6, 0, 8}));
    for (int i = 0; i < 200 && agent.HasPath(); ++i) agent.Update(dt);
    EXPECT_NEAR(agent.GetPosition().x, 5.0f, 1e-3f);
}

TEST_F(Agents, CrossLinksMoveAlongTheSurfaceAndLoseAReplacedMesh) {
    GetNavMeshSettings().SetNavMesh(TwoPlatforms(true, true));
    NavMeshAgent agent;
    ASSERT_TRUE(agent.Warp({1, 0, 2}));
    ASSERT_TRUE(agent.SetDestination({9, 0, 2}));
    bool sawLink = false;
    for (int i = 0; i < 300 && agent.HasPath(); ++i) {
        agent.Update(0.05f);
        if (agent.IsOnOffMeshLink()) {
            sawLink = true;
            EXPECT_GT(agent.GetPosition().x, 3.5f - 1e-4f);
            EXPECT_LT(agent.GetPosition().x, 6.5f + 1e-4f);
        }
    }
    EXPECT_TRUE(sawLink);
    EXPECT_NEAR(agent.GetPosition().x, 9.0f, 1e-3f);

    // Sliding stops at the edge of the platform.
    agent.Move({5, 0, 0});
    EXPECT_NEAR(agent.GetPosition().x, 10 - kRadius, 0.11f);
    NavMeshHit hit;
    EXPECT_TRUE(agent.Raycast({20, 0, 2}, &hit));
    EXPECT_NEAR(hit.distance, 0.0f, 0.11f);
    NavMeshPath path;
    EXPECT_GT(agent.CalculatePolygonPath({1, 0, 2}, &path), 0);

    // A new scene mesh: the agent stands on none until it is warped.
    GetNavMeshSettings().SetNavMesh(UFloor());
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.SetDestination({2, 0, 2}));
    EXPECT_EQ(agent.CalculatePolygonPath({2, 0, 2}, &path), 0);
    EXPECT_TRUE(agent.Warp({8, 0, 2}));
    EXPECT_TRUE(agent.SetDestination({2, 0, 8}));
}

TEST(NavMeshObstacle, SizesAreNotNegative) {
    NavMeshObstacle o;
    EXPECT_EQ(o.GetRadius(), 0.5f);
    EXPECT_EQ(o.GetHeight(), 2.0f);
    o.SetRadius(-1);
    o.SetHeight(NAN);
    EXPECT_EQ(o.GetRadius(), 0.0f);
    EXPECT_EQ(o.GetHeight(), 0.0f);
    o.SetHeight(3);
    EXPECT_EQ(o.GetHeight(), 3.0f);
}
