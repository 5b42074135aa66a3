// TerrainBehaviour: its terrain instance made on the first start with the settings copied
// once, the start and stop calls in order with the terrain manager's list, enabled after
// every transfer (a stored disabled one runs, a disabled one cloned reads enabled), its stored
// form of 68 bytes both ways and its type tree, and its entry among the required components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/classes/RequiredComponents.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/ObjectUtility.h"
#include "platform/runtime/serialize/Transfer.h"
#include "platform/runtime/terrain/TerrainData.h"
#include "platform/runtime/terrain/TerrainInstance.h"
#include "platform/runtime/terrain/TerrainManager.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/components/TerrainBehaviour.h"
#include "support/TransferLayoutWriter.h"

namespace {

const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

typedef std::vector<std::string> Calls;

class TerrainBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_installed);
        go = rt::GameObject::Create("terrain");
        go->SetActive(false);
    }
    void TearDown() override {
        rt::GameObject::DestroyAll();
        EXPECT_TRUE(rt::GetTerrainManager().GetTerrains().empty());
    }
    TerrainBehaviour* add() { return static_cast<TerrainBehaviour*>(go->AddComponent("TerrainBehaviour")); }
    rt::GameObject* go = nullptr;
};

TEST_F(TerrainBehaviourTest, TheFirstStartMakesTheInstanceWithTheSettings) {
    rt::TerrainData data;
    TerrainBehaviour* t = add();
    t->m_TerrainData = rt::PPtr<rt::TerrainData>(data.GetInstanceID());
    EXPECT_EQ(nullptr, t->GetInstanceIfMade());  // nothing before it runs
    go->SetActive(true);
    rt::TerrainInstance* instance = t->GetInstanceIfMade();
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(go, instance->GetGameObject());
    EXPECT_EQ(data.GetInstanceID(), instance->m_TerrainData);
    EXPECT_EQ(5000.0f, instance->m_TreeDistance);
    EXPECT_EQ(50.0f, instance->m_TreeBillboardDistance);
    EXPECT_EQ(5.0f, instance->m_TreeCrossFadeLength);
    EXPECT_EQ(50, instance->m_TreeMaximumFullLODCount);
    EXPECT_EQ(80.0f, instance->m_DetailObjectDistance);
    EXPECT_EQ(1.0f, instance->GetDetailObjectDensity());
    EXPECT_EQ(5.0f, instance->m_HeightmapPixelError);
    EXPECT_EQ(1000.0f, instance->m_SplatMapDistance);
    EXPECT_EQ(0, instance->m_HeightmapMaximumLOD);
    EXPECT_EQ(-1, instance->GetLightmapIndex());
    EXPECT_EQ(1024, instance->GetLightmapSize());
    EXPECT_TRUE(instance->m_CastShadows && instance->m_DrawTreesAndFoliage && instance->m_CollectDetailPatches);
    // The three setters, then the start.
    EXPECT_EQ((Calls{"SetDetailObjectDensity", "SetLightmapIndex", "SetLightmapSize", "OnEnable"}),
              instance->GetCalls());
    EXPECT_TRUE(instance->IsEnabled());
    EXPECT_EQ(std::vector<rt::TerrainInstance*>{instance}, rt::GetTerrainManager().GetTerrains());
    EXPECT_EQ(instance, rt::GetTerrainManager().GetActiveTerrain());
    EXPECT_EQ(instance, t->GetInstanceObject());

    // Stopped: out of the list, disabled and flushed; started again: the same instance.
    t->SetEnabled(false);
    EXPECT_EQ((Calls{"SetDetailObjectDensity", "SetLightmapIndex", "SetLightmapSize", "OnEnable", "OnDisable",
                     "Flush"}),
              instance->GetCalls());
    EXPECT_TRUE(rt::GetTerrainManager().GetTerrains().empty());
    EXPECT_EQ(nullptr, rt::GetTerrainManager().GetActiveTerrain());
    t->m_TreeDistance = 10;
    t->m_LightmapSize = 256;
    t->SetEnabled(true);
    EXPECT_EQ(instance, t->GetInstanceIfMade());
    EXPECT_EQ(5000.0f, instance->m_TreeDistance);  // a change never reaches a made instance
    EXPECT_EQ(1024, instance->GetLightmapSize());
    EXPECT_EQ("OnEnable", instance->GetCalls().back());
    // The last one to start is the active terrain.
    TerrainBehaviour* other = add();
    EXPECT_EQ(other->GetInstanceIfMade(), rt::GetTerrainManager().GetActiveTerrain());
    EXPECT_EQ(2u, rt::GetTerrainManager().GetTerrains().size());
}

zvtest::TransferLayoutWriter terrainLayout(int goID, bool enabled, int dataID, float first) {
    zvtest::TransferLayoutWriter w;
    w.behaviourPart(goID, enabled).f32(first).f32(50).f32(5).i32(50).f32(80).f32(1).f32(5).f32(1000);
    w.i32(0).i32(-1).i32(1024).boolean(true).boolean(true).boolean(true).align().pptr(dataID, 0);
    return w;
}

TEST_F(TerrainBehaviourTest, TheStoredFormIsSixtyEightBytesAndLeavesItEnabled) {
    TerrainBehaviour* t = add();
    const int id = go->GetInstanceID();
    t->SetEnabled(false);
    // A write leaves it enabled (it does not start it).
    const zvtest::TransferLayoutWriter written = terrainLayout(id, false, 0, 5000);
    EXPECT_EQ(68u, written.size());
    EXPECT_EQ(written.bytes(), rt::WriteObjectToBytes(*t));
    EXPECT_TRUE(t->GetEnabled());
    EXPECT_FALSE(t->IsAddedToManager());

    // A stored disabled terrain is enabled after its read and runs with its object.
    TerrainBehaviour* stored = static_cast<TerrainBehaviour*>(rt::ProduceObject(TerrainBehaviour::kClassID));
    rt::TerrainData data;
    const zvtest::TransferLayoutWriter in = terrainLayout(id, false, data.GetInstanceID(), 123);
    ASSERT_TRUE(rt::ReadObjectFromBytes(*stored, in.bytes().data(), in.size()));
    EXPECT_TRUE(stored->GetEnabled());
    EXPECT_EQ(123.0f, stored->m_TreeDistance);
    EXPECT_EQ(data.GetInstanceID(), stored->m_TerrainData.GetInstanceID());
    EXPECT_EQ(&data, stored->m_TerrainData.Get());
    EXPECT_EQ(terrainLayout(0, true, data.GetInstanceID(), 123).bytes(), rt::WriteObjectToBytes(*stored));
    delete stored;

    // Every other transfer too; the remap also reaches the terrain data.
    for (int i = 0; i < 2; ++i) {
        t->SetEnabled(false);
        if (i == 0) {
            rt::GenerateTypeTree(*t);
        } else {
            t->m_TerrainData = rt::PPtr<rt::TerrainData>(41);
            std::vector<int> seen;
            rt::RemapObjectPPtrs(*t, [&seen](int x) {
                seen.push_back(x);
                return x + 1;
            });
            EXPECT_EQ((std::vector<int>{id, 41}), seen);
            EXPECT_EQ(42, t->m_TerrainData.GetInstanceID());
        }
        EXPECT_TRUE(t->GetEnabled()) << i;
    }
    EXPECT_FALSE(rt::ReadObjectFromBytes(*t, in.bytes().data(), 67));  // the reference cut short

    zvtest::TypeTreeBuilder tree("TerrainBehaviour");
    tree.behaviourPart();
    for (const char* f : {"m_TreeDistance", "m_TreeBillboardDistance", "m_TreeCrossFadeLength"}) tree.field("float", f, 4, 0);
    tree.field("int", "m_TreeMaximumFullLODCount", 4, 0);
    for (const char* f : {"m_DetailObjectDistance", "m_DetailObjectDensity", "m_HeightmapPixelError", "m_SplatMapDistance"})
        tree.field("float", f, 4, 0);
    for (const char* f : {"m_HeightmapMaximumLOD", "m_LightmapIndex", "m_LightmapSize"}) tree.field("int", f, 4, 0);
    for (const char* f : {"m_CastShadows", "m_DrawTreesAndFoliage", "m_CollectDetailPatches"}) tree.field("bool", f, 1, 0);
    tree.align().pptr("PPtr<TerrainData>", "m_TerrainData", 0);
    EXPECT_EQ(tree.root().Dump(), rt::GenerateTypeTree(*t).Dump());
}

TEST_F(TerrainBehaviourTest, ADisabledTerrainClonedReadsEnabledBothSides) {
    go->SetActive(true);
    TerrainBehaviour* t = add();
    t->SetEnabled(false);
    rt::GameObject* copy = static_cast<rt::GameObject*>(rt::CloneObject(*go));
    TerrainBehaviour* c = copy->QueryComponent<TerrainBehaviour>();
    ASSERT_NE(nullptr, c);
    // The copy's fields were written from the original and read back: both read enabled. The
    // copy runs; the original's switch says enabled while it does not run.
    EXPECT_TRUE(c->GetEnabled());
    EXPECT_TRUE(c->IsAddedToManager());
    EXPECT_TRUE(t->GetEnabled());
    EXPECT_FALSE(t->IsAddedToManager());
    EXPECT_EQ(std::vector<rt::TerrainInstance*>{c->GetInstanceIfMade()}, rt::GetTerrainManager().GetTerrains());
    // Its object's next activation starts it.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_TRUE(t->IsAddedToManager());
    EXPECT_EQ(2u, rt::GetTerrainManager().GetTerrains().size());
}

TEST_F(TerrainBehaviourTest, ItsRequiredComponentSitsAmongTheRuntimesEntries) {
    rt::FindClassInfo(0);  // the class list, with the system's classes
    const std::vector<rt::RequiredComponent>& table = rt::GetRequiredComponents();
    const rt::RequiredComponent colliderTransform{rt::kClassCollider, rt::kClassTransform};
    const rt::RequiredComponent terrainBehaviour{TerrainBehaviour::kClassID, rt::kClassBehaviour};
    const rt::RequiredComponent flareCamera{124, rt::kClassCamera};
    size_t a = table.size(), b = table.size(), c = table.size();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] == colliderTransform) a = i;
        if (table[i] == terrainBehaviour) b = i;
        if (table[i] == flareCamera) c = i;
    }
    ASSERT_LT(c, table.size());
    EXPECT_EQ(a + 1, b);
    EXPECT_EQ(b + 1, c);
    // A terrain behaviour is a Behaviour itself: adding one adds nothing else.
    TerrainBehaviour* t = add();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(2u, go->GetComponents().size());
}

}  // namespace
