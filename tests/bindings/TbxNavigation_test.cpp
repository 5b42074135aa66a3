// ZVNEngine.NavMesh, NavMeshAgent, OffMeshLink and NavMeshObstacle from scripts, on scene
// navigation meshes built here: two platforms joined by an off-mesh link component, and a
// long serpentine whose paths take the heap road. Paths are checked against the independent
// search of support/NavMeshOracle (A* over the polygons, then a funnel pass).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bindings/tbx/LuaZvnNavigation.h"
#include "platform/runtime/navigation/NavMeshAgent.h"
#include "platform/runtime/navigation/NavMeshBuilder.h"
#include "platform/runtime/navigation/NavMeshSettings.h"
#include "platform/runtime/navigation/OffMeshLink.h"
#include "platform/runtime/scene/GameObject.h"
#include "script/classes/RegistrySlots.h"
#include "support/NavMeshOracle.h"
#include "support/TbxStateFixture.h"

using rt::Vector3f;
using zvtest::NavCorner;
using zvtest::NavMeshOracle;

namespace {

// The radius pulls the walkable area back from each edge: a platform ending at x = 4 is walkable
// to about 3.7. The later tolerances of 0.11 allow for one cell of 0.1, sideways or in height, so
// changing these numbers shifts the values the scripts expect.
rt::NavMeshBuildSettings Settings() {
    rt::NavMeshBuildSettings s;
    s.agentRadius = 0.3f;
    s.cellSize = 0.1f;
    s.cellHeight = 0.1f;
    return s;
}

// Lanes of a serpentine: 12 wide, walls between them open at alternate ends. A path from the
// first lane to the last crosses some 190 polygons: more corners than the stack buffer holds.
const int kLanes = 30;
const float kLaneWidth = 12, kLanePitch = 3;

// The floor is one quad of 12 x 90, cut by 29 walls one unit thick. Each wall is centred on a
// multiple of the pitch, which leaves lanes about 2 wide between neighbours.
std::unique_ptr<rt::NavMesh> Serpentine() {
    rt::NavMeshBuildSource src;
    src.AddQuad(0, 0, kLaneWidth, kLanes * kLanePitch, 0);
    for (int k = 1; k < kLanes; ++k) {
        const float z = k * kLanePitch;
        // Odd walls run from x = 0 to 9.5 and leave the high end open, even ones from 2.5 to 12
        // and leave the low end open. A path must therefore cross nearly the whole width in each
        // lane between two walls. The opening of 2.5 is still 1.9 wide after the agent radius is
        // taken from both sides.
        if (k % 2)
            src.AddBox({0, 0, z - 0.5f}, {kLaneWidth - 2.5f, 3, z + 0.5f});
        else
            src.AddBox({2.5f, 0, z - 0.5f}, {kLaneWidth, 3, z + 0.5f});
    }
    return rt::NavMeshBuilder::Build(src, Settings());
}

// Each test starts with a Lua state, the two-platform mesh in the runtime's global settings and an
// oracle built from that same mesh. Scripts leave their results in Lua globals, cornersOf reads
// them back, and oracleCorners works out the same path independently. A test that needs another
// mesh must go through install, or the oracle would answer for the old one.
class TbxNavigationTest : public zvtest::TbxStateTest {
protected:
    void SetUp() override {
        TbxStateTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // looked for here before the scene is used.
        if (HasFatalFailure()) return;
        // Two 4 x 4 platforms with a gap of 2 between them, and a link across the gap made
        // by a component of the scene whose ends are two objects' transforms.
        rt::GameObject* from = rt::GameObject::Create("jumpFrom");
        // Both link ends lie inside the walkable area: 3.5 is short of the near platform's edge at
        // about 3.7, and 6.5 is past the far one's at about 6.3.
        from->GetTransform().SetPosition({3.5f, 0, 2});
        rt::GameObject* to = rt::GameObject::Create("jumpTo");
        to->GetTransform().SetPosition({6.5f, 0, 2});
        link = rt::GameObject::Create("link")->AddComponent<rt::OffMeshLink>();
        link->SetStartTransform(&from->GetTransform());
        link->SetEndTransform(&to->GetTransform());
        rt::NavMeshBuildSource src;
        src.AddQuad(0, 0, 4, 4, 0);
        src.AddQuad(6, 0, 10, 4, 0);
        // This gathers the scene's link components into the build source, so it must run after
        // both transforms are set and before Build. The count below shows that the one link was
        // picked up.
        rt::AddSceneOffMeshLinks(src);
        ASSERT_EQ(src.offMeshLinks.size(), 1u);
        install(rt::NavMeshBuilder::Build(src, Settings()));
    }
    // The settings are global and outlive the fixture, so the mesh is taken out here, before the
    // base class tears its state down, and does not reach the next test.
    void TearDown() override {
        rt::GetNavMeshSettings().SetNavMesh(nullptr);
        TbxStateTest::TearDown();
    }

    // Takes ownership of the mesh and replaces the current one together with its oracle. A null
    // mesh fails the test and leaves both as they were.
    void install(std::unique_ptr<rt::NavMesh> mesh) {
        ASSERT_NE(mesh, nullptr);
        // The oracle has to be built first: after the std::move below, the pointer no longer holds
        // the mesh.
        oracle.reset(new NavMeshOracle(*mesh));
        rt::GetNavMeshSettings().SetNavMesh(std::move(mesh));
    }
    // Needs an installed mesh, since the pointer is dereferenced unchecked. It must not be called
    // after a test has set the mesh to null.
    const rt::NavMesh& mesh() const { return *rt::GetNavMeshSettings().GetNavMesh(); }

    // The corners and off-mesh flags a script left in two global tables.
    std::vector<NavCorner> cornersOf(const char* corners, const char* offMesh) {
        std::vector<NavCorner> out;
        lua_getglobal(L, corners);
        lua_getglobal(L, offMesh);
        // With both tables pushed, the corners are at -2 and the flags at -1. The loop relies on
        // that layout at the start of each round, so each round must pop all that it pushes.
        EXPECT_EQ(lua_objlen(L, -2), lua_objlen(L, -1));
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, -2)); ++i) {
            lua_rawgeti(L, -2, i);
            NavCorner c;
            // Each field read pushes a value and moves the vector one place down, hence -1, -2 and
            // -3 for the same table. Afterwards x, y and z lie at -3, -2 and -1.
            lua_getfield(L, -1, "x");
            lua_getfield(L, -2, "y");
            lua_getfield(L, -3, "z");
            c.p = Vector3f(lua_tonumber(L, -3), lua_tonumber(L, -2), lua_tonumber(L, -1));
            // Three numbers and the vector itself go, which brings the flags table back to -1 for
            // the next read.
            lua_pop(L, 4);
            lua_rawgeti(L, -1, i);
            // lua_toboolean turns a missing entry into false, so the type is checked to tell a
            // real false from a hole in the table.
            EXPECT_EQ(lua_type(L, -1), LUA_TBOOLEAN) << "flag " << i;
            c.offMesh = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
            out.push_back(c);
        }
        lua_pop(L, 2);
        return out;
    }

    // What the oracle gives between where the mesh's own path starts and ends.
    std::vector<NavCorner> oracleCorners(const Vector3f& from, const Vector3f& to) {
        // The requested points may lie off the mesh surface. Taking the source and target from the
        // mesh's own path gives the oracle the same end points, so that a difference in corners
        // comes from the search and not from the snapping.
        rt::NavMeshPath path;
        EXPECT_GT(mesh().CalculatePolygonPath(from, to, rt::NavMeshQueryFilter(), &path), 0);
        std::vector<NavCorner> want;
        EXPECT_TRUE(oracle->Corners(path.GetSourcePosition(), path.GetTargetPosition(), &want));
        return want;
    }

    // Writes the vector as Lua source to paste into a chunk. Six decimals can move a coordinate by
    // up to 0.0000005 from the C++ value, so comparisons with such points need a tolerance.
    static std::string vec(const Vector3f& v) {
        char text[128];
        std::snprintf(text, sizeof(text), "Vector3.New(%.6f, %.6f, %.6f)", v.x, v.y, v.z);
        return text;
    }

    rt::OffMeshLink* link = nullptr;
    std::unique_ptr<NavMeshOracle> oracle;
};

TEST_F(TbxNavigationTest, SamplePositionSearchesEveryAreaWithinAHundredByDefault) {
    // The nearest point of the mesh to a point 56 units beyond the platforms' far edge.
    const Vector3f far(2, 0, 60);
    Vector3f want;
    float wantD = 1e30f;
    // The expected point is found by brute force: the closest point on each polygon, keeping the
    // nearest of them. With the edge at about z = 3.7, the distance from z = 60 comes to about
    // 56.3.
    for (const rt::NavMeshPolygonInfo& p : oracle->polys) {
        const Vector3f q = zvtest::NavClosestOnPolygon(p, far);
        if (Magnitude(q - far) < wantD) wantD = Magnitude(q - far), want = q;
    }
    // These bounds keep the case meaningful: the point must be far off, yet still within the
    // default distance of 100.
    ASSERT_GT(wantD, 50.0f);
    ASSERT_LT(wantD, 100.0f);
    // Only x and z are compared with the brute-force point; the height is held to within 0.11 of
    // the ground. A miss gives false and a zero vector rather than nothing. The doubled
    // parentheses in one assert cut the call down to its first result.
    EXPECT_EQ(run("want = " + vec(want) + R"(
        local n = count(NavMesh.SamplePosition(Vector3.New(2, 0, 60)))
        assert(n == 2, n)
        local found, at = NavMesh.SamplePosition(Vector3.New(2, 0, 60))
        assert(found and vnear(at, want.x, at.y, want.z, 1e-3) and near(at.y, 0, 0.11), tostring(at))
        found, at = NavMesh.SamplePosition(Vector3.New(2, 0, 120))       -- 116 away: beyond 100
        assert(found == false and vnear(at, 0, 0, 0))
        assert((NavMesh.SamplePosition(Vector3.New(2, 0, 120), -1, 200)))  -- a distance of its own
        assert(not NavMesh.SamplePosition(Vector3.New(2, 0, 2), 0))        -- no area at all
        assert(NavMesh.SamplePosition(Vector3.New(2, 0, 2), 1))            -- area 0, the ground
    )"),
              "");
}

TEST_F(TbxNavigationTest, CalculatePathGivesFourResultsWithTheOffMeshFlagWhereTheLinkStarts) {
    // The results are left as globals on purpose, because cornersOf looks them up by name after
    // the chunk has ended. The four corners are the start, the two link ends and the target, and
    // only the flag of the link's first end is true.
    EXPECT_EQ(run(R"(
        assert(count(NavMesh.CalculatePath(Vector3.New(1, 0, 2), Vector3.New(9, 0, 2))) == 4)
        ok, status, corners, off = NavMesh.CalculatePath(Vector3.New(1, 0, 2), Vector3.New(9, 0, 2))
        assert(ok == true and status == 0 and #corners == 4 and #off == 4, #corners)
        assert(off[2] == true and not off[1] and not off[3] and not off[4])
        assert(vnear(corners[2], 3.5, corners[2].y, 2) and vnear(corners[3], 6.5, corners[3].y, 2))
    )"),
              "");
    zvtest::ExpectSameCorners(cornersOf("corners", "off"), oracleCorners({1, 0, 2}, {9, 0, 2}), "across the link");

    // Paths between random points of the two platforms, both ways.
    std::mt19937 rng(7);
    // The range 0.5 to 3.5 keeps the points inside the walkable part of a platform, about 0.3 to
    // 3.7. Adding 6 moves a point to the other platform.
    std::uniform_real_distribution<float> u(0.5f, 3.5f);
    for (int i = 0; i < 20; ++i) {
        // The start is on the far platform for odd i, the target wherever i is not a multiple of
        // 3. So i = 0 stays on the near platform, 1 stays on the far one, 2 crosses from near to
        // far and 3 crosses back.
        const Vector3f a(u(rng) + (i % 2 ? 6 : 0), 0, u(rng)), b(u(rng) + (i % 3 ? 6 : 0), 0, u(rng));
        // A fatal check, since after a failed script the globals would still hold the previous
        // round's path.
        ASSERT_EQ(run("ok, status, corners, off = NavMesh.CalculatePath(" + vec(a) + ", " + vec(b) + ")\n" +
                      "assert(ok and status == 0)"),
                  "");
        zvtest::ExpectSameCorners(cornersOf("corners", "off"), oracleCorners(a, b), "random");
    }
}

TEST_F(TbxNavigationTest, APathWithoutPolygonsGivesFalseItsStatusAndTwoEmptyTables) {
    // The first result tells whether there is a path at all, not whether it reaches the target: a
    // partial path gives true with status 1, and no path gives false with status 2. Mask 1 admits
    // only area 0, which shuts out the link and ends the path on the near platform.
    EXPECT_EQ(run(R"(
        local ok, status, corners, off = NavMesh.CalculatePath(Vector3.New(1, 0, 2), Vector3.New(30, 0, 30))
        assert(ok == false and status == 2 and #corners == 0 and #off == 0)
        assert(count(NavMesh.CalculatePath(Vector3.New(1, 0, 2), Vector3.New(2, 0, 2), 0)) == 4)
        -- Across the gap without the link: partial, up to the near edge.
        ok, status, corners = NavMesh.CalculatePath(Vector3.New(1, 0, 2), Vector3.New(9, 0, 2), 1)
        assert(ok == true and status == 1 and corners[#corners].x < 4, status)
    )"),
              "");
}

TEST_F(TbxNavigationTest, WithoutANavigationMeshTheStaticQueriesGiveNothing) {
    // SetUp has already installed a mesh, so it is removed again. The static functions then return
    // no values at all, while the agent's CalculatePath still returns its four, with status 2 and
    // empty tables.
    rt::GetNavMeshSettings().SetNavMesh(nullptr);
    EXPECT_EQ(run(R"(
        local v = Vector3.New(1, 0, 2)
        assert(count(NavMesh.SamplePosition(v)) == 0)
        assert(count(NavMesh.Raycast(v, Vector3.New(9, 0, 2))) == 0)
        assert(count(NavMesh.CalculatePath(v, Vector3.New(9, 0, 2))) == 0)
        local go = GameObject.New("walker")
        local agent = go:AddComponent("NavMeshAgent")
        assert(agent:Warp(v) == false)
        local ok, status, corners, off = agent:CalculatePath(Vector3.New(9, 0, 2))
        assert(ok == false and status == 2 and #corners == 0 and #off == 0)
    )"),
              "");
}

TEST_F(TbxNavigationTest, RaycastStopsAtTheEdge) {
    // The ray does not follow the off-mesh link, so it stops at the near platform's edge, 4 - 0.3
    // = 3.7. An unhindered ray reports its own end point, and one with an empty area mask reports
    // a hit where it starts.
    EXPECT_EQ(run(R"(
        local hit, at = NavMesh.Raycast(Vector3.New(1, 0, 2), Vector3.New(9, 0, 2))
        assert(hit == true and near(at.x, 3.7, 0.11) and near(at.z, 2))
        hit, at = NavMesh.Raycast(Vector3.New(1, 0, 1), Vector3.New(3, 0, 3))
        assert(hit == false and vnear(at, 3, at.y, 3, 1e-3))
        hit, at = NavMesh.Raycast(Vector3.New(1, 0, 1), Vector3.New(3, 0, 3), 0)  -- no area: stopped at once
        assert(hit == true and vnear(at, 1, 0, 1))
    )"),
              "");
}

TEST_F(TbxNavigationTest, AgentsWarpMoveRaycastAndPlanOnTheSceneMesh) {
    // The steps build on each other. Move leaves the agent at about (3.7, 2), so the ray to (1, 1)
    // measures the square root of 2.7 squared plus 1, about 2.88. The second Warp sets the start
    // that the oracle is given after the script. Changing baseOffset moves the object's height at
    // once, without another Warp.
    EXPECT_EQ(run(R"(
        local go = GameObject.New("walker")
        agent = go:AddComponent("NavMeshAgent")
        assert(tolua.type(agent) == "ZVNEngine.NavMeshAgent" and rawequal(agent.gameObject, go))
        agent.baseOffset = 0.5
        assert(agent:Warp(Vector3.New(40, 0, 40)) == false)         -- off the mesh
        assert(agent:Warp(Vector3.New(2, 0.5, 2)) == true)
        assert(vnear(go.transform.position, 2, 0.5, 2, 0.11), tostring(go.transform.position))
        agent:Move(Vector3.New(5, 0, 0))                             -- slides up to the edge
        assert(near(go.transform.position.x, 3.7, 0.11), go.transform.position.x)
        assert(count(agent:Raycast(Vector3.New(20, 0, 2))) == 4)
        local hit, at, normal, distance = agent:Raycast(Vector3.New(20, 0, 2))
        assert(hit == true and near(distance, 0, 0.11) and near(normal.x, -1, 1e-3))
        hit, at, normal, distance = agent:Raycast(Vector3.New(1, 0, 1))
        assert(hit == false and near(at.x, 1, 1e-3) and near(distance, math.sqrt(2.7^2 + 1), 0.11))
        agent:Warp(Vector3.New(1, 0, 1))
        ok, status, corners, off = agent:CalculatePath(Vector3.New(9, 0, 3))
        assert(ok and status == 0 and off[2] == true)
        agent.obstacleAvoidanceType = 2
        assert(agent.obstacleAvoidanceType == 2)
        agent.obstacleAvoidanceType = 9                              -- the runtime's range is 0-4
        assert(agent.obstacleAvoidanceType == 4)
        agent.baseOffset = 1
        assert(agent.baseOffset == 1 and near(go.transform.position.y, 1, 0.11))
    )"),
              "");
    zvtest::ExpectSameCorners(cornersOf("corners", "off"), oracleCorners({1, 0, 1}, {9, 0, 3}), "agent");
}

TEST_F(TbxNavigationTest, LinksAndObstaclesShowTheirFields) {
    // rawequal asks for the very same Lua object, not just an equal one, each time a transform is
    // fetched. Once the object at the far end is destroyed, the field reads as nil, and a negative
    // radius is stored as 0.
    EXPECT_EQ(run(R"(
        local link = GameObject.Find("link"):GetComponent("OffMeshLink")
        assert(tolua.type(link) == "ZVNEngine.OffMeshLink")
        assert(rawequal(link.startTransform, GameObject.Find("jumpFrom").transform))
        assert(rawequal(link.endTransform, GameObject.Find("jumpTo").transform))
        assert(link.biDirectional == true)
        GameObject.Find("jumpTo"):DestroyImmediate()
        assert(link.endTransform == nil)
        local o = GameObject.New("post"):AddComponent("NavMeshObstacle")
        assert(o.height == 2 and o.radius == 0.5)
        o.height = 3.5 o.radius = 1.25
        assert(o.height == 3.5 and o.radius == 1.25)
        o.radius = -1                                                 -- sizes are not negative
        assert(o.radius == 0)
    )"),
              "");
}

TEST_F(TbxNavigationTest, EachMemberRaisesItsFormForANilReceiver) {
    // The expected texts come in two forms, and which one applies differs from member to member,
    // so each is spelled out in full. Calling CalculatePath with a nil agent is the quiet case,
    // while calling it with no arguments at all does raise.
    struct Case {
        const char* call;
        const char* error;  // nil: no error, and no value
    } cases[] = {
        {"NavMeshAgent.Move(nil, v)", "invalid 'cobj' in function 'NavMeshAgent_USER_INTERNAL_CALL_Move'"},
        {"NavMeshAgent.Warp(nil, v)", "ferror in function 'NavMeshAgent_USER_INTERNAL_CALL_Warp'."},
        {"NavMeshAgent.Raycast(nil, v)", "ferror in function 'NavMeshAgent_USER_INTERNAL_CALL_Raycast'."},
        {"NavMeshAgent['.get'].baseOffset(nil)", "ferror in function 'NavMeshAgent_Get_USER_PropBaseOffset'."},
        {"NavMeshAgent['.set'].baseOffset(nil, 1)", "ferror in function 'NavMeshAgent_Set_USER_PropBaseOffset'."},
        {"NavMeshAgent['.get'].obstacleAvoidanceType(nil)",
         "invalid 'cobj' in function 'NavMeshAgent_Get_USER_PropObstacleAvoidanceType'"},
        {"OffMeshLink['.get'].startTransform(nil)", "invalid 'cobj' in function 'OffMeshLink_Get_USER_PropStartTransform'"},
        {"NavMeshObstacle['.set'].radius(nil, 1)", "invalid 'cobj' in function 'NavMeshObstacle_Set_USER_PropRadius'"},
        {"NavMeshAgent.CalculatePath(nil, v)", nullptr},
        {"NavMeshAgent.CalculatePath()", "ferror in function 'NavMeshAgent_USER_INTERNAL_CALL_CalculatePathInternal'."},
        {"NavMesh.SamplePosition(5)", "ferror in function 'NavMesh_USER_INTERNAL_CALL_SamplePosition'."},
        {"NavMesh.CalculatePath(v, v, 'all')", "ferror in function 'NavMesh_USER_INTERNAL_CALL_CalculatePathInternal'."},
    };
    for (const Case& c : cases) {
        // The call is pasted into a function for errorOf, which gives the message, or nil if
        // nothing was raised. The messages contain single quotes, so the Lua string around them
        // uses double ones. For a quiet case the call is pasted in a second time to count its
        // results, which must be none.
        const std::string chunk = std::string("local v = Vector3.New(1, 0, 1)\nlocal e = errorOf(function() return ") +
                                  c.call + " end)\n" +
                                  (c.error ? std::string("assert(e == \"") + c.error + "\", e)"
                                           : std::string("assert(e == nil, e) assert(count(") + c.call + ") == 0)");
        EXPECT_EQ(run(chunk), "") << c.call;
    }
}

TEST_F(TbxNavigationTest, LargeResultsTakeTheHeapAndFreeItOnEveryPath) {
    install(Serpentine());
    const Vector3f from(1, 0, 1), to(kLaneWidth - 1, 0, kLanes * kLanePitch - 1);
    rt::NavMeshPath path;
    ASSERT_GT(mesh().CalculatePolygonPath(from, to, rt::NavMeshQueryFilter(), &path), 153);  // beyond 2000 bytes
    // The made counter only grows and may already be above zero from earlier calls, so the checks
    // compare against this starting value. The held counter is the number of buffers alive now and
    // must come back to 0.
    const int made = tbx_navigationHeapBuffersMade();

    // Results as on the stack road, the same as the independent search's.
    ASSERT_EQ(run("ok, status, corners, off = NavMesh.CalculatePath(" + vec(from) + ", " + vec(to) + ")\n" +
                  "assert(ok and status == 0 and #corners > 100, #corners)"),
              "");
    EXPECT_EQ(tbx_navigationHeapBuffersMade(), made + 1);
    EXPECT_EQ(tbx_navigationHeapBuffersHeld(), 0);
    zvtest::ExpectSameCorners(cornersOf("corners", "off"), oracleCorners(from, to), "serpentine");
    // The agent stays a global because the failing calls further down use it again.
    ASSERT_EQ(run("agent = GameObject.New('walker'):AddComponent('NavMeshAgent')\n"
                  "assert(agent:Warp(" + vec(from) + "))\n"
                  "ok, status, corners, off = agent:CalculatePath(" + vec(to) + ")\n"
                  "assert(ok and #corners > 100)"),
              "");
    EXPECT_EQ(tbx_navigationHeapBuffersMade(), made + 2);
    EXPECT_EQ(tbx_navigationHeapBuffersHeld(), 0);
    zvtest::ExpectSameCorners(cornersOf("corners", "off"), oracleCorners(from, to), "serpentine agent");

    // A Lua error in the middle of the results: Vector3.New gives up after 40 corners. It
    // also looks whether the heap buffer is still held while the results are pushed.
    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kVector3New);
    lua_setglobal(L, "realNew");
    // A lambda without captures converts to a plain C function, which is what lua_register takes.
    lua_register(L, "heapHeld", [](lua_State* S) {
        lua_pushinteger(S, tbx_navigationHeapBuffersHeld());
        return 1;
    });
    // The script's own count is not reset between the two calls below. The first fails at its 41st
    // vector, and the agent's call then fails at its very first.
    ASSERT_EQ(run("made, heldWhilePushing = 0, 0\n"
                  "failingNew = function(...) made = made + 1 heldWhilePushing = heldWhilePushing + heapHeld() "
                  "if made > 40 then error('no more vectors') end return realNew(...) end"),
              "");
    lua_getglobal(L, "failingNew");
    lua_rawseti(L, LUA_REGISTRYINDEX, tolua_slot::kVector3New);
    // The outcome is kept and checked only after the real function is back in the slot, so the
    // calls that follow work whatever happened here. Scripts can still write Vector3.New for the
    // arguments, because only the slot was replaced.
    const std::string failed = run("local ok, e = pcall(NavMesh.CalculatePath, " + vec(from) + ", " + vec(to) + ")\n" +
                                   "assert(not ok and tostring(e):find('no more vectors'), e)\n"
                                   "ok, e = pcall(agent.CalculatePath, agent, " + vec(to) + ")\n"
                                   "assert(not ok and tostring(e):find('no more vectors'), e)");
    lua_getglobal(L, "realNew");
    lua_rawseti(L, LUA_REGISTRYINDEX, tolua_slot::kVector3New);
    EXPECT_EQ(failed, "");
    // The sum stays 0 only if no buffer was held at any of those calls. That matters because a Lua
    // error does not return to the binding, so a free placed after the pushes would be skipped.
    EXPECT_EQ(eval("heldWhilePushing"), "0");
    // Two buffers came from the successful calls and two from the failed ones, so the failed calls
    // did go through the heap as well.
    EXPECT_EQ(tbx_navigationHeapBuffersMade(), made + 4);
    EXPECT_EQ(tbx_navigationHeapBuffersHeld(), 0);
    // And the road still works afterwards.
    EXPECT_EQ(run("assert(#select(3, NavMesh.CalculatePath(" + vec(from) + ", " + vec(to) + ")) > 100)"), "");
    // Each value pushed from C++ above was popped again by lua_setglobal or lua_rawseti, and the
    // failed calls left nothing behind.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(TbxNavigationTest, SmallResultsStayOnTheStack) {
    const int made = tbx_navigationHeapBuffersMade();
    // select(3, ...) returns the results from the third on, and the length operator takes only the
    // first of those, the corners table.
    EXPECT_EQ(run("assert(#select(3, NavMesh.CalculatePath(Vector3.New(1, 0, 2), Vector3.New(9, 0, 2))) == 4)"), "");
    EXPECT_EQ(tbx_navigationHeapBuffersMade(), made);
}

// The stack buffer holds the corners of a path of 151 polygons (153 corners at most, 2000
// bytes with their flags); one polygon more takes the heap.
TEST_F(TbxNavigationTest, TheStackBufferEndsAt151Polygons) {
    // A path has at most two corners more than polygons. At 12 bytes for three floats and one for
    // the flag, 153 corners need 1989 bytes and 154 need 2002, which is why the limit of 2000
    // falls between 151 and 152 polygons.
    install(Serpentine());
    const Vector3f from(1, 0, 1);
    // Targets along the lanes until the paths of 151 and 152 polygons are found.
    Vector3f at151, at152;
    bool found151 = false, found152 = false;
    for (int lane = 0; lane < kLanes && !(found151 && found152); ++lane) {
        for (float t = 0.5f; t < kLaneWidth - 0.5f; t += 0.1f) {
            // Targets advance in the direction the path runs: towards high x in even lanes and
            // back towards low x in odd ones. At t = 0.5 that is x = 0.5 in lane 0 and x = 11.5 in
            // lane 1, just past the opening.
            const float x = lane % 2 ? kLaneWidth - t : t;
            const Vector3f to(x, 0, lane * kLanePitch + kLanePitch * 0.5f);
            rt::NavMeshPath path;
            const int polygons = mesh().CalculatePolygonPath(from, to, rt::NavMeshQueryFilter(), &path);
            // The first target found for each count is kept. The inner loop finishes its lane even
            // when both are known; only the outer one stops early.
            if (polygons == 151 && !found151) at151 = to, found151 = true;
            if (polygons == 152 && !found152) at152 = to, found152 = true;
        }
    }
    // Fatal, because the two points have no meaningful value unless the search reached both
    // counts.
    ASSERT_TRUE(found151 && found152);
    struct Case {
        const Vector3f* to;
        int heapBuffers;
    };
    for (const Case& c : {Case{&at151, 0}, Case{&at152, 1}}) {
        // Read afresh for each case, so that a buffer made for one path is not counted against the
        // other.
        const int made = tbx_navigationHeapBuffersMade();
        ASSERT_EQ(run("ok, status, corners = NavMesh.CalculatePath(" + vec(from) + ", " + vec(*c.to) + ")\n" +
                      "assert(ok and #corners > 2)"),
                  "");
        EXPECT_EQ(tbx_navigationHeapBuffersMade(), made + c.heapBuffers) << vec(*c.to);
        EXPECT_EQ(tbx_navigationHeapBuffersHeld(), 0);
    }
}

}  // namespace
