// Navigation meshes built from simple floors: sampling, rays, polygon paths and their
// corners, checked against an independent search over the mesh's polygons (A* from polygon
// to polygon, then a funnel pass through the portals: support/NavMeshOracle), and agents
// walking the paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/runtime/navigation/NavMeshAgent.h"
#include "platform/runtime/navigation/NavMeshBuilder.h"
#include "platform/runtime/navigation/NavMeshObstacle.h"
#include "platform/runtime/navigation/NavMeshSettings.h"
#include "support/NavMeshOracle.h"

using namespace rt;
using namespace zvtest;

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

}  // namespace

TEST(NavMesh, PolygonsLinkTheirNeighboursBothWays) {
    auto mesh = UFloor();
    ASSERT_NE(mesh, nullptr);
    const NavMeshOracle m(*mesh);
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
    const NavMeshOracle m(*mesh);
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
            const Vector3f q = NavClosestOnPolygon(p, c.at);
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
    const NavMeshOracle m(*mesh);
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
        std::vector<NavCorner> want;
        ASSERT_TRUE(m.Corners(a.position, b.position, &want));
        const std::vector<NavCorner> got = NavMeshCorners(*mesh, path);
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

    const NavMeshOracle m(*mesh);
    NavMeshPath path;
    struct Leg {
        Vector3f from, to;
    } legs[] = {{{1, 0, 2}, {9, 0, 2}}, {{9, 0, 3}, {1, 0, 1}}, {{1, 0, 0.5f}, {8, 0, 3.5f}}};
    for (const Leg& leg : legs) {
        ASSERT_GT(mesh->CalculatePolygonPath(leg.from, leg.to, NavMeshQueryFilter(), &path), 0);
        EXPECT_EQ(path.GetStatus(), kPathComplete);
        const std::vector<NavCorner> got = NavMeshCorners(*mesh, path);
        std::vector<NavCorner> want;
        ASSERT_TRUE(m.Corners(path.GetSourcePosition(), path.GetTargetPosition(), &want));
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
    const std::vector<NavCorner> got = NavMeshCorners(*mesh, path);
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
        const std::vector<NavCorner> c = NavMeshCorners(*mesh, path);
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
    EXPECT_EQ(NavMeshCorners(*mesh, path).size(), 0u);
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
        for (const NavCorner& c : NavMeshCorners(*mesh, path)) z = std::max(z, c.p.z);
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
    const NavMeshOracle m(*mesh);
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
