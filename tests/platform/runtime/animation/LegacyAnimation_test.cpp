// The legacy animation machinery over a small hierarchy of fake targets: playing, fading,
// blending over layers and mixing transforms, wrap modes, queues, events and the states'
// life. Expected values are worked out here from the curves and the weights.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/animation/LegacyAnimation.h"

using namespace rt;

namespace {

struct FakeTarget : AnimationTarget {
    Vector3f position, scale{1, 1, 1};
    Quaternionf rotation;
    std::map<std::string, float> floats;
    int writes = 0;
    Vector3f GetLocalPosition() const override { return position; }
    void SetLocalPosition(const Vector3f& p) override { position = p, ++writes; }
    Quaternionf GetLocalRotation() const override { return rotation; }
    void SetLocalRotation(const Quaternionf& q) override { rotation = q, ++writes; }
    Vector3f GetLocalScale() const override { return scale; }
    void SetLocalScale(const Vector3f& s) override { scale = s, ++writes; }
    bool GetFloat(const std::string& a, float* v) const override {
        auto it = floats.find(a);
        if (it == floats.end()) return false;
        *v = it->second;
        return true;
    }
    bool SetFloat(const std::string& a, float v) override {
        if (!floats.count(a)) return false;
        floats[a] = v;
        return true;
    }
};

// "" the root, "arm" below it, "arm/hand" below that.
struct Rig : AnimationBindingResolver {
    FakeTarget root, arm, hand;
    AnimationTarget* ResolveAnimationTarget(const std::string& path) override {
        if (path.empty()) return &root;
        if (path == "arm") return &arm;
        if (path == "arm/hand") return &hand;
        return nullptr;
    }
};

struct Recorder : AnimationEventReceiver {
    std::vector<AnimationEvent> fired;
    std::function<void(const AnimationEvent&)> also;
    void FireAnimationEvent(const AnimationEvent& e) override {
        fired.push_back(e);
        if (also) also(e);
    }
};

// A clip whose every listed path moves x linearly from a to b over `length` seconds.
std::shared_ptr<AnimationClip> Slide(const std::string& name, float a, float b, float length = 1.0f,
                                     std::vector<std::string> paths = {""}) {
    auto clip = std::make_shared<AnimationClip>(name);
    for (const std::string& p : paths) clip->SetCurve(p, "m_LocalPosition.x", AnimationCurve::Linear(0, a, length, b));
    return clip;
}

class Animation : public ::testing::Test {
protected:
    void SetUp() override {
        anim.SetResolver(&rig);
        anim.SetEventReceiver(&events);
    }
    Rig rig;
    Recorder events;
    LegacyAnimation anim;
};

}  // namespace

TEST_F(Animation, StatesFollowTheClipList) {
    auto idle = Slide("idle", 0, 0);
    anim.AddClip(idle, "idle");
    anim.AddClip(Slide("run", 0, 10), "run");
    anim.BuildAnimationStates();
    ASSERT_EQ(anim.GetStateCount(), 2);
    EXPECT_EQ(anim.GetClipCount(), 2);
    EXPECT_EQ(anim.GetStateAtIndex(0)->GetName(), "idle");
    EXPECT_EQ(anim.GetStateAtIndex(1)->GetName(), "run");
    EXPECT_EQ(anim.GetStateAtIndex(2), nullptr);
    EXPECT_EQ(anim.GetState("walk"), nullptr);
    EXPECT_EQ(anim.GetState("idle")->GetClip(), idle.get());

    // Under another name: a copy; under a name in use: that state takes the clip.
    anim.AddClip(idle, "rest");
    EXPECT_NE(anim.GetState("rest")->GetClip(), idle.get());
    EXPECT_EQ(anim.GetState("rest")->GetClip()->GetName(), "rest");
    auto idle2 = Slide("idle", 1, 1);
    AnimationState* kept = anim.GetState("idle");
    anim.AddClip(idle2, "idle");
    EXPECT_EQ(anim.GetState("idle"), kept);
    EXPECT_EQ(kept->GetClip(), idle2.get());
    EXPECT_EQ(anim.GetStateCount(), 3);
    anim.AddClip(nullptr, "x");
    EXPECT_EQ(anim.GetStateCount(), 3);

    // Frames of a clip as a clip of their own.
    auto walk = Slide("walk", 0, 60, 2.0f);
    walk->SetFrameRate(30);
    anim.AddClip(walk, "step", 15, 45, false);
    AnimationState* step = anim.GetState("step");
    ASSERT_NE(step, nullptr);
    EXPECT_NEAR(step->GetLength(), 1.0f, 1e-5f);
    // Removing the source clip takes its copies along.
    anim.RemoveClip(walk.get());
    EXPECT_EQ(anim.GetState("step"), nullptr);
}

TEST_F(Animation, PlayStopsTheOthersOfItsLayer) {
    anim.AddClip(Slide("idle", 1, 1), "idle");
    anim.AddClip(Slide("run", 0, 10), "run");
    anim.AddClip(Slide("wave", 5, 5), "wave");
    anim.GetState("wave")->SetLayer(1);
    EXPECT_FALSE(anim.PlayDefaultAnimation());  // no default clip
    EXPECT_FALSE(anim.Play("walk"));
    EXPECT_FALSE(anim.PlayAtIndex(3));
    EXPECT_FALSE(anim.IsPlaying());

    ASSERT_TRUE(anim.Play("idle"));
    ASSERT_TRUE(anim.Play("wave"));
    ASSERT_TRUE(anim.PlayAtIndex(1));  // run: stops idle, not wave
    EXPECT_FALSE(anim.GetState("idle")->GetEnabled());
    EXPECT_TRUE(anim.GetState("wave")->GetEnabled());
    EXPECT_TRUE(anim.IsPlaying("run"));
    EXPECT_EQ(anim.GetState("run")->GetWeight(), 1.0f);
    ASSERT_TRUE(anim.Play("idle", kStopAll));
    EXPECT_FALSE(anim.GetState("wave")->GetEnabled());
    EXPECT_FALSE(anim.GetState("run")->GetEnabled());

    anim.SetClip(anim.GetState("run")->GetClipRef());
    EXPECT_TRUE(anim.PlayDefaultAnimation());
    EXPECT_TRUE(anim.IsPlaying("run"));
    anim.Stop();
    EXPECT_FALSE(anim.IsPlaying());

    // A default clip not in the list is added for it.
    auto spin = Slide("spin", 0, 1);
    anim.SetClip(spin);
    EXPECT_TRUE(anim.PlayDefaultAnimation());
    EXPECT_EQ(anim.GetState("spin")->GetClip(), spin.get());
}

TEST_F(Animation, SampleWritesTheCurvesIntoTheTargets) {
    auto clip = std::make_shared<AnimationClip>("pose");
    clip->SetCurve("", "m_LocalPosition.y", AnimationCurve::Linear(0, 0, 2, 4));
    clip->SetCurve("arm", "localScale.z", AnimationCurve::Linear(0, 1, 2, 3));
    const Quaternionf turned = Quaternionf::AxisAngle({0, 0, 1}, 1.0f);
    clip->SetCurve("arm/hand", "m_LocalRotation.z", AnimationCurve::Constant(0, 2, turned.z));
    clip->SetCurve("arm/hand", "m_LocalRotation.w", AnimationCurve::Constant(0, 2, turned.w));
    clip->SetCurve("arm", "glow", AnimationCurve::Linear(0, 0, 2, 1));
    clip->SetCurve("missing", "m_LocalPosition.x", AnimationCurve::Linear(0, 0, 2, 1));
    anim.AddClip(clip, "pose");
    rig.root.position = {7, 8, 9};
    rig.arm.floats["glow"] = 0.0f;

    AnimationState* s = anim.GetState("pose");
    anim.Play("pose");
    s->SetTime(0.5f);
    anim.Sample();
    // Components without curves keep their values.
    EXPECT_EQ(rig.root.position, Vector3f(7, 1, 9));
    EXPECT_FLOAT_EQ(rig.arm.scale.z, 1.5f);
    EXPECT_EQ(rig.arm.scale.x, 1.0f);
    EXPECT_NEAR(rig.hand.rotation.z, turned.z, 1e-6f);
    EXPECT_NEAR(rig.hand.rotation.w, turned.w, 1e-6f);
    EXPECT_FLOAT_EQ(rig.arm.floats["glow"], 0.25f);

    // Stepping moves time by speed; a stopped animation writes nothing.
    s->SetSpeed(2.0f);
    anim.Update(0.25f);
    EXPECT_FLOAT_EQ(s->GetTime(), 1.0f);
    EXPECT_FLOAT_EQ(rig.root.position.y, 2.0f);
    anim.Stop();
    const int writes = rig.root.writes;
    anim.Update(0.1f);
    anim.Sample();
    EXPECT_EQ(rig.root.writes, writes);
}

TEST_F(Animation, CrossFadeAndBlendMoveWeightsOverFrames) {
    anim.AddClip(Slide("idle", 2, 2), "idle");
    anim.AddClip(Slide("run", 10, 10), "run");
    anim.GetState("idle")->SetWrapMode(kWrapLoop);
    anim.GetState("run")->SetWrapMode(kWrapLoop);
    anim.Play("idle");
    anim.Update(0.1f);
    EXPECT_FLOAT_EQ(rig.root.position.x, 2.0f);

    ASSERT_TRUE(anim.CrossFade("run", 0.5f));
    AnimationState* idle = anim.GetState("idle");
    AnimationState* run = anim.GetState("run");
    for (int frame = 1; frame <= 4; ++frame) {
        anim.Update(0.1f);
        const float wr = 0.2f * frame, wi = 1.0f - wr;
        EXPECT_NEAR(run->GetWeight(), wr, 1e-5f) << frame;
        EXPECT_NEAR(idle->GetWeight(), wi, 1e-5f) << frame;
        EXPECT_NEAR(rig.root.position.x, (2 * wi + 10 * wr) / (wi + wr), 1e-4f) << frame;
    }
    anim.Update(0.1f);
    EXPECT_FLOAT_EQ(run->GetWeight(), 1.0f);
    EXPECT_FALSE(idle->GetEnabled());  // faded out, so stopped
    EXPECT_FLOAT_EQ(rig.root.position.x, 10.0f);

    // Blend moves one weight, nothing else; weights are normalised.
    ASSERT_TRUE(anim.Blend("idle", 0.5f, 0.25f));
    EXPECT_EQ(idle->GetWeight(), 0.0f);
    for (int frame = 1; frame <= 5; ++frame) anim.Update(0.05f);
    EXPECT_NEAR(idle->GetWeight(), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(run->GetWeight(), 1.0f);
    EXPECT_NEAR(rig.root.position.x, (2 * 0.5f + 10 * 1.0f) / 1.5f, 1e-4f);
    anim.Update(1.0f);
    EXPECT_NEAR(idle->GetWeight(), 0.5f, 1e-5f);
    // A blend to nothing keeps the state playing; a single state plays fully at any weight.
    anim.Blend("run", 0.0f, 0.0f);
    EXPECT_TRUE(run->GetEnabled());
    anim.Update(0.1f);
    EXPECT_FLOAT_EQ(rig.root.position.x, 2.0f);

    // A cross-fade of no length is a play.
    ASSERT_TRUE(anim.CrossFadeAtIndex(1, 0.0f));
    EXPECT_FALSE(idle->GetEnabled());
    EXPECT_FALSE(anim.CrossFadeAtIndex(5));
}

TEST_F(Animation, LayersTakeWeightFirstAndMixingTransformsLimitStates) {
    anim.AddClip(Slide("walk", 1, 1, 1.0f, {"", "arm", "arm/hand"}), "walk");
    anim.AddClip(Slide("wave", 5, 5, 1.0f, {"", "arm", "arm/hand"}), "wave");
    AnimationState* walk = anim.GetState("walk");
    AnimationState* wave = anim.GetState("wave");
    walk->SetWrapMode(kWrapLoop);
    wave->SetWrapMode(kWrapLoop);
    wave->SetLayer(1);
    anim.Play("walk");
    anim.Play("wave");
    wave->SetWeight(0.6f);
    anim.Sample();
    // The upper layer takes 0.6, the lower the 0.4 left.
    EXPECT_NEAR(rig.root.position.x, 0.6f * 5 + 0.4f * 1, 1e-5f);

    // Limited to the arm, not the hand: the hand and the root get the walk alone.
    wave->AddMixingTransform("arm", false);
    anim.Sample();
    EXPECT_NEAR(rig.arm.position.x, 0.6f * 5 + 0.4f * 1, 1e-5f);
    EXPECT_FLOAT_EQ(rig.hand.position.x, 1.0f);
    EXPECT_FLOAT_EQ(rig.root.position.x, 1.0f);
    wave->AddMixingTransform("arm", true);  // now the hand too
    anim.Sample();
    EXPECT_NEAR(rig.hand.position.x, 3.4f, 1e-5f);
    EXPECT_TRUE(wave->RemoveMixingTransform("arm"));
    EXPECT_FALSE(wave->RemoveMixingTransform("arm"));

    // Two states of one layer that ask for more than is left are scaled into it.
    anim.AddClip(Slide("jump", 9, 9, 1.0f, {""}), "jump");
    AnimationState* jump = anim.GetState("jump");
    jump->SetWrapMode(kWrapLoop);
    jump->SetLayer(1);
    jump->SetEnabled(true);
    jump->SetWeight(0.6f);
    anim.Sample();
    // Layer 1 asks 1.2: scaled to 1, so the walk gets nothing.
    EXPECT_NEAR(rig.root.position.x, (0.5f * 5 + 0.5f * 9), 1e-5f);
}

TEST_F(Animation, AdditiveStatesAddTheirChange) {
    anim.AddClip(Slide("base", 1, 1), "base");
    anim.AddClip(Slide("lean", 3, 5, 1.0f), "lean");
    AnimationState* lean = anim.GetState("lean");
    lean->SetBlendMode(kBlendModeAdditive);
    lean->SetLayer(1);
    anim.Play("base");
    anim.Blend("lean", 0.5f, 0.0f);
    lean->SetTime(0.5f);  // lean at 4: 1 more than its first frame
    anim.Sample();
    EXPECT_NEAR(rig.root.position.x, 1 + 0.5f * 1, 1e-5f);
}

TEST_F(Animation, RotationsBlendTheShortWay) {
    auto clipAt = [](const char* name, float radians, bool negate) {
        Quaternionf q = Quaternionf::AxisAngle({0, 1, 0}, radians);
        if (negate) q = {-q.x, -q.y, -q.z, -q.w};
        auto clip = std::make_shared<AnimationClip>(name);
        clip->SetCurve("", "m_LocalRotation.x", AnimationCurve::Constant(0, 1, q.x));
        clip->SetCurve("", "m_LocalRotation.y", AnimationCurve::Constant(0, 1, q.y));
        clip->SetCurve("", "m_LocalRotation.z", AnimationCurve::Constant(0, 1, q.z));
        clip->SetCurve("", "m_LocalRotation.w", AnimationCurve::Constant(0, 1, q.w));
        return clip;
    };
    anim.AddClip(clipAt("a", 0.0f, false), "a");
    anim.AddClip(clipAt("b", 1.5f, true), "b");  // the same rotation written the long way
    anim.Play("a");
    anim.Blend("b", 1.0f, 0.0f);
    anim.Sample();
    const Quaternionf want = Quaternionf::AxisAngle({0, 1, 0}, 0.75f);
    EXPECT_NEAR(std::fabs(Dot(rig.root.rotation, want)), 1.0f, 1e-5f);
}

TEST_F(Animation, WrapModesDecideWhereTimeGoes) {
    struct Case {
        WrapMode mode;
        float steps;  // of 0.25 s on a clip of 1 s
        bool playing;
        float x;      // of a slide from 0 to 4
    } cases[] = {
        {kWrapOnce, 3, true, 3.0f},      {kWrapOnce, 4, false, 4.0f},     {kWrapOnce, 6, false, 4.0f},
        {kWrapLoop, 5, true, 1.0f},      {kWrapLoop, 9, true, 1.0f},      {kWrapPingPong, 5, true, 3.0f},
        {kWrapPingPong, 7, true, 1.0f},  {kWrapClampForever, 9, true, 4.0f},
        {kWrapDefault, 4, false, 4.0f},  // falls to the animation's wrap mode, then Once
    };
    for (const Case& c : cases) {
        LegacyAnimation a;
        Rig r;
        a.SetResolver(&r);
        a.AddClip(Slide("s", 0, 4), "s");
        a.GetState("s")->SetWrapMode(c.mode);
        a.Play("s");
        for (int i = 0; i < c.steps; ++i) a.Update(0.25f);
        EXPECT_EQ(a.IsPlaying(), c.playing) << c.mode << " " << c.steps;
        EXPECT_NEAR(r.root.position.x, c.x, 1e-4f) << c.mode << " " << c.steps;
        if (!c.playing) {
            EXPECT_EQ(a.GetState("s")->GetTime(), 0.0f);  // stopped and rewound
        }
    }
    // The animation's wrap mode stands in for a state's default.
    LegacyAnimation a;
    Rig r;
    a.SetResolver(&r);
    a.SetWrapMode(kWrapLoop);
    a.AddClip(Slide("s", 0, 4), "s");
    a.Play("s");
    for (int i = 0; i < 5; ++i) a.Update(0.25f);
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_NEAR(r.root.position.x, 1.0f, 1e-4f);
}

TEST_F(Animation, TimesAndSpeedsInBothForms) {
    anim.AddClip(Slide("s", 0, 1, 2.0f), "s");
    AnimationState* s = anim.GetState("s");
    EXPECT_EQ(s->GetLength(), 2.0f);
    s->SetNormalizedTime(0.25f);
    EXPECT_FLOAT_EQ(s->GetTime(), 0.5f);
    s->SetTime(1.5f);
    EXPECT_FLOAT_EQ(s->GetNormalizedTime(), 0.75f);
    s->SetNormalizedSpeed(0.5f);
    EXPECT_FLOAT_EQ(s->GetSpeed(), 1.0f);
    s->SetSpeed(4.0f);
    EXPECT_FLOAT_EQ(s->GetNormalizedSpeed(), 2.0f);
    anim.Rewind("s");
    EXPECT_EQ(s->GetTime(), 0.0f);
}

TEST_F(Animation, EventsFireAsTimePassesThem) {
    auto clip = Slide("walk", 0, 1);
    for (float t : {0.0f, 0.5f, 1.0f}) {
        AnimationEvent e;
        e.time = t;
        e.functionName = "At";
        e.floatParameter = t;
        e.stringParameter = "step";
        clip->AddEvent(e);
    }
    anim.AddClip(clip, "walk");
    AnimationState* walk = anim.GetState("walk");
    walk->SetWrapMode(kWrapLoop);
    anim.Play("walk");
    std::vector<float> want;
    // Steps of 0.3 s over 2.4 s: the start, then each time once per cycle (1.0 and the
    // next cycle's 0.0 fall on one instant: both fire, the cycle's end first).
    const float passes[] = {0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f};
    for (int i = 0; i < 8; ++i) anim.Update(0.3f);
    want.assign(std::begin(passes), std::end(passes));
    ASSERT_EQ(events.fired.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(events.fired[i].floatParameter, want[i]) << i;
        EXPECT_EQ(events.fired[i].animationState, walk);
        EXPECT_EQ(events.fired[i].stringParameter, "step");
    }

    // Setting the time skips what lies between; playing backwards fires going back.
    events.fired.clear();
    walk->SetTime(0.75f);
    walk->SetSpeed(-1.0f);
    anim.Update(0.5f);  // 0.75 down to 0.25
    ASSERT_EQ(events.fired.size(), 1u);
    EXPECT_EQ(events.fired[0].floatParameter, 0.5f);

    // A state at weight 0 fires nothing.
    events.fired.clear();
    walk->SetWeight(0.0f);
    anim.Update(2.0f);
    EXPECT_TRUE(events.fired.empty());

    // Ping-pong passes an event going and coming back: 0.25 at 0.25 s and at 1.75 s.
    LegacyAnimation bounce;
    Recorder heard;
    bounce.SetEventReceiver(&heard);
    auto swing = Slide("swing", 0, 1);
    AnimationEvent e;
    e.time = 0.25f;
    swing->AddEvent(e);
    bounce.AddClip(swing, "swing");
    bounce.GetState("swing")->SetWrapMode(kWrapPingPong);
    bounce.Play("swing");
    const size_t counts[] = {1, 1, 1, 2, 3};  // after 0.5, 1.0, 1.5, 2.0 and 2.5 s
    for (size_t n : counts) {
        bounce.Update(0.5f);
        EXPECT_EQ(heard.fired.size(), n);
    }
}

TEST_F(Animation, AHandlerMayRemoveTheStateOrTheAnimation) {
    auto clip = Slide("walk", 0, 1);
    for (float t : {0.1f, 0.2f, 0.3f}) {
        AnimationEvent e;
        e.time = t;
        clip->AddEvent(e);
    }
    anim.AddClip(clip, "walk");
    anim.AddClip(clip, "copy");
    anim.Play("walk");
    anim.Play("copy", kStopAll);
    anim.GetState("walk")->SetEnabled(true);
    anim.GetState("walk")->SetWeight(1.0f);
    int calls = 0;
    events.also = [&](const AnimationEvent&) {
        if (++calls == 1) anim.RemoveClip("walk");
    };
    anim.Update(0.5f);
    // The first event removed "walk"; its other two were dropped, "copy" fired its three.
    EXPECT_EQ(calls, 4);

    auto owned = std::make_unique<LegacyAnimation>();
    Recorder r;
    owned->SetEventReceiver(&r);
    owned->AddClip(clip, "walk");
    owned->Play("walk");
    r.also = [&](const AnimationEvent&) { owned.reset(); };
    LegacyAnimation* raw = owned.get();
    raw->Update(0.5f);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(r.fired.size(), 1u);
}

TEST_F(Animation, QueuedCopiesWaitPlayOnceAndGo) {
    anim.AddClip(Slide("attack", 5, 5), "attack");
    anim.AddClip(Slide("idle", 1, 1), "idle");
    anim.Play("attack");
    AnimationState* copy = anim.PlayQueued("idle");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "idle - Queued Clone");
    EXPECT_EQ(anim.GetStateCount(), 3);
    EXPECT_FALSE(copy->GetEnabled());
    EXPECT_FALSE(anim.IsPlaying("idle"));
    anim.Update(0.5f);
    EXPECT_FLOAT_EQ(rig.root.position.x, 5.0f);
    anim.Update(0.5f);  // attack ends; the copy takes over
    EXPECT_TRUE(anim.IsPlaying("idle"));
    EXPECT_FALSE(anim.GetState("idle")->GetEnabled());
    anim.Update(0.5f);
    EXPECT_FLOAT_EQ(rig.root.position.x, 1.0f);
    anim.Update(0.6f);  // the copy ends and goes
    EXPECT_FALSE(anim.IsPlaying());
    EXPECT_EQ(anim.GetStateCount(), 2);

    // Play-now copies start at once, beside what plays.
    anim.Play("attack");
    AnimationState* now = anim.CrossFadeQueued("idle", 0.0f, kPlayNow, kStopSameLayer);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->GetEnabled());
    EXPECT_FALSE(anim.GetState("attack")->GetEnabled());
    EXPECT_EQ(anim.CrossFadeQueued("nothing"), nullptr);
}

TEST_F(Animation, SynchronisedLayersShareOneNormalisedSpeed) {
    anim.SyncLayer(1);
    anim.SyncLayer(1);
    anim.SyncLayer(0);
    ASSERT_EQ(anim.GetSyncedLayers(), (std::vector<int>{0, 1}));
    anim.AddClip(Slide("short", 0, 1, 1.0f), "short");
    anim.AddClip(Slide("long", 0, 1, 2.0f), "long");
    for (const char* n : {"short", "long"}) {
        anim.GetState(n)->SetLayer(1);
        anim.GetState(n)->SetWrapMode(kWrapLoop);
    }
    anim.Play("short");
    anim.Blend("long", 1.0f, 0.0f);
    anim.GetState("short")->SetWeight(0.5f);
    anim.GetState("long")->SetWeight(0.5f);
    anim.Update(0.4f);
    // Normalised speeds 1 and 0.5, weighted mean 0.75: both at 0.3 of their length.
    EXPECT_NEAR(anim.GetState("short")->GetNormalizedTime(), 0.3f, 1e-5f);
    EXPECT_NEAR(anim.GetState("long")->GetNormalizedTime(), 0.3f, 1e-5f);
}

namespace {
std::vector<int> g_CutProxies;
int RecordCut(int refId) {
    g_CutProxies.push_back(refId);
    return 0;
}
}  // namespace

TEST_F(Animation, RemovedStatesCutTheirProxies) {
    LuaRefRemover before = GetLuaRefRemover();
    SetLuaRefRemover(RecordCut);
    g_CutProxies.clear();
    {
        LegacyAnimation a;
        auto run = Slide("run", 0, 1);
        a.AddClip(Slide("idle", 0, 1), "idle");
        a.AddClip(run, "run");
        a.GetState("run")->m_LuaRefId = 41;
        a.GetState("idle")->m_LuaRefId = 42;
        a.RemoveClip(nullptr);
        a.RemoveClip(run.get());
        EXPECT_EQ(a.GetState("run"), nullptr);
        EXPECT_EQ(a.GetClipCount(), 1);
        EXPECT_EQ(g_CutProxies, std::vector<int>{41});
    }
    // The animation's end takes the rest.
    EXPECT_EQ(g_CutProxies, (std::vector<int>{41, 42}));
    SetLuaRefRemover(before);
}
