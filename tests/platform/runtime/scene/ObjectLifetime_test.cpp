// The runtime's side of objects that scripts see only through the bindings: the class
// registry, instance ids resolved back to objects, the destruction rules for assets and for
// the runtime's own objects, and the delayed destruction at the end of the frame.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/ObjectUtility.h"
#include "platform/runtime/scene/Renderer.h"

namespace {

// Creates objects, destroys them directly, through the delayed queue or by stepping the player
// loop, and asks by instance id whether they are gone, since a dead object's pointer must not be
// read. The ids are therefore saved while the objects live. Further tests check the class table
// and what a clone carries over. Game objects, the queue and the clock are shared by the whole
// process, so the fixture resets them after each test.
class ObjectLifetimeTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early, so game objects, pending destructions and
    // clock time left by one test cannot change the result of the next.
    void TearDown() override {
        rt::GameObject::DestroyAll();
        rt::ClearDelayedDestruction();
        rt::GetTimeManager().Reset();
    }
};

TEST_F(ObjectLifetimeTest, TheRegistryKnowsClassesByNameIdAndBase) {
    struct Case {
        const char* name;
        int id;
        bool component;
        bool produced;  // made by class id
    };
    // The component column is the expected answer to "derives from class 2". The last column is
    // separate from it: Texture2D is no component yet can be made by id, while Renderer is a
    // component and cannot.
    const Case kCases[] = {
        {"Object", 0, false, false},      {"GameObject", 1, false, false}, {"Component", 2, true, false},
        {"Transform", 4, true, true},     {"Behaviour", 8, true, false},   {"Camera", 20, true, true},
        {"MeshRenderer", 23, true, true}, {"Renderer", 25, true, false},   {"MeshFilter", 33, true, true},
        {"Material", 21, false, false},   {"Texture2D", 28, false, true},  {"RenderTexture", 84, false, true},
        {"Light", 108, true, true},       {"SkinnedMeshRenderer", 137, true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rt::StringToClassID(c.name), c.id);
        EXPECT_EQ(rt::ClassIDToString(c.id), c.name);
        // A class counts as derived from itself: the row for Component (2) expects true here, and
        // the row for Object (0) passes the next check.
        EXPECT_EQ(rt::IsDerivedFromClassID(c.id, 2), c.component);
        EXPECT_TRUE(rt::IsDerivedFromClassID(c.id, 0));
        rt::Object* made = rt::ProduceObject(c.id);
        EXPECT_EQ(made != nullptr, c.produced);
        if (made) {
            EXPECT_EQ(made->GetClassID(), c.id);
        }
        // The caller owns what ProduceObject returns. For rows that produce nothing this deletes
        // null, which does nothing.
        delete made;
    }
    // The order of arguments matters: Camera (20) is a Behaviour (8), but not the reverse.
    EXPECT_TRUE(rt::IsDerivedFromClassID(20, 8));
    EXPECT_FALSE(rt::IsDerivedFromClassID(8, 20));
    // An unknown name gives -1 and not 0, because 0 is the valid id of Object.
    EXPECT_EQ(rt::StringToClassID("Nothing"), -1);
    EXPECT_EQ(rt::StringToClassID(""), -1);
    // An unregistered id derives from nothing, not even from Object.
    EXPECT_FALSE(rt::IsDerivedFromClassID(9999, 0));
    EXPECT_EQ(rt::ProduceObject(9999), nullptr);
}

TEST_F(ObjectLifetimeTest, InstanceIdsResolveWhileTheObjectLives) {
    rt::GameObject* go = rt::GameObject::Create("id");
    const int id = go->GetInstanceID();
    const int transformID = go->GetTransform().GetInstanceID();
    EXPECT_GT(transformID, id);
    EXPECT_EQ(rt::Object::IDToPointer(id), go);
    EXPECT_EQ(rt::Object::IDToPointer(transformID), &go->GetTransform());
    rt::GameObject::Destroy(go);
    EXPECT_EQ(rt::Object::IDToPointer(id), nullptr);
    // The transform goes with its game object, so both ids stop resolving after the one Destroy
    // call.
    EXPECT_EQ(rt::Object::IDToPointer(transformID), nullptr);
    EXPECT_EQ(rt::Object::IDToPointer(0), nullptr);
}

TEST_F(ObjectLifetimeTest, AssetsGoOnlyWithTheFlagAndNeverTheRuntimesOwn) {
    rt::Material* material = rt::Material::CreateMaterial(nullptr, 0);
    const int id = material->GetInstanceID();
    rt::DestroyObjectHighLevel(material);
    EXPECT_EQ(rt::Object::IDToPointer(id), material);  // refused without the flag
    rt::DestroyObjectHighLevel(material, true);
    EXPECT_EQ(rt::Object::IDToPointer(id), nullptr);

    rt::Shader* shader = rt::Shader::GetDefault();
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(shader->IsPersistent());
    // The flag that removed the material has no effect on the persistent default shader, nor has
    // the delayed queue below.
    rt::DestroyObjectHighLevel(shader, true);
    EXPECT_EQ(rt::Shader::GetDefault(), shader);
    rt::DestroyObjectDelayed(shader);
    rt::ProcessDelayedDestruction();
    EXPECT_EQ(rt::Object::IDToPointer(shader->GetInstanceID()), shader);

    // A delayed destruction takes the assets scripts made.
    rt::Material* made = rt::Material::CreateMaterial(nullptr, 0);
    const int madeID = made->GetInstanceID();
    // No flag is passed, yet the material goes, unlike in the immediate call above, which refused
    // it.
    rt::DestroyObjectDelayed(made, 0.0f);
    rt::ProcessDelayedDestruction();
    EXPECT_EQ(rt::Object::IDToPointer(madeID), nullptr);
}

TEST_F(ObjectLifetimeTest, DelayedDestructionIsDueByTheRuntimeClock) {
    rt::GameObject* a = rt::GameObject::Create("a");
    rt::GameObject* b = rt::GameObject::Create("b");
    rt::GameObject* c = rt::GameObject::Create("c");
    const int ia = a->GetInstanceID(), ib = b->GetInstanceID(), ic = c->GetInstanceID();
    rt::DestroyObjectDelayed(a, -3.0f);                                          // as 0
    rt::DestroyObjectDelayed(b, std::numeric_limits<float>::quiet_NaN());        // as 0
    rt::DestroyObjectDelayed(c, 0.25f);
    // Each step advances the clock and then handles what is due. The third object is due 0.25
    // after the call: it survives at 0.1 and 0.2 and goes in the third step, at 0.3.
    rt::PlayerLoopStep(0.1f);
    EXPECT_EQ(rt::Object::IDToPointer(ia), nullptr);
    EXPECT_EQ(rt::Object::IDToPointer(ib), nullptr);
    EXPECT_EQ(rt::Object::IDToPointer(ic), c);
    rt::PlayerLoopStep(0.1f);
    EXPECT_EQ(rt::Object::IDToPointer(ic), c);
    rt::PlayerLoopStep(0.1f);
    EXPECT_EQ(rt::Object::IDToPointer(ic), nullptr);
}

TEST_F(ObjectLifetimeTest, ACloneCopiesComponentSettingsAndGivesTheMatchingComponent) {
    rt::GameObject* go = rt::GameObject::Create("cam");
    rt::Camera* camera = go->AddComponent<rt::Camera>();
    camera->SetFov(35.0f);
    camera->SetDepth(3.0f);
    camera->SetEnabled(false);
    rt::MeshRenderer* first = go->AddComponent<rt::MeshRenderer>();
    rt::MeshRenderer* second = go->AddComponent<rt::MeshRenderer>();
    // Only the second renderer is disabled, so the copy's enabled state helps show which of the
    // two was matched.
    second->SetEnabled(false);
    go->SetTag("MainCamera");
    go->SetIsStatic(true);

    // Cloning a component clones its whole game object and returns the component at the same place
    // in the copy.
    rt::Object* copy = rt::CloneObject(*second);
    auto* secondCopy = dynamic_cast<rt::MeshRenderer*>(copy);
    ASSERT_NE(secondCopy, nullptr);
    rt::GameObject* goCopy = secondCopy->GetGameObject();
    EXPECT_NE(goCopy, go);
    EXPECT_EQ(goCopy->GetName(), "cam(Clone)");
    EXPECT_EQ(goCopy->GetTag(), "MainCamera");
    EXPECT_TRUE(goCopy->IsStatic());
    EXPECT_FALSE(secondCopy->GetEnabled());
    // The transform comes first, then the camera and the two renderers in the order they were
    // added, so the second renderer is at index 3.
    ASSERT_EQ(goCopy->GetComponents().size(), 4u);
    EXPECT_EQ(goCopy->GetComponents()[3], secondCopy);
    EXPECT_NE(goCopy->GetComponents()[2], first);
    const rt::Camera* cameraCopy = goCopy->QueryComponent<rt::Camera>();
    ASSERT_NE(cameraCopy, nullptr);
    EXPECT_FLOAT_EQ(cameraCopy->GetFov(), 35.0f);
    EXPECT_FLOAT_EQ(cameraCopy->GetDepth(), 3.0f);
    EXPECT_FALSE(cameraCopy->GetEnabled());
    // An asset without a copy of its own does not clone.
    rt::Material* material = rt::Material::CreateMaterial(nullptr, 0);
    EXPECT_EQ(rt::CloneObject(*material), nullptr);
    delete material;
}

}  // namespace
