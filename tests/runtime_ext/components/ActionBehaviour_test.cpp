// ActionBehaviour's timelines on the runtime's virtual clock, frame by frame: when the
// hierarchy is hidden and shown, the fade and dissolve values in the renderers' property
// blocks, the out-phase's end, the Animation's restart, and the edge cases (a negative delay,
// no out-phase, both in-phases, disabling during the delay, a renderer destroyed during the
// run, a show delay that is not finite, a first renderer without material). The speed
// setting from scripts (SetSpeedInHierarchy) is checked through the ZVNEngine binding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/animation/Animation.h"
#include "platform/runtime/animation/AnimationClip.h"
#include "platform/runtime/behaviour/BehaviourManager.h"
#include "platform/runtime/behaviour/DelayedCallManager.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/ObjectUtility.h"
#include "platform/runtime/scene/Renderer.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/components/ActionBehaviour.h"
#include "support/TbxStateFixture.h"

namespace {

const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

const float kFrame = 0.25f;  // exact in binary, so the clock adds up exactly

struct Settings {
    float delayIn = 0, delayOut = 0, fade = 0, dissolve = 0, fadeIn = 0, dissolveIn = 0;
    bool tint = false;
};

// root (a cube with a material whose "_Color" and "_TintColor" alphas are 0.8 and 0.4) with a
// child cube; the timed show on the root.
class ActionBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_installed);
        root = rt::GameObject::CreatePrimitive(rt::kPrimitiveCube);
        kid = rt::GameObject::CreatePrimitive(rt::kPrimitiveCube);
        kid->GetTransform().SetParent(&root->GetTransform());
        material = rt::Material::CreateMaterial(nullptr, 0);
        material->SetColor(rt::PropertyToID("_Color"), rt::ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f));
        material->SetColor(rt::PropertyToID("_TintColor"), rt::ColorRGBAf(1.0f, 0.5f, 0.25f, 0.4f));
        rootRenderer()->SetMaterial(material, 0);
    }
    void TearDown() override {
        rt::GameObject::DestroyAll();
        rt::GetDelayedCallManager().Clear();
        rt::GetTimeManager().Reset();
        delete material;
    }
    rt::Renderer* rootRenderer() const { return root->QueryComponent<rt::Renderer>(); }
    rt::Renderer* kidRenderer() const { return kid->QueryComponent<rt::Renderer>(); }

    // Added to the inactive hierarchy, configured, then activated: the run starts at the
    // current time.
    ActionBehaviour* start(const Settings& s) {
        root->SetActive(false);
        ActionBehaviour* a = static_cast<ActionBehaviour*>(root->AddComponent("ActionBehaviour"));
        a->m_DelayIn = s.delayIn;
        a->m_DelayOut = s.delayOut;
        a->m_Fade = s.fade;
        a->m_Dissolve = s.dissolve;
        a->m_FadeIn = s.fadeIn;
        a->m_DissolveIn = s.dissolveIn;
        a->m_TintColor = s.tint;
        root->SetActive(true);
        return a;
    }

    // What a frame shows: each renderer's visibility (1/0, root first), then the root's
    // property-block value ("a=" the fade colour's alpha, "th=" the threshold), then "m"
    // while the component is in BehaviourManager.
    std::string observe(const ActionBehaviour* a) const {
        std::string s;
        if (!rootRenderer()) return "no root renderer";
        s += rootRenderer()->GetVisible() ? '1' : '0';
        if (kid) s += kidRenderer()->GetVisible() ? '1' : '0';
        const rt::MaterialPropertyBlock& block = rootRenderer()->GetPropertyBlock();
        char text[64];
        for (int id : {rt::PropertyToID("_Color"), rt::PropertyToID("_TintColor")})
            if (const rt::MaterialPropertyBlock::VectorProp* v = block.FindVector(id)) {
                std::snprintf(text, sizeof(text), " a=%g", v->value.w);
                s += text;
            }
        if (const rt::MaterialPropertyBlock::FloatProp* f = block.FindFloat(rt::PropertyToID("_Threshold"))) {
            std::snprintf(text, sizeof(text), " th=%g", f->value);
            s += text;
        }
        for (rt::Behaviour* b : rt::GetBehaviourManager().GetMembers())
            if (b == a) s += " m";
        return s;
    }
    // The observation after each of `count` frames.
    std::vector<std::string> play(const ActionBehaviour* a, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            rt::PlayerLoopStep(kFrame);
            out.push_back(observe(a));
        }
        return out;
    }

    rt::GameObject* root = nullptr;
    rt::GameObject* kid = nullptr;
    rt::Material* material = nullptr;
};

typedef std::vector<std::string> Frames;

// The component starts at time 0; the show step of a zero delay comes at the first pass, in
// frame 1 (clock 0.25), so the show time is 0.25 and t = clock - 0.25 from there on.
TEST_F(ActionBehaviourTest, TheTimelinesFrameByFrame) {
    struct Case {
        const char* name;
        Settings settings;
        Frames expected;
    };
    Settings delayIn2;
    delayIn2.delayIn = 2;
    Settings noOut;
    noOut.fadeIn = 1;
    Settings fadeOut;
    fadeOut.delayOut = 3;
    fadeOut.fade = 1;
    Settings bare;
    bare.delayOut = 3;
    Settings both;
    both.delayOut = 5;
    both.fadeIn = 1;
    both.dissolveIn = 2;
    Settings fadeIn;
    fadeIn.delayOut = 5;
    fadeIn.fadeIn = 1;
    fadeIn.tint = true;
    Settings dissolveOut;
    dissolveOut.delayOut = 1;
    dissolveOut.dissolve = 1;
    const Case kCases[] = {
        {"hidden for 2 seconds, then shown for good without joining the manager", delayIn2,
         {"00", "00", "00", "00", "00", "00", "00", "11", "11", "11"}},
        {"an in-phase without an out-phase: in the manager, nothing applied", noOut, {"11 m", "11 m", "11 m", "11 m", "11 m", "11 m"}},
        {"a fade out after 3 seconds: from the base alpha 0.8 down, then hidden at t = 4", fadeOut,
         {"11 m", "11 m", "11 m", "11 m", "11 m", "11 m", "11 m", "11 m", "11 m", "11 m", "11 m", "11 m",
          "11 m", "11 a=0.6 m", "11 a=0.4 m", "11 a=0.2 m", "00 a=0.2 m", "00 a=0.2 m"}},
        {"no out-phase length: hidden at the first frame past 3 seconds", bare,
         {"11 m", "11 m", "11 m", "11 m", "11 m", "11 m", "11 m", "11 m", "11 m", "11 m", "11 m", "11 m",
          "11 m", "00 m", "00 m"}},
        {"fade-in and dissolve-in together: one second of dissolving from 1", both,
         {"11 th=1 m", "11 th=0.75 m", "11 th=0.5 m", "11 th=0.25 m", "11 th=0.25 m", "11 th=0.25 m"}},
        {"a fade-in of the tint colour (base alpha 0.4), never reaching it", fadeIn,
         {"11 a=0 m", "11 a=0.1 m", "11 a=0.2 m", "11 a=0.3 m", "11 a=0.3 m"}},
        {"a dissolve out after one second", dissolveOut,
         {"11 m", "11 m", "11 m", "11 m", "11 m", "11 th=0.25 m", "11 th=0.5 m", "11 th=0.75 m", "00 th=0.75 m",
          "00 th=0.75 m"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        rt::GetTimeManager().Reset();
        ActionBehaviour* a = start(c.settings);
        EXPECT_EQ(c.expected, play(a, static_cast<int>(c.expected.size())));
        rt::DestroyObjectHighLevel(a);
        rootRenderer()->SetVisible(true);
        kidRenderer()->SetVisible(true);
        rootRenderer()->ClearPropertyBlock();
    }
}

TEST_F(ActionBehaviourTest, TheFadeKeepsTheBaseColourAndTheEndEmptiesTheList) {
    Settings s;
    s.delayOut = 0.5f;
    s.fade = 1;
    ActionBehaviour* a = start(s);
    EXPECT_EQ(2u, a->GetRendererIDs().size());
    play(a, 4);  // t = 0.75: the fade has begun
    const rt::MaterialPropertyBlock::VectorProp* v =
        kidRenderer()->GetPropertyBlock().FindVector(rt::PropertyToID("_Color"));
    ASSERT_NE(nullptr, v);  // every renderer gets it
    EXPECT_FLOAT_EQ(0.2f, v->value.x);
    EXPECT_FLOAT_EQ(0.4f, v->value.y);
    EXPECT_FLOAT_EQ(0.6f, v->value.z);
    EXPECT_FLOAT_EQ(0.6f, v->value.w);
    EXPECT_NE(0u, kidRenderer()->GetCustomPropertiesHash());
    const unsigned hash = kidRenderer()->GetCustomPropertiesHash();
    play(a, 1);
    EXPECT_NE(hash, kidRenderer()->GetCustomPropertiesHash());
    play(a, 4);
    EXPECT_TRUE(a->GetRendererIDs().empty());
    EXPECT_FALSE(rootRenderer()->GetVisible());
    // A new run starts from the first step: blocks cleared, shown again after its delay 0.
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_TRUE(rootRenderer()->GetPropertyBlock().IsEmpty());
    EXPECT_EQ("11 m", play(a, 1).back());
}

TEST_F(ActionBehaviourTest, ANegativeDelayLeavesVisibilityAndClearsTheBlocks) {
    rootRenderer()->GetPropertyBlockForChange().AddFloat(rt::PropertyToID("_Threshold"), 0.5f);
    kidRenderer()->SetVisible(false);
    Settings s;
    s.delayIn = -1;
    s.delayOut = 1;
    s.fade = 1;
    ActionBehaviour* a = start(s);
    EXPECT_TRUE(rootRenderer()->GetPropertyBlock().IsEmpty());
    EXPECT_EQ((Frames{"10", "10", "10"}), play(a, 3));
    EXPECT_EQ(0, rt::GetDelayedCallManager().GetPendingCount());
}

TEST_F(ActionBehaviourTest, DisablingDuringTheDelayLeavesTheHierarchyHidden) {
    Settings s;
    s.delayIn = 1;
    ActionBehaviour* a = start(s);
    play(a, 2);
    a->SetEnabled(false);
    EXPECT_EQ(0, rt::GetDelayedCallManager().GetPendingCount());
    EXPECT_EQ((Frames{"00", "00", "00", "00"}), play(a, 4));
}

TEST_F(ActionBehaviourTest, AShowDelayThatIsNotFiniteSchedulesNothing) {
    for (float scale : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        Settings s;
        s.delayIn = 0;  // 0 x infinity is not a number
        ActionBehaviour* a = start(s);
        a->SetEnabled(false);
        a->SetTimeScale(scale);
        a->SetEnabled(true);
        EXPECT_EQ(0, rt::GetDelayedCallManager().GetPendingCount());
        EXPECT_EQ((Frames{"00", "00"}), play(a, 2));
        rt::DestroyObjectHighLevel(a);
    }
}

TEST_F(ActionBehaviourTest, RenderersDestroyedDuringTheRunAreSkipped) {
    Settings s;
    s.delayIn = 0.5f;
    s.delayOut = 0.5f;
    s.fade = 1;
    ActionBehaviour* a = start(s);
    rt::GameObject::Destroy(kid);
    kid = nullptr;
    EXPECT_EQ((Frames{"0", "1 m", "1 m", "1 m", "1 a=0.6 m"}), play(a, 5));
    // The first renderer gone before the show: the next one gives the colour.
    rt::GameObject::DestroyAll();
    rt::GetTimeManager().Reset();
    root = rt::GameObject::CreatePrimitive(rt::kPrimitiveCube);
    kid = rt::GameObject::CreatePrimitive(rt::kPrimitiveCube);
    kid->GetTransform().SetParent(&root->GetTransform());
    kidRenderer()->SetMaterial(material, 0);
    s.delayIn = 0.25f;
    a = start(s);
    rt::DestroyObjectHighLevel(rootRenderer());
    play(a, 1);
    EXPECT_FLOAT_EQ(0.8f, a->GetBaseAlpha());
}

TEST_F(ActionBehaviourTest, TheFirstRunsBaseColourIsWhiteWithoutAMaterial) {
    rootRenderer()->SetMaterial(nullptr, 0);
    Settings s;
    s.delayOut = 5;
    s.fadeIn = 1;
    ActionBehaviour* a = start(s);
    play(a, 2);  // t = 0.25
    const rt::MaterialPropertyBlock::VectorProp* v =
        rootRenderer()->GetPropertyBlock().FindVector(rt::PropertyToID("_Color"));
    ASSERT_NE(nullptr, v);
    EXPECT_FLOAT_EQ(1.0f, v->value.x);
    EXPECT_FLOAT_EQ(1.0f, v->value.y);
    EXPECT_FLOAT_EQ(1.0f, v->value.z);
    EXPECT_FLOAT_EQ(0.25f, v->value.w);
}

TEST_F(ActionBehaviourTest, TheAnimationIsStoppedWhileHiddenAndPlayedFromTheStartAtTheShow) {
    rt::Animation* anim = root->AddComponent<rt::Animation>();
    auto clip = std::make_shared<rt::AnimationClip>("spin");
    clip->SetWrapMode(rt::kWrapLoop);
    clip->SetCurve("", "m_LocalPosition.y", rt::AnimationCurve::Linear(0, 0, 1, 1));
    anim->GetLegacyAnimation().AddClip(clip, "spin");
    anim->GetLegacyAnimation().SetClip(clip);
    anim->GetLegacyAnimation().PlayDefaultAnimation();
    Settings s;
    s.delayIn = 0.5f;
    s.delayOut = 0.5f;
    ActionBehaviour* a = start(s);
    EXPECT_FALSE(anim->GetEnabled());
    EXPECT_FALSE(anim->GetLegacyAnimation().IsPlaying());
    play(a, 2);  // the show at clock 0.5
    EXPECT_TRUE(anim->GetEnabled());
    EXPECT_TRUE(anim->GetLegacyAnimation().IsPlaying());
    play(a, 3);  // past the out-phase, which has no length: the end
    EXPECT_FALSE(anim->GetEnabled());
}

class ActionBehaviourSpeedTest : public zvtest::TbxStateTest {
protected:
    void TearDown() override {
        TbxStateTest::TearDown();
        rt::GetDelayedCallManager().Clear();
    }
};

TEST_F(ActionBehaviourSpeedTest, SpeedTwoHalvesTheShowDelayFromTheNextRun) {
    ASSERT_TRUE(s_installed);
    rt::GameObject* root = rt::GameObject::CreatePrimitive(rt::kPrimitiveCube);
    rt::GameObject* kid = rt::GameObject::CreatePrimitive(rt::kPrimitiveCube);
    kid->GetTransform().SetParent(&root->GetTransform());
    root->SetName("root");
    ActionBehaviour* inner = static_cast<ActionBehaviour*>(kid->AddComponent("ActionBehaviour"));
    ActionBehaviour* a = static_cast<ActionBehaviour*>(root->AddComponent("ActionBehaviour"));
    a->SetEnabled(false);
    a->m_DelayIn = 2;
    ASSERT_EQ("", run("GameObject.Find('root'):SetSpeedInHierarchy(2)"));
    EXPECT_FLOAT_EQ(0.5f, a->GetTimeScale());
    EXPECT_FLOAT_EQ(0.5f, inner->GetTimeScale());
    inner->SetEnabled(false);
    a->SetEnabled(true);
    rt::Renderer* r = root->QueryComponent<rt::Renderer>();
    int hiddenFrames = 0;
    for (int i = 0; i < 12; ++i) {
        rt::PlayerLoopStep(kFrame);
        if (!r->GetVisible()) ++hiddenFrames;
    }
    EXPECT_EQ(3, hiddenFrames);  // shown at clock 1.0, the fourth frame
    // A speed of 0: the next run never shows.
    ASSERT_EQ("", run("GameObject.Find('root'):SetSpeedInHierarchy(0)"));
    a->SetEnabled(false);
    a->SetEnabled(true);
    for (int i = 0; i < 12; ++i) rt::PlayerLoopStep(kFrame);
    EXPECT_FALSE(r->GetVisible());
}

}  // namespace
