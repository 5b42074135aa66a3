// ZVNEngine.Animation, AnimationState, AnimationClip and AnimationEvent from scripts, on an
// animated object built here: "hero" with the bones "bone", "bone/tip" and "arm", and an
// Animation component whose clips are made natively (scripts cannot make curves). The frame
// steps are the player loop's, so the animation pass moves the weights and samples the bones.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/runtime/animation/Animation.h"
#include "platform/runtime/animation/AnimationClip.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/scene/ObjectUtility.h"
#include "platform/runtime/scene/GameObject.h"
#include "support/TbxStateFixture.h"

namespace {

// Drives the animation component from Lua and checks the outcome on both sides. SetUp builds the
// object tree and three looping clips, then publishes hero, anim, bone, tip and arm as Lua
// globals; a test runs chunks against them, lets time pass with step() and reads weights, times or
// transforms back. run() hands the error of a chunk back to gtest, so a failed Lua assertion
// becomes a failed expectation. Globals survive from one chunk to the next within a test and
// locals do not, so chunks split around a step keep their states in globals.
std::shared_ptr<rt::AnimationClip> Clip(const std::string& name) {
    auto clip = std::make_shared<rt::AnimationClip>(name);
    // Looping keeps a played clip from ending by itself while a test steps. Tests that need an end
    // override the mode on the state, with 1 (once) or 8 (clamp forever).
    clip->SetWrapMode(rt::kWrapLoop);
    return clip;
}

class TbxAnimationTest : public zvtest::TbxStateTest {
protected:
    void SetUp() override {
        TbxStateTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the objects below would be built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        hero = rt::GameObject::Create("hero");
        rt::GameObject* bone = rt::GameObject::Create("bone");
        bone->GetTransform().SetParent(&hero->GetTransform(), rt::kLocalPositionStays);
        rt::GameObject* tip = rt::GameObject::Create("tip");
        // Parenting decides the curve paths: tip sits under bone, so clips and transform:Find
        // reach it as "bone/tip", counted from hero, which is not itself part of the path.
        tip->GetTransform().SetParent(&bone->GetTransform(), rt::kLocalPositionStays);
        rt::GameObject* arm = rt::GameObject::Create("arm");
        arm->GetTransform().SetParent(&hero->GetTransform(), rt::kLocalPositionStays);

        anim = hero->AddComponent<rt::Animation>();
        // With automatic play off, nothing moves until a test asks for it. The queueing and
        // cross-fade tests count on no state being enabled at the start, and the property test
        // reads this false back.
        anim->GetLegacyAnimation().SetPlayAutomatically(false);
        // idle holds the bone at x = 1, run at x = 3: a blend of the two shows the weights.
        auto idle = Clip("idle");
        // The arguments are start time, end time and value, so the clip lasts one second and holds
        // 1 throughout. A constant curve makes the bone's x depend on the weights alone, not on
        // the play time.
        idle->SetCurve("bone", "m_LocalPosition.x", rt::AnimationCurve::Constant(0, 1, 1));
        auto running = Clip("run");
        running->SetCurve("bone", "m_LocalPosition.x", rt::AnimationCurve::Constant(0, 1, 3));
        // wave moves three transforms along straight lines over one second.
        auto wave = Clip("wave");
        // Linear takes start time, start value, end time, end value: y runs from 0 to 2 over the
        // second, so y = 2t and a sample at 0.25 gives 0.5.
        wave->SetCurve("bone", "m_LocalPosition.y", rt::AnimationCurve::Linear(0, 0, 1, 2));
        wave->SetCurve("bone/tip", "m_LocalPosition.z", rt::AnimationCurve::Linear(0, 0, 1, 4));
        // Starts at 1, the scale an untouched transform has, and ends at 3: at t = 0.5 the arm's x
        // scale is 2 while its y scale stays 1.
        wave->SetCurve("arm", "m_LocalScale.x", rt::AnimationCurve::Linear(0, 1, 1, 3));
        wave->SetCurve("", "m_LocalPosition.x", rt::AnimationCurve::Linear(0, 10, 1, 20));
        // The order of this list fixes the state indices: idle 0, run 1, wave 2. BuildNameTable,
        // GetStateAtIndex, PlayIdx and CrossFadeIdx are tested against these numbers, so a new
        // clip belongs at the end.
        for (const auto& clip : {idle, running, wave}) anim->GetLegacyAnimation().AddClip(clip, clip->GetName());
        // These names are deliberately not local, since later chunks of a test use them. Asserting
        // here makes a broken lookup stop the test before its body runs.
        ASSERT_EQ(run(R"(
            hero = GameObject.Find("hero")
            anim = hero:GetComponent("Animation")
            bone = hero.transform:Find("bone")
            tip = hero.transform:Find("bone/tip")
            arm = hero.transform:Find("arm")
        )"),
                  "");
    }

    // Advances the whole player loop by dt seconds. Play and CrossFade change states at once, but
    // fades progress and playing clips reach the transforms only in such a step, or in an explicit
    // Sample().
    void step(float dt) { rt::PlayerLoopStep(dt); }

    // Plain pointers to objects the runtime manages; the fixture does not delete them. Once a test
    // destroys the component, anim must not be used again from C++.
    rt::GameObject* hero = nullptr;
    rt::Animation* anim = nullptr;
};

TEST_F(TbxAnimationTest, StatesAreFoundByNameAndIndexAndTheNameTableIsZeroBased) {
    // count() gives the number of returned values, which tells "returns nothing" from "returns
    // nil". Index 3 is one past the last state and -1 lies below the first; both return nothing,
    // as does BuildNameTable on a component without clips. The rawequal checks show that one state
    // always comes back as the same Lua value, whichever lookup found it.
    EXPECT_EQ(run(R"(
        assert(tolua.type(anim) == "ZVNEngine.Animation" and anim.gameObject == nil)  -- no Lua base
        assert(anim:GetClipCount() == 3 and anim:GetStateCount() == 3)
        local names = anim:BuildNameTable()
        assert(names.idle == 0 and names.run == 1 and names.wave == 2)
        local n = 0 for _ in pairs(names) do n = n + 1 end
        assert(n == 3)
        local s = anim:GetState("run")
        assert(tolua.type(s) == "ZVNEngine.AnimationState" and s.name == "run")
        assert(rawequal(s, anim:GetStateAtIndex(1)) and rawequal(s, anim:GetState("run")))
        assert(tolua.type(s.clip) == "ZVNEngine.AnimationClip" and near(s.length, 1))
        assert(count(anim:GetState("walk")) == 0 and count(anim:GetStateAtIndex(3)) == 0)
        assert(count(anim:GetStateAtIndex(-1)) == 0)
        local empty = GameObject.New("still"):AddComponent("Animation")
        assert(count(empty:BuildNameTable()) == 0 and empty:GetStateCount() == 0)
    )"),
              "");
}

TEST_F(TbxAnimationTest, PlayCrossFadeAndBlendMoveTheWeightsFrameByFrame) {
    // idle and runs become globals because the chunks after the steps read them. Play takes effect
    // without a step: idle has full weight and run is still disabled.
    ASSERT_EQ(run(R"(
        idle, runs = anim:GetState("idle"), anim:GetState("run")
        assert(anim:Play("idle") == true and anim.isPlaying and anim:IsPlaying("idle"))
        assert(idle.enabled and idle.weight == 1 and not runs.enabled)
    )"),
              "");
    // The first step brings the pose up to date; until then Play has changed only the state, not
    // the bone.
    step(0.1f);
    ASSERT_EQ(run("assert(near(bone.localPosition.x, 1), bone.localPosition.x)"), "");
    // Half a second at 0.1 a step makes five steps, which is the length of the loop below.
    ASSERT_EQ(run("anim:CrossFade('run', 0.5)"), "");
    for (int k = 1; k <= 5; ++k) {
        step(0.1f);
        // run fades in by 0.2 a step and idle out; the bone is their weighted mean.
        const std::string w = std::to_string(0.2 * k);
        // The expected weight is pasted into the Lua source as a decimal literal. For k = 2, w is
        // 0.4 and the bone stands at 1 * 0.6 + 3 * 0.4 = 1.8. On the last step w is 1 and idle has
        // already been switched off, so its weight is no longer compared.
        EXPECT_EQ(run("local w = " + w + R"(
            assert(near(runs.weight, w), runs.weight)
            assert(near(bone.localPosition.x, 1 * (1 - w) + 3 * w), bone.localPosition.x)
            if w < 0.99 then assert(idle.enabled and near(idle.weight, 1 - w), idle.weight) end
        )"),
                  "")
            << "step " << k;
    }
    // The finished fade must land on exactly 1, hence == rather than near, and a state that faded
    // out is disabled, not left running with no weight.
    ASSERT_EQ(run("assert(not idle.enabled and runs.weight == 1 and not anim:IsPlaying('idle'))"), "");

    // Blend: idle towards 0.5 over 0.25 seconds; run keeps its weight.
    ASSERT_EQ(run("anim:Blend('idle', 0.5, 0.25)"), "");
    // Going from 0 to 0.5 in 0.25 seconds is 2 a second, or 0.2 a step. The third step would reach
    // 0.6 and stops at the target 0.5; the fourth shows that it stays there.
    const char* const weights[] = {"0.2", "0.4", "0.5", "0.5"};
    for (const char* w : weights) {
        step(0.1f);
        EXPECT_EQ(run(std::string("assert(near(idle.weight, ") + w + "), idle.weight) assert(runs.weight == 1)"), "")
            << w;
    }
    // One layer asking for 1.5 in all: scaled to 1, idle has a third and run two.
    EXPECT_EQ(run("assert(near(bone.localPosition.x, (0.5 * 1 + 1 * 3) / 1.5), bone.localPosition.x)"), "");

    // Play cuts the fades short and stops the others of the layer.
    EXPECT_EQ(run(R"(
        anim:CrossFade("idle", 1)
        assert(anim:Play("run") and runs.weight == 1 and not idle.enabled)
        anim:Stop()
        assert(not anim.isPlaying and runs.time == 0)
    )"),
              "");
}

TEST_F(TbxAnimationTest, SampleWritesTheCurvesIntoTheTransforms) {
    // Sample() poses the object from the state's time without a frame step, so enabled, weight and
    // time are set by hand. The loop ends at t = 1 and leaves the arm's scale at 3; once a mixing
    // transform limits the state, that 3 must stay. With bone and its children mixed at 0.25, y is
    // 0.5 and the tip's z is 1; with the bone alone at 0.5, y moves to 1 while z keeps the old 1
    // instead of becoming 2.
    EXPECT_EQ(run(R"(
        local s = anim:GetState("wave")
        s.enabled = true
        s.weight = 1
        s.wrapMode = 8                                            -- clamp forever: the end holds at 1
        for _, t in ipairs({0, 0.25, 0.5, 1}) do
            s.time = t
            anim:Sample()
            assert(near(bone.localPosition.y, 2 * t), bone.localPosition.y)
            assert(near(tip.localPosition.z, 4 * t) and near(arm.localScale.x, 1 + 2 * t))
            assert(near(hero.transform.localPosition.x, 10 + 10 * t))  -- the path "" is the object
            assert(near(arm.localScale.y, 1) and near(bone.localPosition.x, 0))  -- no curve, untouched
        end
        assert(near(s.normalizedTime, 1) and near(s.normalizedSpeed, 1))
        s.normalizedTime = 0.5
        assert(near(s.time, 0.5))
        -- Only the bone and what lies below it.
        s:AddMixingTransform(bone)
        s.time = 0.25
        anim:Sample()
        assert(near(bone.localPosition.y, 0.5) and near(tip.localPosition.z, 1) and near(arm.localScale.x, 3))
        s:RemoveMixingTransform(bone)
        s:AddMixingTransform(bone, false)                         -- the bone alone
        s.time = 0.5
        anim:Sample()
        assert(near(bone.localPosition.y, 1) and near(tip.localPosition.z, 1) and near(arm.localScale.x, 3))
        s:AddMixingTransform(nil)                                 -- nothing
        s:RemoveMixingTransform(nil)
        s:AddMixingTransform(GameObject.New("elsewhere").transform)  -- not part of the hero: refused
        s.time = 0.75
        anim:Sample()
        assert(near(bone.localPosition.y, 1.5) and near(arm.localScale.x, 3))
        assert(errorOf(function() s:AddMixingTransform() end) ==
               "ferror in function 'AnimationState_AddMixingTransform'.")
    )"),
              "");
    // A foreign transform is refused with a log line and no Lua error, so the chunk runs on and
    // the refusal can only be seen here.
    EXPECT_TRUE(runtimeLogContains("is not part of the animated object"));
}

TEST_F(TbxAnimationTest, PlayFormsWithAndWithoutAState) {
    // The state form answers differently by argument: left out, it plays the default clip and
    // returns a boolean; given a state or nil, it returns nothing; given a number, it raises. The
    // default clip is unset at first, so the early calls return false, and assigning anim.clip is
    // what makes Play() succeed. The last call leaves idle fading in from weight 0 for the step
    // below.
    EXPECT_EQ(run(R"(
        assert(anim:Play() == false and anim:PlayIdx() == false and anim:PlayState() == false)  -- no default clip
        local runs = anim:GetState("run")
        assert(count(anim:PlayState(runs)) == 0 and runs.enabled and runs.weight == 1)
        assert(count(anim:PlayState(nil)) == 0 and count(anim:PlayState(nil, 4)) == 0)
        anim:CrossFadeState(nil)
        assert(errorOf(function() anim:PlayState(5) end) == "ferror in function 'Animation_PlayState'.")
        anim.clip = anim:GetState("wave").clip
        assert(anim.clip.name == nil)                             -- a clip has no Lua base either
        assert(rawequal(anim.clip, anim:GetState("wave").clip))
        assert(anim:Play() == true and anim:IsPlaying("wave") and not runs.enabled)
        assert(anim:PlayDefaultAnimation(4) == true)
        anim.clip = nil
        assert(anim.clip == nil and anim:PlayDefaultAnimation(0) == false)
        -- Indices out of range: false, and nothing changes.
        anim:Stop()
        assert(anim:PlayIdx(3) == false and anim:PlayIdx(-1) == false and not anim.isPlaying)
        anim:CrossFadeIdx(7, 0.2)
        anim:CrossFadeIdx(-2)
        assert(not anim.isPlaying)
        assert(anim:PlayIdx(1) == true and anim:IsPlaying("run"))
        anim:CrossFadeIdx(0)
        assert(anim:IsPlaying("idle") and anim:GetState("idle").weight == 0)   -- fading in, 0.3 by default
    )"),
              "");
    // A nil state raises nothing in Lua; the log is the only trace of it.
    EXPECT_TRUE(runtimeLogContains("Animation_PlayState state null"));
    EXPECT_TRUE(runtimeLogContains("Animation_CrossFadeState state null"));
    // Half of the default 0.3 second fade, so idle must be at 0.15 / 0.3 = 0.5.
    step(0.15f);
    EXPECT_EQ(run("assert(near(anim:GetState('idle').weight, 0.5), anim:GetState('idle').weight)"), "");
}

TEST_F(TbxAnimationTest, SyncLayerKeepsEachLayerOnce) {
    EXPECT_EQ(run("anim:SyncLayer(2) anim:SyncLayer(2) anim:SyncLayer(1) anim:SyncLayer(2)"), "");
    // The four calls name layer 2 three times and layer 1 once, after it. The result is {1, 2}: no
    // duplicates, and ascending order rather than the order of the calls.
    EXPECT_EQ(anim->GetLegacyAnimation().GetSyncedLayers(), (std::vector<int>{1, 2}));
}

TEST_F(TbxAnimationTest, RemovedClipsCutTheirStatesProxies) {
    // The script still holds runs and wave after their states are gone. Reading or writing such a
    // value must raise "invalid 'self'" instead of reaching freed memory. RemoveClip takes the
    // clip and RemoveClip2 the state's name; idle is left alone, keeps index 0 and stays global
    // for the check after the component is destroyed.
    ASSERT_EQ(run(R"(
        runs, wave, idle = anim:GetState("run"), anim:GetState("wave"), anim:GetState("idle")
        anim:RemoveClip(nil)                                      -- nothing
        anim:AddClip(nil)                                         -- nothing, and nothing else looked at
        assert(anim:GetClipCount() == 3)
        anim:RemoveClip(runs.clip)
        assert(anim:GetClipCount() == 2 and anim:GetState("run") == nil)
        assert(errorOf(function() return runs.weight end) == "invalid 'self' in function 'AnimationState_Get_PropWeight'")
        assert(errorOf(function() runs.speed = 2 end) == "invalid 'self' in function 'AnimationState_Set_PropSpeed'")
        anim:RemoveClip2("wave")
        assert(errorOf(function() return wave.name end) == "invalid 'self' in function 'AnimationState_Get_PropName'")
        assert(idle.name == "idle" and anim:BuildNameTable().idle == 0)
    )"),
              "");
    // Destroying the component cuts every proxy it had.
    rt::DestroyObjectHighLevel(anim);
    // The Lua globals anim and idle still exist here but no longer lead to an object, so their
    // members raise. A fresh lookup on hero finds no component.
    EXPECT_EQ(run(R"(
        assert(errorOf(function() return idle.time end) == "invalid 'self' in function 'AnimationState_Get_PropTime'")
        assert(errorOf(function() return anim:GetClipCount() end) == "invalid 'self' in function 'Animation_GetClipCount'")
        assert(hero:GetComponent("Animation") == nil)
    )"),
              "");
}

TEST_F(TbxAnimationTest, ClipsFromScriptsAndFrameRanges) {
    // A second of position x from 0 to 30 at 30 frames a second.
    auto source = Clip("source");
    // Frame numbers turn into seconds through this rate: at 30, frames 6 and 15 are 0.2 and 0.5
    // seconds, which gives the 0.3 second part.
    source->SetFrameRate(30);
    // The value equals the frame number, since x = 30t. A sample of a cut-out clip therefore tells
    // which source frame it shows.
    source->SetCurve("bone", "m_LocalPosition.x", rt::AnimationCurve::Linear(0, 0, 1, 30));
    anim->GetLegacyAnimation().AddClip(source, "source");
    // The part begins at source time 0.2, so its time 0.1 is source time 0.3 and x is 9. Frames 0
    // to 9 span nine intervals; the loop flag adds one, giving 10 / 30 seconds. With source, part
    // and looped the component has six clips, and removing the source drops all three again. Four
    // arguments are needed at least, so a range with only its first frame raises.
    EXPECT_EQ(run(R"(
        local c = ZVNEngine.AnimationClip.New()
        assert(tolua.type(c) == "ZVNEngine.AnimationClip")
        assert(c.length == 0 and c.startTime == 0 and c.stopTime == 0 and c.frameRate == 60 and c.wrapMode == 0)
        c.frameRate = 24 c.wrapMode = 2
        assert(c.frameRate == 24 and c.wrapMode == 2)
        c:EnsureQuaternionContinuity()
        c:ClearCurves()
        -- Frames 6 to 15 of the source: a clip of its own from 0, three tenths long.
        local src = anim:GetState("source").clip
        anim:AddClip(src, "part", 6, 15, false)
        local part = anim:GetState("part")
        assert(part and near(part.length, 0.3) and near(part.clip.startTime, 0) and near(part.clip.stopTime, 0.3))
        part.enabled = true part.weight = 1 part.time = 0.1
        anim:Sample()
        assert(near(bone.localPosition.x, 9, 1e-3), bone.localPosition.x)  -- frame 9
        anim:AddClip(src, "looped", 0, 9, true)
        assert(near(anim:GetState("looped").length, 10 / 30))     -- one frame more, back to the first
        assert(errorOf(function() anim:AddClip(src, "x", 1) end) == "ferror in function 'Animation_AddClip'.")
        -- Removing the source takes every clip made from it.
        anim:RemoveClip(src)
        assert(anim:GetState("part") == nil and anim:GetState("looped") == nil and anim:GetClipCount() == 3)
    )"),
              "");
}

TEST_F(TbxAnimationTest, EventsAreLuaOwnedRecordsThatClipsCopy) {
    // The defaults are checked first, then the writable fields get values that differ from them,
    // so a setter that does nothing would show. AddEvent copies at the moment of the call:
    // renaming e afterwards must not reach the clip. The object reference does not keep its target
    // alive and reads nil once that is destroyed. The loop drops a hundred events with long
    // strings, giving the two collections something to free.
    EXPECT_EQ(run(R"(
        local AnimationEvent = ZVNEngine.AnimationEvent
        local e = AnimationEvent.new()
        assert(tolua.type(e) == "ZVNEngine.AnimationEvent" and tolua.type(AnimationEvent.Create()) == tolua.type(e))
        assert(e.data == "" and e.stringParameter == "" and e.functionName == "")
        assert(e.floatParameter == 0 and e.intParameter == 0 and e.time == 0 and e.messageOptions == 0)
        assert(e.objectReferenceParameter == nil and e.animationState == nil)
        e.functionName = "OnStep" e.data = "d" e.stringParameter = "left" e.floatParameter = 0.5
        e.intParameter = 7 e.time = 0.25 e.messageOptions = 1
        local target = GameObject.New("target")
        e.objectReferenceParameter = target
        assert(e.functionName == "OnStep" and e.data == "d" and e.stringParameter == "left")
        assert(e.floatParameter == 0.5 and e.intParameter == 7 and e.time == 0.25 and e.messageOptions == 1)
        assert(rawequal(e.objectReferenceParameter, target))
        local clip = anim:GetState("idle").clip
        clip:AddEvent(e)
        clip:AddEvent(nil)                                        -- nothing
        e.functionName = "Changed"                                -- the clip keeps its copy
        target:DestroyImmediate()
        assert(e.objectReferenceParameter == nil)                 -- gone, so none
        assert(errorOf(function() e.objectReferenceParameter = 5 end) ==
               "ferror in function 'AnimationEvent_Set_PropObjectReferenceParameter'.")
        assert(errorOf(function() clip:AddEvent() end) == "ferror in function 'AnimationClip_AddEvent'.")
        e = nil
        for i = 1, 100 do AnimationEvent.new().data = string.rep("x", 100) end
        collectgarbage() collectgarbage()                         -- the collector frees them
    )"),
              "");
    const auto& events = anim->GetLegacyAnimation().GetState("idle")->GetClip()->GetEvents();
    // Checked fatally because events[0] is read next. One entry also proves that AddEvent(nil) and
    // the call without an argument added nothing.
    ASSERT_EQ(events.size(), 1u);
    // "OnStep" and not "Changed": the clip holds the event as it was when added, even though the
    // script's own event has since been dropped.
    EXPECT_EQ(events[0].functionName, "OnStep");
    EXPECT_EQ(events[0].intParameter, 7);
    EXPECT_FLOAT_EQ(events[0].time, 0.25f);
}

TEST_F(TbxAnimationTest, TheHierarchysSpeedReachesTheDefaultClipsState) {
    // The hierarchy speed goes to the state of the default clip only, so wave must be made the
    // default first. run keeps speed 1 as the counterexample.
    anim->GetLegacyAnimation().SetClip(anim->GetLegacyAnimation().GetState("wave")->GetClipRef());
    ASSERT_EQ(run(R"(
        wave = anim:GetState("wave")
        assert(anim:Play())
        hero:SetSpeedInHierarchy(2)
        assert(wave.speed == 2 and anim:GetState("run").speed == 1)
    )"),
              "");
    step(0.1f);
    // At speed 2, a step of 0.1 moves the time by 0.2. Speed 0 then freezes wave at 0.2 without
    // stopping it, and the bone's y stays at 2 * 0.2 = 0.4 over the next two steps.
    ASSERT_EQ(run("assert(near(wave.time, 0.2), wave.time) hero:SetSpeedInHierarchy(0)"), "");
    step(0.1f);
    step(0.1f);
    // Held where it was: time and pose stand still.
    EXPECT_EQ(run("assert(near(wave.time, 0.2) and wave.speed == 0 and near(bone.localPosition.y, 0.4))"), "");
}

TEST_F(TbxAnimationTest, EachClassRaisesInvalidSelfForANilReceiver) {
    // call is a Lua expression and error the exact text it must raise. Functions are taken from
    // the class tables because nil:Play() would fail in Lua itself before reaching the binding.
    // The first six rows pass a nil receiver; the other six have missing or wrongly typed
    // arguments, whose message ends in a period. The name in a message can differ from the Lua
    // name: PlayIdx reports Animation_Playi.
    struct Case {
        const char* call;
        const char* error;
    } cases[] = {
        {"Animation.Play(nil)", "invalid 'self' in function 'Animation_Play'"},
        {"Animation.PlayIdx(nil, 1)", "invalid 'self' in function 'Animation_Playi'"},
        {"Animation['.get'].localBounds(nil)", "invalid 'self' in function 'Animation_USER_INTERNAL_get_localBounds'"},
        {"AnimationState['.set'].weight(nil, 1)", "invalid 'self' in function 'AnimationState_Set_PropWeight'"},
        {"AnimationClip.ClearCurves(nil)", "invalid 'self' in function 'AnimationClip_INTERNAL_CALL_ClearCurves'"},
        {"AnimationEvent['.get'].animationState(nil)", "invalid 'self' in function 'AnimationEvent_GetPropAnimationState'"},
        {"Animation.Play()", "ferror in function 'Animation_Play'."},
        {"Animation.Blend(anim, 'idle', 1)", "ferror in function 'Animation_Blend'."},
        {"Animation.CrossFade(anim, 'idle', 'slow')", "ferror in function 'Animation_CrossFade'."},
        {"Animation.Play(bone, 'idle')", "ferror in function 'Animation_Play'."},
        {"Animation['.set'].clip(anim, bone)", "ferror in function 'Animation_Set_PropClip'."},
        {"Animation['.set'].wrapMode(anim, 'loop')", "ferror in function 'Animation_Set_PropWrapMode'."},
    };
    for (const Case& c : cases) {
        // The call is placed after "return" inside a function, so it must be an expression and not
        // a statement. The error text lands between double quotes in the Lua source, so a new row
        // must not contain a double quote or a backslash.
        const std::string chunk = std::string("local Animation, AnimationState = ZVNEngine.Animation, ZVNEngine.AnimationState\n"
                                              "local AnimationClip, AnimationEvent = ZVNEngine.AnimationClip, ZVNEngine.AnimationEvent\n"
                                              "local e = errorOf(function() return ") +
                                  c.call + " end)\nassert(e == \"" + c.error + "\", e)";
        EXPECT_EQ(run(chunk), "") << c.call;
    }
}

TEST_F(TbxAnimationTest, PropertiesOfTheComponent) {
    // animateOnlyIfVisible and cullingType are two views of one value: the flag reads true for
    // type 1 and false for 0 and 3, and writing 1 through it sets the type. Renaming the state
    // moves it to its new key at once, so the play, stop and rewind calls after it must say
    // "sprint". The time is set to 0.5 before both rewinds, otherwise a rewind that does nothing
    // would pass.
    EXPECT_EQ(run(R"(
        assert(anim.automatically == false)
        anim.automatically = true
        assert(anim.automatically == true)
        anim.wrapMode = 2 assert(anim.wrapMode == 2)
        anim.animatePhysics = true assert(anim.animatePhysics == true)
        assert(anim.cullingType == 0 and anim.animateOnlyIfVisible == false)
        anim.animateOnlyIfVisible = 1                             -- the number is the culling type
        assert(anim.cullingType == 1 and anim.animateOnlyIfVisible == true)
        anim.cullingType = 3
        assert(anim.animateOnlyIfVisible == false)
        anim.localBounds = Bounds.New(Vector3.New(1, 2, 3), Vector3.New(4, 5, 6))
        local b = anim.localBounds
        assert(vnear(b.center, 1, 2, 3) and vnear(b.extents, 4, 5, 6))
        local s = anim:GetState("run")
        s.layer = 3 s.wrapMode = 8 s.blendMode = 1 s.speed = -1 s.name = "sprint"
        assert(s.layer == 3 and s.wrapMode == 8 and s.blendMode == 1 and s.speed == -1)
        assert(anim:GetState("sprint") and anim:GetState("run") == nil)
        anim:Play("sprint") anim:StopByName("sprint")
        assert(not s.enabled)
        s.time = 0.5 anim:RewindByName("sprint") assert(s.time == 0)
        s.time = 0.5 anim:Rewind() assert(s.time == 0)
    )"),
              "");
}

TEST_F(TbxAnimationTest, QueuedPlaysWaitForTheOthers) {
    // idle has to lose its loop mode, or it would never end and the queued run would wait for
    // good.
    EXPECT_EQ(run(R"(
        local idle = anim:GetState("idle")
        idle.wrapMode = 1                                         -- once: it ends by itself
        anim:Play("idle")
        anim:PlayQueued("run", 0, 0)
        assert(anim:IsPlaying("idle") and not anim:IsPlaying("run"))
    )"),
              "");
    // Six steps of 0.2 make 1.2 seconds, past the end of the one-second idle clip, so run has had
    // its turn to start.
    for (int i = 0; i < 6; ++i) step(0.2f);
    EXPECT_EQ(run("assert(anim:IsPlaying('run') and not anim:IsPlaying('idle'))"), "");
    // Here the third argument is 2 where the earlier PlayQueued passed 0: the clip does not wait,
    // and wave is playing in the same chunk without any step.
    EXPECT_EQ(run("anim:CrossFadeQueued('wave', 0.1, 2, 0) assert(anim:IsPlaying('wave'))"), "");
}

}  // namespace
