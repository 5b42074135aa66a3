// LuaBehaviour driven by Lua scripts through the player loop: every callback in its order,
// the image filter with its two render textures, a component that destroys itself in its
// Update, SetScript's two forms and their edge cases, the Behaviour property `enabled`,
// callbacks that destroy and add components under the managers' walks (clean under the
// address sanitizer), and animation events. The handle registry's size is back where it
// started once the components are gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/runtime/animation/Animation.h"
#include "platform/runtime/animation/AnimationClip.h"
#include "platform/runtime/behaviour/BehaviourManager.h"
#include "platform/runtime/behaviour/DelayedCallManager.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/components/LuaBehaviour.h"
#include "support/TbxStateFixture.h"

namespace {

// Each test hands Lua functions to a LuaBehaviour, steps the player loop and compares a text trace
// of the calls made. The scripts append to a global table through tr, and traced() returns the
// entries joined by commas and empties the table, so each check sees just what happened since the
// last one. A script function is held through a reference in the Lua registry, which is why the
// tests note the number of references first and compare it again after the components are
// destroyed. Scripts are mostly set while the object is inactive or the component disabled, so
// that starting it finds the callbacks in place.
const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

// handles() walks the reference table with pairs and counts, because released references can leave
// holes that would make the length operator unreliable.
const char* const kHelpers = R"(
trace = {}
function tr(s) trace[#trace + 1] = s end
function traced() local t = table.concat(trace, ",") trace = {} return t end
function handles()
    local n = 0
    for _ in pairs(debug.getregistry().toluafix_refid_function_mapping) do n = n + 1 end
    return n
end
)";

class LuaBehaviourTest : public zvtest::TbxStateTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_installed);
        TbxStateTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the helpers would run on a state that failed to open.
        if (HasFatalFailure()) return;
        ASSERT_EQ("", run(kHelpers));
        // Quarter-second frames with one fixed step each: both are exact in binary.
        rt::GetTimeManager().SetFixedDeltaTime(0.25f);
    }
    void TearDown() override {
        TbxStateTest::TearDown();
        // The queue of delayed calls is global, so whatever a test leaves waiting would otherwise
        // run in the next test's frames.
        rt::GetDelayedCallManager().Clear();
    }
    // Runs `frames` player frames; the Lua global `frame` counts them.
    void frames(int count) {
        // The counter goes up before the step, so scripts read 1 during the first frame. A Lua
        // error text from run ends this helper, but not the test that called it.
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ("", run("frame = (frame or 0) + 1"));
            rt::PlayerLoopStep(0.25f);
        }
    }
    std::string traced() { return eval("traced()"); }
};

TEST_F(LuaBehaviourTest, EveryCallbackRunsInItsOrderUntilTheComponentDestroysItself) {
    // The object stays inactive until the script is set, so Awake is still to come when the
    // functions arrive. The table holds nine functions, hence base + 9 references. The camera
    // draws into a 64 x 32 texture, which fixes the size the image filter should report. The
    // component destroys itself from inside its own Update in the third frame.
    ASSERT_EQ("", run(R"(
        base = handles()
        cam = GameObject.New("cam")
        cam:SetActive(false)
        cam:AddComponent("Camera").targetTexture = RenderTexture.New(64, 32, 0)
        lb = cam:AddComponent("LuaBehaviour")
        lb:SetScript({
            Awake = function(...) tr("Awake" .. select('#', ...)) end,
            Start = function() tr("Start") end,
            AddToManager = function() tr("AddToManager") end,
            RemoveFromManager = function() tr("RemoveFromManager") end,
            FixedUpdate = function() tr("FixedUpdate") end,
            Update = function(...)
                tr("Update" .. select('#', ...))
                if frame == 3 then lb:DestroyImmediate() end
            end,
            LateUpdate = function() tr("LateUpdate") end,
            OnRenderImage = function(src, dst)
                tr("OnRenderImage " .. tolua.type(src) .. " " .. tolua.type(dst) .. " " .. src.width .. "x" .. src.height)
                Graphics.Blit(src, dst)
            end,
            OnDestroy = function() tr("OnDestroy") end,
        })
        assert(handles() == base + 9)
        cam:SetActive(true)
    )"));
    // The 0 is the number of arguments Awake received. Start is missing here because activation
    // alone does not run it; it waits for the first frame.
    EXPECT_EQ("Awake0,AddToManager", traced());
    const std::string frame =
        "FixedUpdate,Update0,LateUpdate,OnRenderImage ZVNEngine.RenderTexture ZVNEngine.RenderTexture 64x32";
    frames(1);
    EXPECT_EQ("Start," + frame, traced());  // the start step before the first FixedUpdate
    frames(1);
    EXPECT_EQ(frame, traced());
    frames(1);
    // The destruction takes effect inside Update, so the LateUpdate and the image filter of this
    // same frame no longer run, and the two closing callbacks follow at once.
    EXPECT_EQ("FixedUpdate,Update0,RemoveFromManager,OnDestroy", traced());
    frames(2);
    EXPECT_EQ("", traced());
    // All nine references are released although the component went away while one of those
    // functions was still running.
    EXPECT_EQ("true,true", eval("handles() == base, cam:GetComponent('LuaBehaviour') == nil"));
    rt::Camera* camera = rt::GameObject::Find("cam")->QueryComponent<rt::Camera>();
    EXPECT_TRUE(camera->GetImageFilters().IsEmpty());
    EXPECT_TRUE(rt::GetBehaviourManager().IsEmpty());
    EXPECT_TRUE(rt::GetLateBehaviourManager().IsEmpty());
    EXPECT_TRUE(rt::GetFixedBehaviourManager().IsEmpty());
}

TEST_F(LuaBehaviourTest, TheEdgeCasesOfSetScript) {
    ASSERT_EQ("", run(R"(
        base = handles()
        -- A component built on an inactive object, started by activating it.
        function make(script, camera)
            local go = GameObject.New("o")
            go:SetActive(false)
            if camera then go:AddComponent("Camera") end
            local c = go:AddComponent("LuaBehaviour")
            if script then c:SetScript(script) end
            return go, c
        end
    )"));
    // The position of a case ties three things together: its chunk here, its expected trace in
    // kTraces and its extra checks in the switch below. A case put in the middle shifts the other
    // two, so all of them have to move together.
    struct Case {
        const char* name;
        const char* chunk;  // runs to its end: its asserts are the checks
    };
    // SetScript takes a table of named functions or an index from 0 to 8 with one function; 9 and
    // -1 add no reference. The two forms treat a value that is not a function differently: in a
    // table, Update = 5 keeps the function already held, while by index a nil or a 5 releases it.
    // Index 7 is the image filter, whose two extra flags are stored with it.
    const Case kCases[] = {
        {"only Update: the component is in BehaviourManager only, called once a frame without arguments", R"(
            local go, c = make({Update = function(...) tr("U" .. select('#', ...)) end})
            go:SetActive(true)
        )"},
        {"a field that holds a number leaves the handle it had", R"(
            local go, c = make({Update = function() tr("first") end})
            c:SetScript({Update = 5, LateUpdate = "x"})
            assert(handles() == base + 1)
            go:SetActive(true)
        )"},
        {"SetScript(7, f, true, false) and an index out of range", R"(
            local go, c = make(nil, true)
            c:SetScript(7, function() end, true, false)
            c:SetScript(9, function() end)
            c:SetScript(-1, function() end)
            assert(handles() == base + 1)
            go:SetActive(true)
        )"},
        {"Start comes first and once, before the delayed start is due", R"(
            local go, c = make({Start = function() tr("Start") end, LateUpdate = function() tr("L") end,
                                FixedUpdate = function() tr("F") end, Update = function() tr("U") end})
            go:SetActive(true)
        )"},
        {"disabled in Awake: neither AddToManager nor the image filter", R"(
            local go, c = make(nil, true)
            c:SetScript({Awake = function() tr("Awake") c.enabled = false end,
                         AddToManager = function() tr("Add") end,
                         RemoveFromManager = function() tr("Remove") end,
                         OnRenderImage = function() tr("image") end})
            go:SetActive(true)
        )"},
        {"an image filter without a camera gets no image", R"(
            local go, c = make({OnRenderImage = function() tr("image") end})
            go:SetActive(true)
        )"},
        {"no AddToManager, so no RemoveFromManager", R"(
            local go, c = make({RemoveFromManager = function() tr("Remove") end, OnDestroy = function() tr("Destroy") end})
            c:DestroyImmediate()
        )"},
        {"destroyed by itself on an active object: RemoveFromManager, then OnDestroy", R"(
            local go, c = make({RemoveFromManager = function() tr("Remove") end, OnDestroy = function() tr("Destroy") end})
            go:SetActive(true)
            c:DestroyImmediate()
        )"},
        {"destroyed with its object: RemoveFromManager only", R"(
            local go, c = make({RemoveFromManager = function() tr("Remove") end, OnDestroy = function() tr("Destroy") end})
            go:SetActive(true)
            go:DestroyImmediate()
        )"},
        {"replacing handles releases the old ones", R"(
            local go, c = make()
            for i = 1, 20 do
                c:SetScript({Update = function() end, OnDestroy = function() end})
                c:SetScript(0, function() end)
            end
            assert(handles() == base + 2)
            c:SetScript(0, nil)
            c:SetScript(8, 5)
            assert(handles() == base)
        )"},
        {"the filter goes with RemoveFromManager even when OnRenderImage was cleared meanwhile", R"(
            local go, c = make({OnRenderImage = function() tr("image") end}, true)
            go:SetActive(true)
            c:SetScript(7, nil)
            c.enabled = false
        )"},
    };
    // In the fourth trace Start appears once over two frames. In the fifth, disabling inside Awake
    // still brings RemoveFromManager although AddToManager never ran. The seventh is empty because
    // a component that never started gets neither closing callback. The eighth and ninth differ in
    // who is destroyed: the component itself gets OnDestroy, a component going down with its
    // object does not.
    const char* const kTraces[] = {
        "U0,U0",  "first,first", "", "Start,F,U,L,F,U,L", "Awake,Remove", "", "", "Remove,Destroy", "Remove", "", "",
    };
    for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
        SCOPED_TRACE(kCases[i].name);
        ASSERT_EQ("", run(kCases[i].chunk));
        // Two frames tell a callback that runs once from one that runs each frame.
        frames(2);
        EXPECT_EQ(kTraces[i], traced());
        // What each case leaves behind, from outside.
        rt::GameObject* go = rt::GameObject::Find("o");
        // Some cases destroy the component or the whole object, so both lookups must cope with
        // null; the cases that need a pointer assert it themselves.
        LuaBehaviour* c = go ? go->QueryComponent<LuaBehaviour>() : nullptr;
        rt::Camera* camera = go ? go->QueryComponent<rt::Camera>() : nullptr;
        switch (i) {
            case 0:
                ASSERT_NE(nullptr, c);
                EXPECT_EQ(1u, rt::GetBehaviourManager().GetMembers().size());
                EXPECT_TRUE(rt::GetLateBehaviourManager().IsEmpty());
                EXPECT_TRUE(rt::GetFixedBehaviourManager().IsEmpty());
                break;
            case 2:
                ASSERT_NE(nullptr, c);
                // These are the flags true and false from the call, in that order. The camera
                // keeps the filter in its after-opaque list because the first one is set.
                EXPECT_TRUE(c->GetAfterOpaque());
                EXPECT_FALSE(c->GetTransformsToLDR());
                EXPECT_NE(0, c->GetHandle(LuaBehaviour::kOnRenderImage));
                ASSERT_NE(nullptr, camera);
                EXPECT_EQ(1u, camera->GetImageFilters().GetAfterOpaque().size());
                break;
            case 4:
            case 10:
                ASSERT_NE(nullptr, camera);
                // The fifth case never joined the camera. The last one did, and had to leave it
                // even though its function was already cleared, so removal cannot depend on the
                // function still being set.
                EXPECT_TRUE(camera->GetImageFilters().IsEmpty());
                break;
            default:
                break;
        }
        rt::GameObject::DestroyAll();
        // base was measured once before the first case, so a reference leaked by one case is
        // caught here, under that case's name, before it can upset the counts of the next.
        EXPECT_EQ("true", eval("handles() == base"));
    }
}

TEST_F(LuaBehaviourTest, TheBindingsAnswerWrongCallsWithTheirTexts) {
    // Two kinds of failure are told apart. A wrong receiver, a missing argument or a wrong type
    // gives the "ferror" text, while a component that has been destroyed gives "invalid 'cobj'",
    // even when the arguments are right. The call with index 7 and no flags raises no Lua error,
    // so the chunk goes on past it. Switching the camera off and finding the LuaBehaviour still on
    // shows that enabled belongs to each component by itself.
    EXPECT_EQ("", run(R"(
        local go = GameObject.New("o")
        local c = go:AddComponent("LuaBehaviour")
        local cam = go:AddComponent("Camera")
        assert(c.enabled == true and cam.enabled == true)
        cam.enabled = false
        assert(cam.enabled == false and c.enabled == true)
        c.enabled = false
        assert(c.enabled == false)
        assert(errorOf(function() c.enabled = "yes" end) == "ferror in function 'Behaviour_Set_USER_PropEnabled'.")
        assert(errorOf(function() c.SetScript(cam, {}) end) == "ferror in function 'LuaBehaviour_SetScript'.")
        assert(errorOf(function() c.SetScript() end) == "ferror in function 'LuaBehaviour_SetScript'.")
        assert(errorOf(function() c:SetScript("x", function() end) end) == "ferror in function 'LuaBehaviour_SetScript'.")
        assert(errorOf(function() c:SetScript() end) == "ferror in function 'LuaBehaviour_SetScript'.")
        c:SetScript(7, function() end)             -- flags missing: reported, false
        c:DestroyImmediate()
        assert(errorOf(function() c:SetScript({}) end) == "invalid 'cobj' in function 'LuaBehaviour_SetScript'")
        assert(errorOf(function() return c.enabled end) == "invalid 'cobj' in function 'Behaviour_Get_USER_PropEnabled'")
        assert(errorOf(function() c.enabled = true end) == "invalid 'cobj' in function 'Behaviour_Set_USER_PropEnabled'")
    )"));
}

// Callbacks that destroy their own component, the next one, a whole object, and add
// components, in Update, LateUpdate and the image filter.
TEST_F(LuaBehaviourTest, CallbacksMayDestroyAndAddComponentsUnderTheWalks) {
    // add() switches the component off, sets the script and switches it on again. The objects are
    // active, so a new component is already running before it has a script; the second start lets
    // it join the managers its callbacks call for. The local variables second, late and f2 are
    // declared ahead of the functions that use them, so the closures see the components assigned
    // later.
    ASSERT_EQ("", run(R"(
        base = handles()
        local a = GameObject.New("a")
        local b = GameObject.New("b")
        local cam = GameObject.New("cam")
        cam:AddComponent("Camera").targetTexture = RenderTexture.New(16, 16, 0)
        local function add(go, script)
            local c = go:AddComponent("LuaBehaviour")
            c.enabled = false
            c:SetScript(script)
            c.enabled = true
            return c
        end
        local second
        add(a, {Update = function() tr("a1") second:DestroyImmediate() add(a, {Update = function() tr("new") end}) end})
        second = add(a, {Update = function() tr("a2") end})
        add(a, {Update = function() tr("a3") b:DestroyImmediate() end})
        add(b, {Update = function() tr("b1") end, LateUpdate = function() tr("bL") end})
        local late
        late = add(a, {LateUpdate = function() tr("late") late:DestroyImmediate() end})
        local filters = 0
        local f1, f2
        f1 = add(cam, {OnRenderImage = function(s, d) tr("f1") f2:DestroyImmediate() Graphics.Blit(s, d) end})
        f2 = add(cam, {OnRenderImage = function(s, d) tr("f2") Graphics.Blit(s, d) end})
        add(cam, {OnRenderImage = function(s, d) tr("f3") cam:DestroyImmediate() end})
    )"));
    frames(1);
    // a1 destroys the next component, so a2 is missing, and the component it adds does not run in
    // the walk that is under way. a3 destroys b, which removes both b1 from this walk and bL from
    // the later one. late removes itself after its only call, f1 removes f2 before its turn, and
    // f3 destroys the object whose camera is running the filters.
    EXPECT_EQ("a1,a3,late,f1,f3", traced());
    frames(1);
    // The component added during the first frame now runs, after the older ones, since it joined
    // last. late is gone, and so are the filters with their camera.
    EXPECT_EQ("a1,a3,new", traced());
    EXPECT_EQ("true", eval("GameObject.Find('cam') == nil and GameObject.Find('b') == nil"));
    rt::GameObject::DestroyAll();
    EXPECT_EQ("true", eval("handles() == base"));
}

TEST_F(LuaBehaviourTest, AnimationEventsReachTheScriptTablesFunctionOfTheirName) {
    rt::GameObject* hero = rt::GameObject::Create("hero");
    rt::Animation* anim = hero->AddComponent<rt::Animation>();
    auto clip = std::make_shared<rt::AnimationClip>("step");
    clip->SetWrapMode(rt::kWrapLoop);
    // The curve runs from 0 to 1 over one second, which gives the clip enough length for events at
    // 0.25 and 0.3 seconds to lie inside it.
    clip->SetCurve("", "m_LocalPosition.x", rt::AnimationCurve::Linear(0, 0, 1, 1));
    rt::AnimationEvent event;
    event.time = 0.25f;
    event.functionName = "OnStep";
    event.intParameter = 7;
    event.stringParameter = "left";
    clip->AddEvent(event);
    // The script table has no function of this name, so this event must pass without a call or an
    // error.
    event.functionName = "Nobody";
    event.time = 0.3f;
    clip->AddEvent(event);
    anim->GetLegacyAnimation().AddClip(clip, "step");
    anim->GetLegacyAnimation().SetClip(clip);
    // The event object is the function's only argument, which the trailing 0 in the trace
    // confirms. The script stores it in the global kept so that the test can read it after the
    // frame has ended.
    ASSERT_EQ("", run(R"(
        base = handles()
        local hero = GameObject.Find("hero")
        hero:SetActive(false)
        local c = hero:AddComponent("LuaBehaviour")
        c:SetScript({OnStep = function(e, ...)
            tr(tolua.type(e) .. " " .. e.functionName .. " " .. e.intParameter .. " " .. e.stringParameter ..
               " " .. select('#', ...))
            kept = e
        end})
        hero:SetActive(true)
    )"));
    anim->GetLegacyAnimation().PlayDefaultAnimation();
    frames(2);  // half a second: both events passed
    EXPECT_EQ("ZVNEngine.AnimationEvent OnStep 7 left 0", traced());
    // The copy is the script's: it outlives the frame, and the collector frees it.
    EXPECT_EQ("OnStep", eval("kept.functionName"));
    // Lua runs the finalizer of a userdata in one collection and frees its memory in a later one,
    // so a single call would not finish the job.
    ASSERT_EQ("", run("kept = nil collectgarbage() collectgarbage()"));
    // A disabled component hears nothing.
    ASSERT_EQ("", run("GameObject.Find('hero'):GetComponent('LuaBehaviour').enabled = false"));
    frames(2);
    EXPECT_EQ("", traced());
    rt::GameObject::DestroyAll();
    EXPECT_EQ("true", eval("handles() == base"));
}

}  // namespace
