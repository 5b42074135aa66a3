// The legacy animation as a component of the scene: the player loop's animation pass, curves
// written into the object's transforms by path, events delivered to the object's receivers
// (one of which may destroy it all), clones, and clips shared with the runtime's asset list.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/animation/Animation.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/ObjectUtility.h"

using namespace rt;

namespace {

std::vector<std::string> s_log;
void keep(int, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    s_log.push_back(text);
}

// A component of the object that takes its animation events.
class Listener : public Behaviour, public AnimationEventReceiver {
public:
    Listener() : Behaviour(9001) {}
    void FireAnimationEvent(const AnimationEvent& e) override {
        names.push_back(e.functionName);
        states.push_back(e.animationState);
        if (destroyObject) GameObject::Destroy(GetGameObject());
    }
    std::vector<std::string> names;
    std::vector<AnimationState*> states;
    bool destroyObject = false;
};

// "hero" with a child "arm"; the clip "raise" lifts the arm from y 0 to 2 in one second.
class AnimationComponent : public ::testing::Test {
protected:
    void SetUp() override {
        s_log.clear();
        SetConsolePrinter(keep);
        hero = GameObject::Create("hero");
        arm = GameObject::Create("arm");
        arm->GetTransform().SetParent(&hero->GetTransform(), kLocalPositionStays);
        anim = static_cast<Animation*>(hero->AddComponent("Animation"));
        ASSERT_NE(anim, nullptr);
        raise = std::make_shared<AnimationClip>("raise");
        raise->SetCurve("arm", "m_LocalPosition.y", AnimationCurve::Linear(0, 0, 1, 2));
        raise->SetWrapMode(kWrapClampForever);
        anim->GetLegacyAnimation().AddClip(raise, "raise");
        anim->GetLegacyAnimation().SetClip(raise);
    }
    void TearDown() override {
        GameObject::DestroyAll();
        ClearDelayedDestruction();
        GetTimeManager().Reset();
        ReleaseUnusedAnimationClips();
        SetConsolePrinter(nullptr);
    }
    float armY() const { return arm->GetTransform().GetLocalPosition().y; }
    AnimationState& state() { return *anim->GetLegacyAnimation().GetState("raise"); }

    GameObject* hero = nullptr;
    GameObject* arm = nullptr;
    Animation* anim = nullptr;
    std::shared_ptr<AnimationClip> raise;
};

TEST_F(AnimationComponent, ThePlayerLoopPlaysTheDefaultClipAndSamplesTheTransforms) {
    EXPECT_EQ(anim->GetClassID(), 111);
    EXPECT_FALSE(anim->GetLegacyAnimation().IsPlaying());
    PlayerLoopStep(0.25f);  // plays automatically on the first pass, and steps that frame
    EXPECT_TRUE(state().GetEnabled());
    EXPECT_NEAR(state().GetTime(), 0.25f, 1e-6f);
    EXPECT_NEAR(armY(), 0.5f, 1e-5f);
    PlayerLoopStep(0.25f);
    EXPECT_NEAR(armY(), 1.0f, 1e-5f);

    // Not stepped while switched off or on an inactive object; once only the automatic play.
    anim->SetEnabled(false);
    PlayerLoopStep(0.25f);
    EXPECT_NEAR(state().GetTime(), 0.5f, 1e-6f);
    anim->SetEnabled(true);
    hero->SetActive(false);
    PlayerLoopStep(0.25f);
    EXPECT_NEAR(state().GetTime(), 0.5f, 1e-6f);
    hero->SetActive(true);
    anim->GetLegacyAnimation().Stop();
    PlayerLoopStep(0.25f);
    EXPECT_FALSE(anim->GetLegacyAnimation().IsPlaying());
    EXPECT_NEAR(armY(), 1.0f, 1e-5f);  // stopped: the arm stays where it was left

    // A bone that goes is skipped; one that comes back is found again by its path.
    anim->GetLegacyAnimation().Play("raise");
    GameObject::Destroy(arm);
    PlayerLoopStep(0.5f);
    arm = GameObject::Create("arm");
    arm->GetTransform().SetParent(&hero->GetTransform(), kLocalPositionStays);
    PlayerLoopStep(0.25f);
    EXPECT_NEAR(armY(), 1.5f, 1e-5f);
}

TEST_F(AnimationComponent, EventsReachTheReceiversOfTheObject) {
    AnimationEvent e;
    e.time = 0.5f;
    e.functionName = "OnTop";
    raise->AddEvent(e);
    AnimationEvent optional;
    optional.time = 0.75f;
    optional.functionName = "Maybe";
    optional.messageOptions = 1;
    raise->AddEvent(optional);

    // Without a receiver a required event is an error; an optional one is dropped quietly.
    PlayerLoopStep(0.6f);
    PlayerLoopStep(0.3f);
    ASSERT_EQ(s_log.size(), 1u);
    EXPECT_NE(s_log[0].find("'OnTop'"), std::string::npos) << s_log[0];

    Listener* listener = hero->AddComponent<Listener>();
    anim->GetLegacyAnimation().Play("raise");
    anim->GetLegacyAnimation().Rewind();
    PlayerLoopStep(0.6f);
    PlayerLoopStep(0.3f);
    EXPECT_EQ(listener->names, (std::vector<std::string>{"OnTop", "Maybe"}));
    EXPECT_EQ(listener->states, (std::vector<AnimationState*>{&state(), &state()}));
    EXPECT_EQ(s_log.size(), 1u);
}

TEST_F(AnimationComponent, AReceiverMayDestroyTheAnimatedObject) {
    for (float t : {0.2f, 0.2f}) {
        AnimationEvent e;
        e.time = t;
        e.functionName = "Boom";
        raise->AddEvent(e);
    }
    Listener* listener = hero->AddComponent<Listener>();
    listener->destroyObject = true;
    // A second animated object after the first: the pass goes on to it.
    GameObject* other = GameObject::Create("other");
    Animation* second = static_cast<Animation*>(other->AddComponent("Animation"));
    second->GetLegacyAnimation().AddClip(raise, "raise");
    second->GetLegacyAnimation().Play("raise");
    PlayerLoopStep(0.5f);
    EXPECT_EQ(GameObject::Find("hero"), nullptr);
    EXPECT_NEAR(second->GetLegacyAnimation().GetState("raise")->GetTime(), 0.5f, 1e-6f);
}

TEST_F(AnimationComponent, ClonesShareTheClipsAndStartAfresh) {
    LegacyAnimation& a = anim->GetLegacyAnimation();
    auto part = std::make_shared<AnimationClip>("part");
    part->SetCurve("", "m_LocalScale.x", AnimationCurve::Linear(0, 1, 1, 2));
    a.AddClip(part, "grow");  // under another name: a copy
    a.SetWrapMode(kWrapLoop);
    a.SetPlayAutomatically(false);
    a.SetCullingType(kCullBasedOnUserBounds);
    a.SyncLayer(3);
    anim->SetLocalBounds(AABB({1, 2, 3}, {4, 5, 6}));
    a.Play("raise");

    GameObject* copy = static_cast<GameObject*>(CloneObject(*hero));
    ASSERT_NE(copy, nullptr);
    Animation* b = copy->QueryComponent<Animation>();
    ASSERT_NE(b, nullptr);
    LegacyAnimation& c = b->GetLegacyAnimation();
    ASSERT_EQ(c.GetClipCount(), 2);
    EXPECT_EQ(c.GetClipAtIndex(0), raise);
    EXPECT_EQ(c.GetClipAtIndex(1), a.GetClipAtIndex(1));
    EXPECT_EQ(c.GetClip(), raise.get());
    EXPECT_EQ(c.GetWrapMode(), kWrapLoop);
    EXPECT_FALSE(c.GetPlayAutomatically());
    EXPECT_EQ(c.GetCullingType(), kCullBasedOnUserBounds);
    EXPECT_EQ(c.GetSyncedLayers(), std::vector<int>{3});
    EXPECT_EQ(b->GetLocalBounds().extent.y, 5.0f);
    EXPECT_FALSE(c.IsPlaying());
    // The copy animates its own arm.
    c.Play("raise");
    PlayerLoopStep(0.5f);
    EXPECT_NEAR(copy->GetTransform().Find("arm")->GetLocalPosition().y, 1.0f, 1e-5f);
    EXPECT_EQ(c.GetStateByClip(part.get()), c.GetState("grow"));
    EXPECT_EQ(c.GetStateByClip(raise.get()), c.GetState("raise"));
}

TEST_F(AnimationComponent, PathsOfTransformsBelowTheObject) {
    GameObject* hand = GameObject::Create("hand");
    hand->GetTransform().SetParent(&arm->GetTransform(), kLocalPositionStays);
    GameObject* stranger = GameObject::Create("stranger");
    std::string path = "unchanged";
    EXPECT_TRUE(anim->GetPathOf(hero->GetTransform(), &path));
    EXPECT_EQ(path, "");
    EXPECT_TRUE(anim->GetPathOf(hand->GetTransform(), &path));
    EXPECT_EQ(path, "arm/hand");
    path = "unchanged";
    EXPECT_FALSE(anim->GetPathOf(stranger->GetTransform(), &path));
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(Animation::OwnerOf(&state()), anim);
    EXPECT_EQ(Animation::OwnerOf(nullptr), nullptr);
}

TEST_F(AnimationComponent, ClipAssetsLiveWhileAnAnimationPlaysThem) {
    std::shared_ptr<AnimationClip> asset = CreateAnimationClipAsset("made");
    std::weak_ptr<AnimationClip> watch = asset;
    AnimationClip* raw = asset.get();
    anim->GetLegacyAnimation().AddClip(asset, "made");
    asset.reset();
    // Destroying the asset lets go of the runtime's hold; the animation keeps its own.
    DestroyObjectHighLevel(raw);  // refused without the allow-assets flag
    EXPECT_EQ(ReleaseUnusedAnimationClips(), 0);
    DestroyObjectHighLevel(raw, true);
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(Object::IDToPointer(raw->GetInstanceID()), raw);
    anim->GetLegacyAnimation().RemoveClip(raw);
    EXPECT_TRUE(watch.expired());

    // Unused assets go when released; used ones stay.
    std::weak_ptr<AnimationClip> unused = CreateAnimationClipAsset("unused");
    std::shared_ptr<AnimationClip> used = CreateAnimationClipAsset("used");
    EXPECT_EQ(ReleaseUnusedAnimationClips(), 1);
    EXPECT_TRUE(unused.expired());
    used.reset();
    EXPECT_EQ(ReleaseUnusedAnimationClips(), 1);
    // A clip nobody shares is simply deleted.
    AnimationClip* loose = new AnimationClip("loose");
    const int id = loose->GetInstanceID();
    DestroyObjectHighLevel(loose, true);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

}  // namespace
