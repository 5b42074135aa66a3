// The stored form of the system's components, both ways, against layouts written here by
// hand (support/TransferLayoutWriter.h): the 12-byte Behaviour part every class starts with,
// LuaBehaviour (that part alone) and ActionBehaviour (37 bytes, no padding after its last
// byte); their type trees; reading from a file's (file id, path id) pairs and from bytes that
// end too early; the reference remapping; and a clone's copy of the fields.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/ObjectUtility.h"
#include "platform/runtime/serialize/Transfer.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/components/ActionBehaviour.h"
#include "runtime_ext/components/LuaBehaviour.h"
#include "support/TransferLayoutWriter.h"

namespace {

const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

// A file that stores objects under (file id, path id): here file 3, path = instance id + 1000.
class FileIDs : public rt::PPtrFileMapper {
public:
    bool InstanceIDToFileAndPath(int instanceID, int* fileID, int* pathID) const override {
        *fileID = 3;
        *pathID = instanceID + 1000;
        return true;
    }
    int FileAndPathToInstanceID(int fileID, int pathID) const override {
        return fileID == 3 ? pathID - 1000 : 0;
    }
};

class ComponentTransfersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_installed);
        go = rt::GameObject::Create("holder");
    }
    void TearDown() override { rt::GameObject::DestroyAll(); }
    template <typename T>
    T* add() {
        return static_cast<T*>(go->AddComponent(T::kClassName));
    }
    rt::GameObject* go = nullptr;
};

TEST_F(ComponentTransfersTest, EverySystemClassStartsWithTheTwelveByteBehaviourPart) {
    const int ids[] = {300, 301, 302, 303, 304, 305, 306, 307, 308, 310, 311, 400, 401};
    for (int id : ids) {
        const std::string name = rt::ClassIDToString(id);
        SCOPED_TRACE(name);
        rt::Behaviour* b = static_cast<rt::Behaviour*>(go->AddComponent(name));
        ASSERT_NE(nullptr, b);
        b->SetEnabled(false);
        const std::vector<uint8_t> bytes = rt::WriteObjectToBytes(*b);
        zvtest::TransferLayoutWriter part;
        part.behaviourPart(go->GetInstanceID(), false);
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ(part.bytes(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12));
        const rt::TypeTreeNode tree = rt::GenerateTypeTree(*b);
        ASSERT_GE(tree.children.size(), 2u);
        zvtest::TypeTreeBuilder expected(name);
        expected.behaviourPart();
        const rt::TypeTreeNode e = expected.root();
        EXPECT_EQ("Base", tree.name);
        EXPECT_EQ(name, tree.type);
        EXPECT_EQ(e.children[0].Dump(), tree.children[0].Dump());
        EXPECT_EQ(e.children[1].Dump(), tree.children[1].Dump());
    }
}

TEST_F(ComponentTransfersTest, LuaBehaviourStoresTheBehaviourPartAlone) {
    LuaBehaviour* lb = add<LuaBehaviour>();
    zvtest::TransferLayoutWriter on;
    on.behaviourPart(go->GetInstanceID(), true);
    EXPECT_EQ(on.bytes(), rt::WriteObjectToBytes(*lb));
    zvtest::TypeTreeBuilder tree("LuaBehaviour");
    tree.behaviourPart();
    EXPECT_EQ(tree.root().Dump(), rt::GenerateTypeTree(*lb).Dump());
    EXPECT_EQ(9, rt::GenerateTypeTree(*lb).byteSize);  // the fields' bytes; the padding is not counted

    // Read back: the enabled byte (any byte but 0 reads true). The stored game object names
    // another object: a read never moves a component.
    rt::GameObject* other = rt::GameObject::Create("other");
    zvtest::TransferLayoutWriter off;
    off.behaviourPart(other->GetInstanceID(), false);
    ASSERT_TRUE(rt::ReadObjectFromBytes(*lb, off.bytes().data(), off.size()));
    EXPECT_FALSE(lb->GetEnabled());
    EXPECT_EQ(go, lb->GetGameObject());
    std::vector<uint8_t> two = on.bytes();
    two[8] = 2;
    ASSERT_TRUE(rt::ReadObjectFromBytes(*lb, two.data(), two.size()));
    EXPECT_TRUE(lb->GetEnabled());
}

TEST_F(ComponentTransfersTest, AFileStoresTheGameObjectAsFileAndPathIDs) {
    LuaBehaviour* lb = add<LuaBehaviour>();
    FileIDs file;
    zvtest::TransferLayoutWriter stored;
    stored.pptr(3, go->GetInstanceID() + 1000).boolean(true).align();
    EXPECT_EQ(stored.bytes(), rt::WriteObjectToBytes(*lb, &file));
    // Reading through the file gives the same bytes back.
    ASSERT_TRUE(rt::ReadObjectFromBytes(*lb, stored.bytes().data(), stored.size(), &file));
    EXPECT_EQ(stored.bytes(), rt::WriteObjectToBytes(*lb, &file));
}

// Distinct values in every field, so a field out of place shows.
void configure(ActionBehaviour& a) {
    a.m_DelayIn = 1.5f;
    a.m_DelayOut = 3.25f;
    a.m_Fade = 0.5f;
    a.m_Dissolve = 0.75f;
    a.m_FadeIn = 0.125f;
    a.m_DissolveIn = 2.0f;
    a.m_TintColor = true;
}

zvtest::TransferLayoutWriter actionLayout(int goID, bool enabled, float in, float out, float fade, float dissolve,
                                          float fadeIn, float dissolveIn, bool tint) {
    zvtest::TransferLayoutWriter w;
    w.behaviourPart(goID, enabled).f32(in).f32(out).f32(fade).f32(dissolve).f32(fadeIn).f32(dissolveIn).boolean(tint);
    return w;
}

TEST_F(ComponentTransfersTest, ActionBehaviourIsThirtySevenBytesBothWays) {
    ActionBehaviour* a = add<ActionBehaviour>();
    a->SetEnabled(false);
    const zvtest::TransferLayoutWriter defaults = actionLayout(go->GetInstanceID(), false, 0, 0, 0, 0, 0, 0, false);
    EXPECT_EQ(37u, defaults.size());
    EXPECT_EQ(defaults.bytes(), rt::WriteObjectToBytes(*a));
    configure(*a);
    const zvtest::TransferLayoutWriter set =
        actionLayout(go->GetInstanceID(), false, 1.5f, 3.25f, 0.5f, 0.75f, 0.125f, 2.0f, true);
    EXPECT_EQ(set.bytes(), rt::WriteObjectToBytes(*a));

    ActionBehaviour* b = add<ActionBehaviour>();
    const zvtest::TransferLayoutWriter in =
        actionLayout(go->GetInstanceID(), true, -1.0f, 2.5f, 0.25f, 4.0f, 1.0f, 0.5f, true);
    ASSERT_TRUE(rt::ReadObjectFromBytes(*b, in.bytes().data(), in.size()));
    EXPECT_TRUE(b->GetEnabled());
    EXPECT_EQ(-1.0f, b->m_DelayIn);
    EXPECT_EQ(2.5f, b->m_DelayOut);
    EXPECT_EQ(0.25f, b->m_Fade);
    EXPECT_EQ(4.0f, b->m_Dissolve);
    EXPECT_EQ(1.0f, b->m_FadeIn);
    EXPECT_EQ(0.5f, b->m_DissolveIn);
    EXPECT_TRUE(b->m_TintColor);
    EXPECT_EQ(in.bytes(), rt::WriteObjectToBytes(*b));

    zvtest::TypeTreeBuilder tree("ActionBehaviour");
    tree.behaviourPart();
    for (const char* f : {"m_DelayIn", "m_DelayOut", "m_Fade", "m_Dissolve", "m_FadeIn", "m_DissolveIn"})
        tree.field("float", f, 4, 0);
    tree.field("bool", "m_TintColor", 1, 0);
    EXPECT_EQ(tree.root().Dump(), rt::GenerateTypeTree(*a).Dump());
    EXPECT_EQ(34, tree.root().byteSize);
}

TEST_F(ComponentTransfersTest, BytesThatEndEarlyAreReportedAndReadNoFurther) {
    ActionBehaviour* a = add<ActionBehaviour>();
    configure(*a);
    const zvtest::TransferLayoutWriter full = actionLayout(go->GetInstanceID(), true, 9, 8, 7, 6, 5, 4, false);
    // Cut inside m_DissolveIn: the fields before it are read, it and m_TintColor keep theirs.
    EXPECT_FALSE(rt::ReadObjectFromBytes(*a, full.bytes().data(), 34));
    EXPECT_EQ(9.0f, a->m_DelayIn);
    EXPECT_EQ(5.0f, a->m_FadeIn);
    EXPECT_EQ(2.0f, a->m_DissolveIn);
    EXPECT_TRUE(a->m_TintColor);
    // The padding after the enabled byte must be there too.
    LuaBehaviour* lb = add<LuaBehaviour>();
    EXPECT_FALSE(rt::ReadObjectFromBytes(*lb, full.bytes().data(), 9));
    EXPECT_FALSE(rt::ReadObjectFromBytes(*lb, full.bytes().data(), 0));
    EXPECT_TRUE(rt::ReadObjectFromBytes(*lb, full.bytes().data(), 12));
}

TEST_F(ComponentTransfersTest, TheRemapVisitsTheGameObjectReference) {
    ActionBehaviour* a = add<ActionBehaviour>();
    std::vector<int> seen;
    rt::RemapObjectPPtrs(*a, [&seen](int id) {
        seen.push_back(id);
        return id + 1;
    });
    EXPECT_EQ(std::vector<int>{go->GetInstanceID()}, seen);
    EXPECT_EQ(go, a->GetGameObject());  // the component stays where it is
}

TEST_F(ComponentTransfersTest, AClonesCopyTakesTheSerializedFields) {
    ActionBehaviour* a = add<ActionBehaviour>();
    configure(*a);
    a->m_DelayIn = -1.0f;  // nothing scheduled, nothing hidden
    a->SetTimeScale(0.5f);
    rt::GameObject* copy = static_cast<rt::GameObject*>(rt::CloneObject(*go));
    ActionBehaviour* b = copy->QueryComponent<ActionBehaviour>();
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(-1.0f, b->m_DelayIn);
    EXPECT_EQ(3.25f, b->m_DelayOut);
    EXPECT_TRUE(b->m_TintColor);
    EXPECT_EQ(1.0f, b->GetTimeScale());  // run-time state is not copied
    EXPECT_EQ(copy, b->GetGameObject());
    EXPECT_TRUE(b->IsAddedToManager());
}

}  // namespace
