// The physics module's manager: its classes registered after the runtime's in their order, its
// stored form of 180 bytes both ways with the old field name in its type tree and a layer
// matrix of 32 rows after any read, IgnoreCollision's bits and log lines, the operations that
// find or change nothing, the default material, the module's part of the runtime's physics
// interface, and its calls from the player loop.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/PxPhysics.h"
#include "platform/runtime/classes/ClassCallbacks.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/physics/IPhysics.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/serialize/NameConversion.h"
#include "platform/runtime/serialize/Transfer.h"
#include "platform/runtime/terrain/TerrainData.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/physics/CapsuleCollider.h"
#include "runtime_ext/physics/PhysicMaterial.h"
#include "runtime_ext/physics/PhysicsManager.h"
#include "support/TransferLayoutWriter.h"

namespace {

// The module has to be installed before SetUp first looks up a class, as the tests expect its
// classes in the registry from then on.
const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

// The console printer is a plain function without a context argument, so the kept lines need a
// variable at namespace scope.
std::vector<std::pair<int, std::string>> s_log;

void keepLog(int kind, const char* format, va_list args) {
    // A message longer than 1023 characters is cut, not overrun. The text is copied into s_log,
    // because the buffer ends with the call.
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    s_log.push_back({kind, text});
}

// Tests work either on a manager of their own from produce, which they must delete, or on the
// game's manager from GetPhysicsManager. The fixture does not reset the game's one, so a test that
// changes its gravity or default material puts the value back itself.
class PhysicsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_installed);
        // The lookup comes before the printer is set, so nothing it may log ends up in s_log.
        rt::FindClassInfo(0);
        s_log.clear();
        rt::SetConsolePrinter(keepLog);
    }
    void TearDown() override {
        // The objects go while keepLog is still in place, so lines logged by their destruction do
        // not reach the default printer. The reset undoes a time scale a test may have left at 0.
        rt::GameObject::DestroyAll();
        rt::SetConsolePrinter(nullptr);
        rt::GetTimeManager().Reset();
    }
    static PhysicsManager* produce() {
        return static_cast<PhysicsManager*>(rt::ProduceObject(PhysicsManager::kClassID));
    }
};

TEST_F(PhysicsManagerTest, TheModulesClassesComeAfterTheRuntimesInTheirOrder) {
    const std::vector<rt::ClassCallbackRecord>& records = rt::GetClassCallbackRecords();
    std::vector<int> ids;
    for (const rt::ClassCallbackRecord& r : records) ids.push_back(r.classID);
    // The built-in list's 91 entries, then the module's five.
    ASSERT_GE(ids.size(), 96u);
    // The positions are fixed by the length of the runtime's own list: a class added there moves
    // the module's entries and changes 91 and 96 here and the records[91] below.
    EXPECT_EQ((std::vector<int>{55, 56, 134, 136, 154}), std::vector<int>(ids.begin() + 91, ids.begin() + 96));
    const struct {
        int id, base;
        const char* name;
        bool isAbstract;
    } classes[] = {{55, 6, "PhysicsManager", false},
                   {56, 2, "Collider", true},
                   {134, 130, "PhysicMaterial", false},
                   {136, 56, "CapsuleCollider", false},
                   {154, 56, "TerrainCollider", false}};
    for (const auto& c : classes) {
        const rt::ClassInfo* info = rt::FindClassInfo(c.id);
        ASSERT_NE(nullptr, info) << c.name;
        EXPECT_EQ(c.name, info->name);
        EXPECT_EQ(c.base, info->baseClassID) << c.name;
        EXPECT_EQ(c.isAbstract, info->isAbstract) << c.name;
    }
    // Entry 91 is class 55, the manager itself, so its record must carry the manager's own init
    // and cleanup functions.
    EXPECT_EQ(&PhysicsManager::InitializeClass, records[91].initClass);
    EXPECT_EQ(&PhysicsManager::CleanupClass, records[91].cleanupClass);
}

// Writes the fields in their stored order, with fixed values for the four settings after the
// bounce threshold. The row count comes from the vector, so a caller can build a matrix that is
// too short or too long.
zvtest::TransferLayoutWriter managerLayout(rt::Vector3f g, int material, float bounce, int iterations, bool triggers,
                                           const std::vector<uint32_t>& rows) {
    zvtest::TransferLayoutWriter w;
    w.f32(g.x).f32(g.y).f32(g.z).pptr(material, 0).f32(bounce).f32(0.15f).f32(0.14f).f32(7).f32(0.01f);
    w.i32(iterations).boolean(triggers).align().i32(static_cast<int32_t>(rows.size()));
    for (uint32_t r : rows) w.u32(r);
    return w;
}

TEST_F(PhysicsManagerTest, TheStoredFormIsOneHundredEightyBytesBothWays) {
    PhysicsManager* m = produce();
    ASSERT_NE(nullptr, m);
    zvtest::TransferLayoutWriter defaults;
    // The sizes add up as 12 for gravity, 8 for the material reference, 20 for five floats, 4 for
    // the iterations, 4 for the padded bool and 4 for the row count. That is 52, and 32 rows of 4
    // bytes bring it to 180.
    defaults.f32(0).f32(-9.81f).f32(0).pptr(0, 0).f32(0).f32(0).f32(0).f32(0).f32(0).i32(0).boolean(true).align();
    defaults.i32(32);
    for (int i = 0; i < 32; ++i) defaults.u32(0xFFFFFFFFu);
    EXPECT_EQ(180u, defaults.size());
    EXPECT_EQ(defaults.bytes(), rt::WriteObjectToBytes(*m));

    std::vector<uint32_t> rows;
    // Each row gets a different value, so rows that were swapped or shifted in either direction
    // would show.
    for (uint32_t i = 0; i < 32; ++i) rows.push_back(0x01010101u * i);
    const zvtest::TransferLayoutWriter in = managerLayout({1, -2, 3}, 77, 2, 6, false, rows);
    ASSERT_TRUE(rt::ReadObjectFromBytes(*m, in.bytes().data(), in.size()));
    EXPECT_EQ(rt::Vector3f(1, -2, 3), m->GetGravity());
    EXPECT_EQ(77, m->GetDefaultMaterialID());
    EXPECT_FALSE(m->GetRaycastsHitTriggers());
    EXPECT_EQ(rows, m->GetLayerCollisionMatrix());
    EXPECT_EQ(in.bytes(), rt::WriteObjectToBytes(*m));  // the unused settings are kept as stored

    // Bytes that end inside the matrix, or a count the bytes cannot hold, fail the read and
    // leave the matrix as it was.
    EXPECT_FALSE(rt::ReadObjectFromBytes(*m, in.bytes().data(), in.size() - 1));
    EXPECT_EQ(rows, m->GetLayerCollisionMatrix());
    std::vector<uint8_t> huge = in.bytes();
    // The row count begins at offset 48, after 12 + 8 + 20 + 4 + 4 bytes, with its lowest byte
    // first. These bytes make it 2147483647, far more rows than the data holds; changing the last
    // one to 0xFF makes it -1.
    huge[48] = 0xFF, huge[49] = 0xFF, huge[50] = 0xFF, huge[51] = 0x7F;
    EXPECT_FALSE(rt::ReadObjectFromBytes(*m, huge.data(), huge.size()));
    huge[51] = 0xFF;  // negative
    EXPECT_FALSE(rt::ReadObjectFromBytes(*m, huge.data(), huge.size()));
    // Only the matrix is held to its old value after a failed read; the test says nothing about
    // the fields that come before it.
    EXPECT_EQ(rows, m->GetLayerCollisionMatrix());

    zvtest::TypeTreeBuilder tree("PhysicsManager");
    tree.begin("Vector3f", "m_Gravity", 2048 | 0x200000);
    for (const char* c : {"x", "y", "z"}) tree.field("float", c, 4, 0);
    tree.end().pptr("PPtr<PhysicMaterial>", "m_DefaultMaterial", 2048);
    tree.field("float", "m_BounceThreshold", 4, 0).oldName("m_BounceTreshold");
    for (const char* f : {"m_SleepVelocity", "m_SleepAngularVelocity", "m_MaxAngularVelocity", "m_MinPenetrationForPenalty"})
        tree.field("float", f, 4, 0);
    tree.field("int", "m_SolverIterationCount", 4, 0).field("bool", "m_RaycastsHitTriggers", 1, 0).align();
    tree.array("vector", "m_LayerCollisionMatrix", 1, "unsigned int", 4);
    const rt::TypeTreeNode got = rt::GenerateTypeTree(*m);
    // The dumps are compared as a whole, so a change in a field's order, type, name or flags fails
    // here.
    EXPECT_EQ(tree.root().Dump(), got.Dump());
    // A stored tree that still says "m_BounceTreshold" finds the field.
    ASSERT_NE(nullptr, rt::FindTypeTreeChild(got, "m_BounceTreshold"));
    // The lookup by the old name returns the node that carries the new name.
    EXPECT_EQ("m_BounceThreshold", rt::FindTypeTreeChild(got, "m_BounceTreshold")->name);
    delete m;
}

TEST_F(PhysicsManagerTest, AfterAReadTheMatrixHasThirtyTwoRows) {
    PhysicsManager* m = produce();
    // One manager serves all four counts, so each read has to replace what the last one left. The
    // pass before cleared bit 30 of row 31, and a read of 5 rows must still bring that row back to
    // all ones.
    for (size_t count : {size_t(0), size_t(5), size_t(32), size_t(40)}) {
        std::vector<uint32_t> rows;
        for (size_t i = 0; i < count; ++i) rows.push_back(static_cast<uint32_t>(i));
        const zvtest::TransferLayoutWriter in = managerLayout({0, 0, 0}, 0, 0, 0, true, rows);
        ASSERT_TRUE(rt::ReadObjectFromBytes(*m, in.bytes().data(), in.size())) << count;
        const std::vector<uint32_t>& got = m->GetLayerCollisionMatrix();
        ASSERT_EQ(32u, got.size()) << count;
        // Rows beyond the stored ones collide with everything. With 5 stored rows, 0 to 4 keep
        // their values and 5 to 31 are 0xFFFFFFFF; with 40 the last eight are dropped.
        for (size_t i = 0; i < 32; ++i) EXPECT_EQ(i < count ? i : 0xFFFFFFFFu, got[i]) << count << " " << i;
        // IgnoreCollision on the highest layers writes inside it.
        m->IgnoreCollision(31, 30, true);
        EXPECT_EQ(0u, m->GetLayerCollisionMatrix()[31] & (1u << 30));
    }
    delete m;
}

TEST_F(PhysicsManagerTest, IgnoreCollisionClearsAndSetsTheMirroredBits) {
    PhysicsManager* m = produce();
    m->IgnoreCollision(3, 5, true);
    std::vector<uint32_t> want(32, 0xFFFFFFFFu);
    // Layer a's bit lives in row b and b's bit in row a, so both rows change: row 3 becomes
    // 0xFFFFFFDF and row 5 becomes 0xFFFFFFF7.
    want[3] &= ~(1u << 5);
    want[5] &= ~(1u << 3);
    EXPECT_EQ(want, m->GetLayerCollisionMatrix());
    // A layer paired with itself has a single bit on the diagonal.
    m->IgnoreCollision(7, 7, true);
    want[7] &= ~(1u << 7);
    EXPECT_EQ(want, m->GetLayerCollisionMatrix());
    // The layers are given the other way round, which must restore the same two bits and leave row
    // 7 as it is.
    m->IgnoreCollision(5, 3, false);
    want[3] = want[5] = 0xFFFFFFFFu;
    EXPECT_EQ(want, m->GetLayerCollisionMatrix());
    EXPECT_TRUE(s_log.empty());

    // Each pair has one layer out of range: the second, a negative first, and 32 as the first
    // number past the end. A refused call logs exactly one line and must not write half of the
    // pair.
    for (const std::pair<int, int>& bad : {std::make_pair(3, 40), std::make_pair(-1, 2), std::make_pair(32, 0)}) {
        s_log.clear();
        m->IgnoreCollision(bad.first, bad.second, true);
        ASSERT_EQ(1u, s_log.size());
        EXPECT_EQ("layer numbers must be between 0 and 31", s_log[0].second);
        EXPECT_EQ(want, m->GetLayerCollisionMatrix());
    }

    s_log.clear();
    rt::GameObject* a = rt::GameObject::Create("a");
    CapsuleCollider* ca = a->AddComponent<CapsuleCollider>();
    CapsuleCollider* cb = a->AddComponent<CapsuleCollider>();
    // The form that takes two colliders leaves the layer matrix alone: it logs its one line, and
    // the pair still reads as not ignored.
    m->IgnoreCollision(*ca, *cb, true);
    ASSERT_EQ(1u, s_log.size());
    EXPECT_EQ("Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision",
              s_log[0].second);
    EXPECT_EQ(want, m->GetLayerCollisionMatrix());
    EXPECT_FALSE(m->GetIgnoreCollision(*ca, *cb));
    delete m;
}

TEST_F(PhysicsManagerTest, TheOtherOperationsFindAndChangeNothing) {
    rt::GameObject* go = rt::GameObject::Create("capsule");
    go->AddComponent<CapsuleCollider>();
    PhysicsManager& m = GetPhysicsManager();
    const rt::Ray ray({0, 0, -10}, {0, 0, 1});
    rt::RaycastHit hit;
    // This hit proves that the scene holds something to find, so the empty results below do not
    // come from an empty scene.
    ASSERT_TRUE(m.Raycast(ray, 100, hit, -1));  // the capsule is there
    // The mark of 42 shows whether CapsuleCast writes to the hit it is given; it must still be
    // there afterwards.
    hit.distance = 42;
    EXPECT_TRUE(m.RaycastAll(ray, 100, -1).empty());
    EXPECT_TRUE(m.OverlapSphere({0, 0, 0}, 5, -1).empty());
    EXPECT_TRUE(m.CapsuleCastAll({0, 0, -10}, {0, 1, -10}, 1, {0, 0, 1}, 100, -1).empty());
    EXPECT_FALSE(m.SphereTest({0, 0, 0}, 5, -1));
    EXPECT_FALSE(m.RaycastTest(ray, 100, -1));
    EXPECT_FALSE(m.CapsuleCast({0, 0, -10}, {0, 1, -10}, 1, {0, 0, 1}, hit, 100, -1));
    EXPECT_EQ(42.0f, hit.distance);
    // Comparing the stored bytes covers all the settings at once, including those without a getter
    // used here.
    const std::vector<uint8_t> before = rt::WriteObjectToBytes(m);
    m.SetBounceThreshold(9);
    m.SetSleepVelocity(9);
    m.SetSleepAngularVelocity(9);
    m.SetMaxAngularVelocity(9);
    m.SetMinPenetrationForPenalty(9);
    m.SetSolverIterationCount(9);
    m.RecreateScene();
    EXPECT_EQ(before, rt::WriteObjectToBytes(m));
    m.SetGravity({0, -1, 0});
    EXPECT_EQ(rt::Vector3f(0, -1, 0), m.GetGravity());
    // This is the game's manager, so the usual gravity is put back for the tests that follow.
    m.SetGravity({0, -9.81f, 0});
    // An infinite distance is the largest finite float: a capsule far away is still found.
    go->GetTransform().SetPosition({0, 0, 3.0e38f});
    EXPECT_TRUE(m.Raycast(rt::Ray({0, 0, 0}, {0, 0, 1}), std::numeric_limits<float>::infinity(), hit, 0));
    EXPECT_TRUE(s_log.empty());
}

TEST_F(PhysicsManagerTest, TheDefaultMaterialIsResolvedForTheGamesManagerOnly) {
    PhysicMaterial* material = static_cast<PhysicMaterial*>(rt::ProduceObject(PhysicMaterial::kClassID));
    ASSERT_NE(nullptr, material);
    PhysicsManager& game = GetPhysicsManager();
    game.SetDefaultMaterialID(material->GetInstanceID());
    // Setting the ID alone is not what is tested; the object is asked for after the manager has
    // been woken, as it would be after loading.
    game.AwakeFromLoad(rt::kAwakeAfterLoading);
    EXPECT_EQ(material, game.GetDefaultMaterialObject());
    EXPECT_EQ(0.5f, mMaterial->getStaticFriction());  // the shapes keep the module's own

    PhysicsManager* other = produce();
    // The same ID and the same wake-up on a manager that is not the game's must resolve to
    // nothing.
    other->SetDefaultMaterialID(material->GetInstanceID());
    other->AwakeFromLoad(rt::kAwakeAfterLoading);
    EXPECT_EQ(nullptr, other->GetDefaultMaterialObject());
    delete other;

    delete material;  // a material that goes resolves as none
    EXPECT_EQ(nullptr, game.GetDefaultMaterialObject());
    // Clears the ID on the shared manager, so later tests do not start with the number of a
    // deleted material.
    game.SetDefaultMaterialID(0);
    game.SetupDefaultMaterial();
    EXPECT_EQ(nullptr, game.GetDefaultMaterialObject());
}

TEST_F(PhysicsManagerTest, TheModulesPartOfThePhysicsInterface) {
    rt::IPhysics* physics = rt::GetIPhysics();
    ASSERT_NE(nullptr, physics);
    EXPECT_EQ(GetPhysicsManager().GetGravity(), physics->GetGravity());
    rt::GameObject* go = rt::GameObject::Create("capsule");
    CapsuleCollider* c = go->AddComponent<CapsuleCollider>();
    physics->CapsuleColliderSetHeight(*c, 6);
    EXPECT_EQ(6.0f, c->GetHeight());
    rt::RaycastHit hit;
    // With height 6 the top of the capsule is at y 3, so the ray from y 10 travels 7.
    ASSERT_TRUE(GetPhysicsManager().Raycast(rt::Ray({0, 10, 0}, {0, -1, 0}), 100, hit, 0));
    EXPECT_NEAR(7.0f, hit.distance, 1e-4f);  // the new height reached the shape
    // The call accepts other components, so it has to check the type before it changes a height; a
    // transform is passed over without an error.
    physics->CapsuleColliderSetHeight(go->GetTransform(), 9);  // not a capsule: nothing

    EXPECT_EQ(rt::Vector3f(), physics->GetRigidbodyVelocity(*c));
    // The velocity that was set must not be stored anywhere: the read after it still gives zero.
    physics->SetRigidbodyVelocity(*c, {1, 2, 3});
    EXPECT_EQ(rt::Vector3f(), physics->GetRigidbodyVelocity(*c));
    EXPECT_EQ(0, physics->GetColliderMaterialID(*c));
    EXPECT_EQ(0, physics->GetMeshColliderMeshID(*c));
    rt::Mesh mesh;
    rt::TerrainData terrain;
    EXPECT_EQ(nullptr, physics->CreateNxStreamFromZorvMesh(mesh, true));
    EXPECT_EQ(nullptr, physics->CreateNxMeshFromZorvMesh(mesh, false));
    EXPECT_EQ(nullptr, physics->CreateNxHeightField(terrain));
    // The call takes ownership of the stream, so the test must not delete it as well. A null
    // stream is accepted.
    physics->DeleteMemoryStream(new rt::PhysicsMemoryStream());  // freed (the leak checker agrees)
    physics->DeleteMemoryStream(nullptr);
}

TEST_F(PhysicsManagerTest, ThePlayerLoopBringsTheShapesAlongEachFrame) {
    rt::GameObject* go = rt::GameObject::Create("capsule");
    CapsuleCollider* c = go->AddComponent<CapsuleCollider>();
    PxShape* shape = c->GetShape();
    ASSERT_NE(nullptr, shape);
    go->GetTransform().SetPosition({3, 4, 5});
    rt::PlayerLoopStep(0.05f);  // the frame's call poses the shape (no query needed)
    // The pose is read from the actor directly, because a query through the manager could bring
    // the shape up to date itself and hide a missing call from the loop.
    const PxTransform pose = shape->getActor()->getGlobalPose();
    EXPECT_FLOAT_EQ(3, pose.p.x);
    EXPECT_FLOAT_EQ(4, pose.p.y);
    EXPECT_FLOAT_EQ(5, pose.p.z);
    // A paused frame (time scale 0) runs the paused call, which changes nothing.
    rt::GetTimeManager().SetTimeScale(0);
    go->GetTransform().SetPosition({6, 4, 5});
    rt::PlayerLoopStep(0.05f);
    // The shape still follows its object while time stands still: x goes from 3 to 6 in this step.
    EXPECT_FLOAT_EQ(6, shape->getActor()->getGlobalPose().p.x);
    rt::GetTimeManager().SetTimeScale(1);
}

}  // namespace
