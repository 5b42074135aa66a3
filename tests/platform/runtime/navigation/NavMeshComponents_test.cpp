// The navigation components in the scene: agents that join the scene's mesh where their
// objects stand and walk in the player loop's navigation pass carrying their transforms,
// off-mesh link components taken into a mesh built for the scene, and clones.
#include <gtest/gtest.h>

#include "platform/runtime/navigation/NavMeshAgent.h"
#include "platform/runtime/navigation/NavMeshBuilder.h"
#include "platform/runtime/navigation/NavMeshObstacle.h"
#include "platform/runtime/navigation/NavMeshSettings.h"
#include "platform/runtime/navigation/OffMeshLink.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/ObjectUtility.h"

using namespace rt;

namespace {

// The radius is three cells wide. Points that must lie on the mesh are kept further than 0.3 from
// the edges of the quads, as with x = 3.5 on a quad that ends at 4.
NavMeshBuildSettings Settings() {
    NavMeshBuildSettings s;
    s.agentRadius = 0.3f;
    s.cellSize = 0.1f;
    s.cellHeight = 0.1f;
    return s;
}

// The position is set before a caller adds components, so an agent finds its object already in
// place.
GameObject* At(const char* name, const Vector3f& p) {
    GameObject* go = GameObject::Create(name);
    go->GetTransform().SetPosition(p);
    return go;
}

// The link's ends come from the two objects' transforms; the object that carries the link stays
// where it was created.
OffMeshLink* Link(const char* name, GameObject* from, GameObject* to) {
    OffMeshLink* link = static_cast<OffMeshLink*>(GameObject::Create(name)->AddComponent("OffMeshLink"));
    link->SetStartTransform(&from->GetTransform());
    link->SetEndTransform(&to->GetTransform());
    return link;
}

class NavMeshComponents : public ::testing::Test {
protected:
    // The navigation mesh, the scene's objects, the delayed destruction queue and the clock
    // outlive a test, so each is cleared here to keep one test from affecting the next.
    void TearDown() override {
        GetNavMeshSettings().SetNavMesh(nullptr);
        GameObject::DestroyAll();
        ClearDelayedDestruction();
        GetTimeManager().Reset();
    }
};

TEST_F(NavMeshComponents, SceneLinksGoIntoTheMeshInSceneOrder) {
    // Created before the links, so it comes first among the scene's roots; the reparenting below
    // relies on that.
    GameObject* holder = GameObject::Create("holder");
    GameObject* a = At("a", {3.5f, 0, 1});
    GameObject* b = At("b", {6.5f, 0, 1});
    GameObject* c = At("c", {3.5f, 0, 3});
    GameObject* d = At("d", {6.5f, 0, 3});
    // Made before the other link on purpose: creation order would list it first, scene order lists
    // it last.
    OffMeshLink* second = Link("second", c, d);
    OffMeshLink* first = Link("first", a, b);
    first->SetBiDirectional(false);
    // Moved under a root made before the others: the scene's order puts it first.
    first->GetGameObject()->GetTransform().SetParent(&holder->GetTransform(), kWorldPositionStays);
    (void)second;
    // This link and the three after it must be left out: one is disabled, one sits under an
    // inactive parent, one has lost its end object, and one has no end transform.
    Link("off", a, d)->SetEnabled(false);
    GameObject* hidden = GameObject::Create("hidden");
    Link("inactive", a, d)->GetGameObject()->GetTransform().SetParent(&hidden->GetTransform(), kWorldPositionStays);
    hidden->SetActive(false);
    GameObject* gone = At("gone", {6.5f, 0, 2});
    Link("dangling", a, gone);
    GameObject::Destroy(gone);
    Link("half", a, b)->SetEndTransform(nullptr);

    NavMeshBuildSource src;
    // Two floors, x from 0 to 4 and from 6 to 10, with a gap of 2 that the links bridge.
    src.AddQuad(0, 0, 4, 4, 0);
    src.AddQuad(6, 0, 10, 4, 0);
    AddSceneOffMeshLinks(src);
    // Six links exist in the scene and two qualify.
    ASSERT_EQ(src.offMeshLinks.size(), 2u);
    // The user id carries the component's instance id, which ties a link in the mesh back to its
    // component.
    EXPECT_EQ(src.offMeshLinks[0].userId, static_cast<uint32_t>(first->GetInstanceID()));
    EXPECT_FALSE(src.offMeshLinks[0].bidirectional);
    EXPECT_EQ(src.offMeshLinks[0].start, Vector3f(3.5f, 0, 1));
    EXPECT_EQ(src.offMeshLinks[1].end, Vector3f(6.5f, 0, 3));
    EXPECT_TRUE(src.offMeshLinks[1].bidirectional);
    auto mesh = NavMeshBuilder::Build(src, Settings());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetLinkCount(), 2);
    EXPECT_EQ(mesh->GetClassID(), kClassNavMesh);
}

TEST_F(NavMeshComponents, AgentsJoinTheMeshWhereTheyStandAndCarryTheirTransforms) {
    NavMeshBuildSource src;
    src.AddQuad(0, 0, 10, 4, 0);
    GetNavMeshSettings().SetNavMesh(NavMeshBuilder::Build(src, Settings()));
    ASSERT_NE(GetNavMeshSettings().GetNavMesh(), nullptr);

    // The object stands at y = 1 and the base offset below is also 1, which puts the agent's own
    // position on the floor at y = 0.
    GameObject* walker = At("walker", {1, 1, 2});
    NavMeshAgent* agent = static_cast<NavMeshAgent*>(walker->AddComponent("NavMeshAgent"));
    ASSERT_NE(agent, nullptr);
    agent->SetBaseOffset(1.0f);
    agent->SetSpeed(2.0f);
    GameObject* stray = At("stray", {40, 0, 40});  // nowhere near the mesh
    NavMeshAgent* lost = stray->AddComponent<NavMeshAgent>();
    // Adding the component does not place the agent; it joins the mesh in the next player loop
    // step.
    EXPECT_FALSE(agent->IsOnNavMesh());
    PlayerLoopStep(0.1f);
    ASSERT_TRUE(agent->IsOnNavMesh());
    EXPECT_NEAR(agent->GetPosition().x, 1.0f, 1e-4f);
    // The mesh's height is known to one cell of 0.1, so the tolerance is slightly more than that.
    EXPECT_NEAR(agent->GetPosition().y, 0.0f, 0.11f);
    EXPECT_FALSE(lost->IsOnNavMesh());
    // An agent that found no mesh must leave its object's transform alone.
    EXPECT_EQ(stray->GetTransform().GetPosition(), Vector3f(40, 0, 40));

    ASSERT_TRUE(agent->SetDestination({9, 0, 2}));
    for (int i = 0; i < 10; ++i) PlayerLoopStep(0.1f);
    const Vector3f p = walker->GetTransform().GetPosition();
    EXPECT_NEAR(p.x, 3.0f, 1e-3f);  // two units a second for one second
    EXPECT_NEAR(p.y, agent->GetPosition().y + 1.0f, 1e-5f);
    // Not stepped on an inactive object, nor switched off.
    walker->SetActive(false);
    // A step of 0.5 would carry the agent one unit, to x = 4, if it were still moving; the same
    // holds for the disabled case below.
    PlayerLoopStep(0.5f);
    walker->SetActive(true);
    agent->SetEnabled(false);
    PlayerLoopStep(0.5f);
    agent->SetEnabled(true);
    EXPECT_NEAR(walker->GetTransform().GetPosition().x, 3.0f, 1e-3f);
    // The 6 units left take about 30 steps at 0.2 each; the limit of 40 ends the loop even if the
    // path is never finished.
    for (int i = 0; i < 40 && agent->HasPath(); ++i) PlayerLoopStep(0.1f);
    EXPECT_NEAR(walker->GetTransform().GetPosition().x, 9.0f, 1e-3f);
    // The offset moves the object with it.
    agent->SetBaseOffset(0.25f);
    // No loop step comes between, so setting the offset must move the object at once.
    EXPECT_NEAR(walker->GetTransform().GetPosition().y, agent->GetPosition().y + 0.25f, 1e-5f);
}

TEST_F(NavMeshComponents, ClonesTakeSettingsNotPlaces) {
    NavMeshBuildSource src;
    src.AddQuad(0, 0, 10, 4, 0);
    GetNavMeshSettings().SetNavMesh(NavMeshBuilder::Build(src, Settings()));
    GameObject* walker = At("walker", {1, 0, 2});
    NavMeshAgent* agent = walker->AddComponent<NavMeshAgent>();
    agent->SetSpeed(7);
    agent->SetBaseOffset(0.5f);
    agent->SetObstacleAvoidanceType(1);
    agent->SetAreaMask(5);
    NavMeshObstacle* post = walker->AddComponent<NavMeshObstacle>();
    post->SetRadius(2);
    post->SetHeight(4);
    // Warp puts the original on the mesh before the cloning, so a clone that wrongly took over its
    // place would show up below.
    ASSERT_TRUE(agent->Warp({2, 0, 2}));
    GameObject* copy = static_cast<GameObject*>(CloneObject(*walker, {8, 0, 2}, Quaternionf()));
    NavMeshAgent* a = copy->QueryComponent<NavMeshAgent>();
    NavMeshObstacle* o = copy->QueryComponent<NavMeshObstacle>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(a->GetSpeed(), 7.0f);
    EXPECT_EQ(a->GetBaseOffset(), 0.5f);
    EXPECT_EQ(a->GetObstacleAvoidanceType(), 1);
    EXPECT_EQ(a->GetFilter().areaMask, 5);
    // The settings were copied, but the clone has not joined the mesh yet.
    EXPECT_FALSE(a->IsOnNavMesh());
    EXPECT_EQ(o->GetRadius(), 2.0f);
    EXPECT_EQ(o->GetHeight(), 4.0f);
    PlayerLoopStep(0.1f);  // the copy joins where it stands
    EXPECT_NEAR(a->GetPosition().x, 8.0f, 1e-4f);
    // The original stays at its warped place when the copy joins at x = 8.
    EXPECT_NEAR(agent->GetPosition().x, 2.0f, 1e-4f);
}

}  // namespace
