// GPointLight through the player loop: the two global shader vectors each frame (position and
// range, squared colour times squared intensity), the light that joined last winning, the
// globals kept when lights stop; its stored form of 36 bytes both ways and its type tree.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/runtime/behaviour/BehaviourManager.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/ShaderGlobals.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/serialize/Transfer.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/components/GPointLight.h"
#include "support/TransferLayoutWriter.h"

namespace {

// Drives lights through the same player loop a game uses and reads the result back from the
// process-wide shader globals, so the tests see what a shader would see. An active light joins the
// behaviour manager, the loop's Update step walks that manager, and each light writes the same two
// vectors, so a later one overwrites an earlier one. The stored form is checked apart from the
// loop, against bytes and a type tree built by hand. The extensions must be installed before a
// light can be added by its class name, so that happens during static initialisation.
const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

class GPointLightTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_installed);
        // The globals outlive a test, so a vector left by an earlier one would hide the unset
        // state the first test looks for.
        rt::ResetGlobalShaderProperties();
    }
    void TearDown() override {
        rt::GameObject::DestroyAll();
        rt::ResetGlobalShaderProperties();
        rt::GetTimeManager().Reset();
    }
    // The new object is active, so the light is in the behaviour manager as soon as this returns,
    // with no frame needed.
    static GPointLight* light(const std::string& name, const rt::Vector3f& at) {
        rt::GameObject* go = rt::GameObject::Create(name);
        go->GetTransform().SetPosition(at);
        return static_cast<GPointLight*>(go->AddComponent("GPointLight"));
    }
    // The global vector, or NaNs when it was never set.
    static rt::Vector4f global(const char* name) {
        const rt::MaterialPropertyBlock::VectorProp* v =
            rt::GetGlobalShaderProperties().FindVector(rt::PropertyToID(name));
        // NaN equals nothing, itself included, so expectGlobal fails on a vector that was never
        // set instead of matching some default.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return v ? v->value : rt::Vector4f(nan, nan, nan, nan);
    }
    static void expectGlobal(const char* name, const rt::Vector4f& want) {
        const rt::Vector4f got = global(name);
        EXPECT_FLOAT_EQ(want.x, got.x) << name;
        EXPECT_FLOAT_EQ(want.y, got.y) << name;
        EXPECT_FLOAT_EQ(want.z, got.z) << name;
        EXPECT_FLOAT_EQ(want.w, got.w) << name;
    }
};

TEST_F(GPointLightTest, EachFrameSetsThePositionRangeAndColour) {
    GPointLight* l = light("lamp", {0, 0, 0});
    EXPECT_EQ(rt::GetBehaviourManager().GetMembers(), std::vector<rt::Behaviour*>{l});
    EXPECT_TRUE(std::isnan(global("PointLightPos").x));  // nothing before the first Update
    rt::PlayerLoopStep(0.1f);
    expectGlobal("PointLightPos", {0, 0, 0, 14});
    // The default colour is 0.5 grey at intensity 1: 0.5 * 0.5 * 1 * 1 = 0.25 for each channel.
    expectGlobal("PointLightColor", {0.25f, 0.25f, 0.25f, 1});

    l->m_Color = rt::ColorRGBAf(1, 0.5f, 0, 0.2f);
    l->m_Intensity = 2;
    l->m_Range = 3.5f;
    l->GetTransform()->SetPosition({1, -2, 7.5f});
    rt::PlayerLoopStep(0.1f);
    expectGlobal("PointLightPos", {1, -2, 7.5f, 3.5f});
    // Intensity 2 gives a factor of 4: red 1 * 1 * 4 = 4, green 0.5 * 0.5 * 4 = 1, blue 0. The
    // fourth component stays 1 although the colour's alpha is 0.2.
    expectGlobal("PointLightColor", {4, 1, 0, 1});  // the alpha plays no part

    // A parent's move reaches the world position of the next frame.
    rt::GameObject* parent = rt::GameObject::Create("parent");
    parent->GetTransform().SetPosition({10, 0, 0});
    // Keeping the local position lets the parent's offset show: local x 1 plus the parent's 10
    // gives a world x of 11.
    l->GetTransform()->SetParent(&parent->GetTransform(), rt::kLocalPositionStays);
    rt::PlayerLoopStep(0.1f);
    expectGlobal("PointLightPos", {11, -2, 7.5f, 3.5f});

    rt::GameObject::Destroy(parent);  // a running light that goes leaves its manager
    EXPECT_TRUE(rt::GetBehaviourManager().IsEmpty());
    rt::PlayerLoopStep(0.1f);
}

TEST_F(GPointLightTest, TheLightThatJoinedLastWinsAndStoppedLightsLeaveTheirValues) {
    GPointLight* first = light("first", {1, 0, 0});
    GPointLight* second = light("second", {2, 0, 0});
    second->m_Intensity = 0.5f;
    rt::PlayerLoopStep(0.1f);
    expectGlobal("PointLightPos", {2, 0, 0, 14});
    // Squared twice over: colour 0.5 * 0.5 = 0.25 and intensity 0.5 * 0.5 = 0.25, so 0.25 * 0.25 =
    // 0.0625.
    expectGlobal("PointLightColor", {0.0625f, 0.0625f, 0.0625f, 1});

    // The first leaves and joins again: now it is the later one.
    first->SetEnabled(false);
    first->SetEnabled(true);
    rt::PlayerLoopStep(0.1f);
    expectGlobal("PointLightPos", {1, 0, 0, 14});

    // Stopped lights do not reset the globals.
    first->SetEnabled(false);
    // The two lights stop in different ways, one by its own switch and one through its object, and
    // both must leave the manager.
    second->GetGameObject()->SetActive(false);
    second->GetTransform()->SetPosition({9, 9, 9});
    rt::PlayerLoopStep(0.1f);
    expectGlobal("PointLightPos", {1, 0, 0, 14});
    expectGlobal("PointLightColor", {0.25f, 0.25f, 0.25f, 1});
    EXPECT_TRUE(rt::GetBehaviourManager().IsEmpty());
}

// Builds the expected bytes by hand in stored order: the behaviour part, range, four colour
// channels, intensity. The six floats take 24 bytes, which leaves 12 of the 36 for the behaviour
// part.
zvtest::TransferLayoutWriter lightLayout(int goID, bool enabled, float range, rt::ColorRGBAf c, float intensity) {
    zvtest::TransferLayoutWriter w;
    w.behaviourPart(goID, enabled).f32(range).f32(c.r).f32(c.g).f32(c.b).f32(c.a).f32(intensity);
    return w;
}

TEST_F(GPointLightTest, TheStoredFormIsThirtySixBytesBothWays) {
    GPointLight* l = light("lamp", {0, 0, 0});
    const int go = l->GetGameObject()->GetInstanceID();
    const zvtest::TransferLayoutWriter defaults = lightLayout(go, true, 14, {0.5f, 0.5f, 0.5f, 1}, 1);
    EXPECT_EQ(36u, defaults.size());
    EXPECT_EQ(defaults.bytes(), rt::WriteObjectToBytes(*l));

    const zvtest::TransferLayoutWriter in = lightLayout(go, true, 2.5f, {0.1f, 0.2f, 0.3f, 0.4f}, 3);
    ASSERT_TRUE(rt::ReadObjectFromBytes(*l, in.bytes().data(), in.size()));
    EXPECT_EQ(2.5f, l->m_Range);
    EXPECT_EQ(rt::ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), l->m_Color);
    EXPECT_EQ(3.0f, l->m_Intensity);
    EXPECT_EQ(in.bytes(), rt::WriteObjectToBytes(*l));
    EXPECT_FALSE(rt::ReadObjectFromBytes(*l, in.bytes().data(), 35));  // the intensity cut short
    EXPECT_EQ(3.0f, l->m_Intensity);

    zvtest::TypeTreeBuilder tree("GPointLight");
    tree.behaviourPart().field("float", "m_Range", 4, 0);
    tree.begin("ColorRGBA", "m_Color", 0x200000);
    for (const char* c : {"r", "g", "b", "a"}) tree.field("float", c, 4, 1);
    tree.end().field("float", "m_Intensity", 4, 0);
    // The bytes hold no field names, so a renamed field would show up only in this comparison.
    EXPECT_EQ(tree.root().Dump(), rt::GenerateTypeTree(*l).Dump());
}

}  // namespace
