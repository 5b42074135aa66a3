// test-labels: tsan
// The UI layer's frame driver, played frame by frame on the virtual clock through the player
// loop: the wait for the context and a settled screen, the set-up (UI camera, Main Camera's
// mask, Lua entry functions), the per-frame order, touches into 2D listeners, and the
// intermediate renderer each frame hands to the runtime.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/actions/ActionInterval.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/events/EventDispatcher.h"
#include "platform/engine2d/events/EventListener.h"
#include "platform/engine2d/events/Touch.h"
#include "platform/engine2d/nodes/Layer.h"
#include "platform/engine2d/nodes/Scene.h"
#include "platform/engine2d/base/Scheduler.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "platform/runtime/core/MemoryPool.h"
#include "platform/engine2d/renderer/GuiMaterials.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "ui2d/renderer/GUIShaders.h"
#include "ui2d/renderer/UiRenderer.h"
#include "platform/runtime/player/InputManager.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/IntermediateRenderer.h"
#include "platform/runtime/scene/RenderManager.h"
#include "platform/runtime/scene/TagManager.h"
#include "script/registry/ToluaFix.h"
#include "script/state/LuaStackSetup.h"
#include "support/UiFrameHarness.h"
#include "ui2d/layer/UiIntermediateRenderer.h"
#include "ui2d/layer/UiLayerUpdate.h"
#include "ui2d/scene/GameScene.h"

namespace {

using zvtest::RecordingRenderer;
using zvtest::UiFrameHarness;

// Tests write only [2] and [3], the wanted width and height. The values outlast a test, so each
// one that installs wantedSize sets both first.
int s_wanted[4] = {0, 0, 0, 0};
bool wantedSize(int out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = s_wanted[i];
    return true;
}

// Steps until the set-up ran; returns the frame it ran on (0: not within `limit`).
int setupFrame(UiFrameHarness& h, int limit) {
    // The check follows each step, so the result is the harness's own frame count, which includes
    // frames stepped before this call.
    for (int i = 0; i < limit; ++i) {
        h.step();
        if (IsUiLayerSetUp()) return h.frames();
    }
    return 0;
}

lua_State* luaState() { return e2d::ScriptEngine::getInstance()->getLuaStack()->getLuaState(); }

// The stack is left as it was found. A global that is nil or not a number reads as 0.
double luaNumber(const char* global) {
    lua_State* L = luaState();
    lua_getglobal(L, global);
    const double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}

std::string luaString(const char* global) {
    lua_State* L = luaState();
    lua_getglobal(L, global);
    const char* s = lua_tostring(L, -1);
    // Copied before the pop, since the characters belong to the Lua value and may be collected
    // once it leaves the stack. A nil global gives an empty string.
    std::string v = s ? s : "";
    lua_pop(L, 1);
    return v;
}

TEST(UiLayerUpdateTest, NothingHappensWithoutTheContextOrTheWindow) {
    UiFrameHarness h;
    h.steps(5);
    rt::GetScreenManager().SetReady(true);  // a window but no GL context
    h.steps(5);
    EXPECT_FALSE(IsUiLayerSetUp());
    EXPECT_EQ(0, UiFrameHarness::setupCount());
    // peekInstance is used because getInstance would make the very director whose absence is being
    // checked.
    EXPECT_EQ(nullptr, e2d::Director::peekInstance());
    EXPECT_EQ(0, rt::GetScreenManager().GetRequestCount());
}

TEST(UiLayerUpdateTest, SetsUpOnTheThirdFrameOrTheSecondWithoutAWantedHeight) {
    struct Case {
        int wantedWidth, wantedHeight;
        int frame;
        int requests;
    } cases[] = {
        {1920, 1080, 3, 1},  // query and request, wait, height check
        {1280, 720, 3, 1},
        {0, 0, 2, 0},  // no height wanted: no request and no wait
    };
    for (const Case& c : cases) {
        // A new harness for each case starts the frame, set-up and request counts again, so the
        // expected numbers are per case.
        UiFrameHarness h;
        h.makeReady(1920, 1080);
        s_wanted[2] = c.wantedWidth;
        s_wanted[3] = c.wantedHeight;
        SetScreenSizeQuery(wantedSize);
        // With 1280 x 720 wanted on a 1920 x 1080 screen, frame 1 asks for the size, frame 2 waits
        // and frame 3 finds height 720. The first case asks once as well, although the screen
        // already has the wanted size.
        EXPECT_EQ(c.frame, setupFrame(h, 10)) << c.wantedWidth << "x" << c.wantedHeight;
        EXPECT_EQ(1, UiFrameHarness::setupCount());
        EXPECT_EQ(c.requests, rt::GetScreenManager().GetRequestCount());
        if (c.wantedHeight > 0) {
            EXPECT_EQ(c.wantedHeight, rt::GetScreenManager().GetHeight());
        }
    }
}

TEST(UiLayerUpdateTest, WaitsForTheWantedHeightAtMostAHundredAndTwentyFrames) {
    {
        UiFrameHarness h;
        h.makeReady(1920, 1080);
        s_wanted[2] = 1920;
        s_wanted[3] = 1000;
        SetScreenSizeQuery(wantedSize);
        h.step();  // the request
        // Undoes the effect of the request, so the height comparison keeps failing until the test
        // changes the size again.
        rt::GetScreenManager().SetSize(1920, 1080);  // the device keeps its own height
        h.steps(5);
        EXPECT_FALSE(IsUiLayerSetUp());
        rt::GetScreenManager().SetSize(1920, 1000);  // it settles late
        h.step();
        EXPECT_TRUE(IsUiLayerSetUp());
        // Frame 1 requests, frame 2 waits, frames 3 to 6 compare 1080 with 1000 and fail, and
        // frame 7 finds 1000. The late set-up happens on the first frame that matches, not at the
        // cap.
        EXPECT_EQ(7, h.frames());
    }
    {
        UiFrameHarness h;
        h.makeReady(1920, 1080);
        s_wanted[2] = 1920;
        s_wanted[3] = 1000;
        SetScreenSizeQuery(wantedSize);
        h.step();
        rt::GetScreenManager().SetSize(1920, 1080);
        // Frame 2 is the wait; the height is compared from frame 3 on, 120 times at most.
        h.steps(1 + kUiLayerHeightWaitCap - 1);
        // With a cap of 120 this is frame 121, after 119 failed comparisons. The next step, frame
        // 122, makes the last one and the set-up goes ahead with the wrong height.
        EXPECT_FALSE(IsUiLayerSetUp());
        h.step();
        EXPECT_TRUE(IsUiLayerSetUp());
        EXPECT_EQ(2 + kUiLayerHeightWaitCap, h.frames());
        EXPECT_TRUE(android::logContains("render height 1080 never became 1000"));
        float w = 0, hgt = 0;
        GetRenderRect(w, hgt);
        // After giving up, the render rectangle follows the height the screen really has, not the
        // 1000 that was asked for.
        EXPECT_EQ(1080.0f, hgt);
    }
}

TEST(UiLayerUpdateTest, MakesTheUiCameraAndTakesItsLayerFromTheMainCamera) {
    UiFrameHarness h;
    h.makeReady(1280, 720);
    // The main camera has to exist before the set-up runs, because that is when the UI layer is
    // taken out of its mask.
    rt::GameObject* mainObject = rt::GameObject::Create("Main Camera");
    rt::Camera* mainCamera = mainObject->AddComponent<rt::Camera>();
    mainObject->SetTag("MainCamera");
    ASSERT_EQ(3, setupFrame(h, 5));

    const int layer = rt::NameToLayer("UIElement");
    // A missing layer would give a negative number, and shifting by it below would be undefined,
    // so the test stops here.
    ASSERT_GE(layer, 0);
    // The two masks split the layers between the cameras. If the layer were 5, the main camera
    // would keep 0xFFFFFFDF and the UI camera would have 0x20, so nothing on the UI layer is drawn
    // twice.
    EXPECT_EQ(~0u & ~(1u << layer), mainCamera->GetCullingMask());
    rt::GameObject* uiObject = rt::GameObject::Find("UI Camera");
    ASSERT_NE(nullptr, uiObject);
    rt::Camera* ui = uiObject->QueryComponent<rt::Camera>();
    ASSERT_NE(nullptr, ui);
    EXPECT_EQ(ui, GetUiCamera());
    EXPECT_EQ(layer, uiObject->GetLayer());
    EXPECT_TRUE(uiObject->IsDontDestroyOnLoad());
    // Clearing depth alone keeps the main camera's colours under the UI.
    EXPECT_EQ(rt::kClearDepthOnly, ui->GetClearFlags());
    EXPECT_EQ(1u << layer, ui->GetCullingMask());
    EXPECT_TRUE(ui->GetOrthographic());
    EXPECT_EQ(1.0f, ui->GetOrthographicSize());
    // Cameras render in order of depth, so 1 puts this one after a main camera at 0.
    EXPECT_EQ(1.0f, ui->GetDepth());
    EXPECT_EQ(-1, ui->GetRenderingPath());
    EXPECT_EQ(-10.0f, ui->GetNear());
    EXPECT_EQ(10.0f, ui->GetFar());

    // It survives a level load; the main camera does not.
    rt::GameObject::UnloadLevelObjects();
    EXPECT_EQ(uiObject, rt::GameObject::Find("UI Camera"));
    EXPECT_EQ(nullptr, rt::GameObject::Find("Main Camera"));
}

TEST(UiLayerUpdateTest, AUiCameraThatExistsKeepsItsOwnSettings) {
    UiFrameHarness h;
    h.makeReady(1280, 720);
    rt::GameObject* object = rt::GameObject::Create("UI Camera");
    rt::Camera* camera = object->AddComponent<rt::Camera>();
    // Depth 5 and mask 7 differ from what the set-up gives a camera it makes itself, so
    // overwriting either one would show.
    camera->SetDepth(5.0f);
    camera->SetCullingMask(7u);
    ASSERT_EQ(3, setupFrame(h, 5));
    EXPECT_EQ(camera, GetUiCamera());
    EXPECT_EQ(5.0f, camera->GetDepth());
    EXPECT_EQ(7u, camera->GetCullingMask());
    EXPECT_FALSE(camera->GetOrthographic());
    // Surviving a level load is the one thing the set-up still imposes on an object it did not
    // make.
    EXPECT_TRUE(object->IsDontDestroyOnLoad());
    int named = 0;
    // Each comparison adds 0 or 1, so `named` counts the objects with this name; 2 would mean that
    // the set-up made its own beside the existing one.
    for (rt::GameObject* o : rt::GameObject::GetAll()) named += o->GetName() == "UI Camera";
    EXPECT_EQ(1, named);
}

TEST(UiLayerUpdateTest, CallsTheGlobalEntryFunctionsWithoutHandlers) {
    UiFrameHarness h;
    h.makeReady(1280, 720);
    // Defined before any frame is stepped, because main and onEnterFirstLevel are called during
    // the set-up itself. Each function appends its name, so the string keeps the order of the
    // calls.
    e2d::ScriptEngine::getInstance()->executeString(
        "calls = '' function main() calls = calls .. 'main,' end "
        "function onEnterFirstLevel() calls = calls .. 'enter,' end "
        "function Update() calls = calls .. 'update,' end");
    ASSERT_EQ(3, setupFrame(h, 5));
    // The set-up frame calls main and then onEnterFirstLevel, but not Update, which starts with
    // the frame after it.
    EXPECT_EQ("main,enter,", luaString("calls"));
    h.steps(2);
    EXPECT_EQ("main,enter,update,update,", luaString("calls"));
}

TEST(UiLayerUpdateTest, CallsTheHandlersWhenTheyAreSet) {
    UiFrameHarness h;
    installLuaStackHooks();
    h.makeReady(1280, 720);
    lua_State* L = luaState();
    // The globals are defined as well, so a driver that called them despite the handlers would
    // leave "global" in the string.
    e2d::ScriptEngine::getInstance()->executeString(
        "calls = '' function main() calls = calls .. 'global main,' end "
        "function Update() calls = calls .. 'global update,' end");
    // The order here is that of SetLuaCallback's arguments: main, update, enter. The calls come in
    // another order, main, enter, update, as the last check shows.
    const char* bodies[] = {"return function() calls = calls .. 'main,' end",
                            "return function() calls = calls .. 'update,' end",
                            "return function() calls = calls .. 'enter,' end"};
    int handles[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(0, luaL_dostring(L, bodies[i]));
        // The chunk leaves its function on top of the stack. The handle keeps a reference to it,
        // so it survives the lua_settop that empties the stack for the next one.
        handles[i] = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_settop(L, 0);
        ASSERT_GT(handles[i], 0);
    }
    // Emptied so that the message looked for can only come from SetLuaCallback.
    android::clearLog();
    SetLuaCallback(handles[0], handles[1], handles[2]);
    EXPECT_TRUE(android::logContains("main " + std::to_string(handles[0]) + ", update " + std::to_string(handles[1]) +
                                     ", onEnterFirstLevel " + std::to_string(handles[2])));
    ASSERT_EQ(3, setupFrame(h, 5));
    h.step();
    EXPECT_EQ("main,enter,update,", luaString("calls"));
}

// Three hooks write into one list: a scheduler callback, the destructor of an autoreleased object
// and an event sent during the draw. Lua has no hook of its own; the value of `updates` seen by
// the tick and by the draw shows on which side of each Update ran.
TEST(UiLayerUpdateTest, EachFrameTicksThenCallsLuaThenClearsThePoolThenDraws) {
    UiFrameHarness h;
    h.makeReady(1280, 720);
    e2d::ScriptEngine::getInstance()->executeString("updates = 0 function Update() updates = updates + 1 end");
    ASSERT_EQ(3, setupFrame(h, 5));
    e2d::Director* director = e2d::Director::getInstance();

    std::vector<std::string> order;
    // `new` gives the probe one reference and autorelease leaves it to the pool, so the destructor
    // runs at the moment the pool is cleared.
    struct Probe : e2d::Ref {
        std::vector<std::string>* order;
        ~Probe() override { order->push_back("pool"); }
    };
    int tickTarget = 0;
    director->getScheduler()->schedulePerFrame(
        [&](float dt) {
            // The step is rounded, not cut, because 0.05f is not exact and a product just under 50
            // would otherwise print as 49.
            order.push_back("tick " + std::to_string(static_cast<int>(luaNumber("updates"))) + " dt " +
                            std::to_string(static_cast<int>(std::lround(dt * 1000))));
            Probe* p = new Probe();
            p->order = &order;
            p->autorelease();
        },
        &tickTarget, 0);
    director->getEventDispatcher()->addCustomEventListener(e2d::Director::EVENT_AFTER_UPDATE, [&](e2d::EventCustom*) {
        order.push_back("draw " + std::to_string(static_cast<int>(luaNumber("updates"))));
    });
    h.step(0.05f);
    // The tick reads 0 and the draw reads 1, so Update ran between them. The "pool" entry places
    // the clearing after the tick that filled the pool and before the draw.
    EXPECT_EQ((std::vector<std::string>{"tick 0 dt 50", "pool", "draw 1"}), order);
    // The engine time is the runtime's clock as of the draw.
    EXPECT_EQ(static_cast<unsigned>(rt::GetTimeManager().GetCurTime() * 1000), director->getEngTimeI());
    EXPECT_EQ(rt::GetTimeManager().GetFrameCount(), director->getEngFrame());
}

TEST(UiLayerUpdateTest, TouchesReachListenersWithYUpAndStationaryOnesAreDropped) {
    UiFrameHarness h;
    h.makeReady(1920, 1080);  // design 1280 x 720, 1.5 pixels per point
    ASSERT_EQ(3, setupFrame(h, 5));
    e2d::Director* director = e2d::Director::getInstance();
    e2d::Scene* scene = e2d::Scene::create();
    e2d::Layer* layer = e2d::Layer::create();
    scene->addChild(layer);
    director->runWithScene(scene);

    std::vector<std::string> heard;
    auto describe = [&](const char* what, e2d::Touch* t) {
        char text[96];
        std::snprintf(text, sizeof text, "%s %d (%.1f,%.1f)", what, t->getId(), t->getLocation().x, t->getLocation().y);
        heard.push_back(text);
    };
    e2d::EventListenerTouchOneByOne* listener = e2d::EventListenerTouchOneByOne::create();
    // Returning true claims the touch. A one-by-one listener that returns false gets no moved or
    // ended call for it.
    listener->onTouchBegan = [&](e2d::Touch* t, e2d::Event*) {
        describe("began", t);
        return true;
    };
    listener->onTouchMoved = [&](e2d::Touch* t, e2d::Event*) { describe("moved", t); };
    listener->onTouchEnded = [&](e2d::Touch* t, e2d::Event*) { describe("ended", t); };
    // The listener is tied to the layer, so it hears touches only while that layer is part of the
    // running scene.
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    h.step();  // the scene starts running

    rt::InputManager& input = rt::GetInputManager();
    // Input counts y from the top in pixels, while listeners get y from the bottom in points: x is
    // 150 / 1.5 = 100 and y is (1080 - 180) / 1.5 = 600. An input y of 1080, the bottom edge,
    // becomes 0.
    input.SetTouch(4, 150.0f, 180.0f, rt::kTouchBegan);  // y from the top in pixels
    h.step();
    h.step();  // stationary now: nothing
    input.SetTouch(4, 300.0f, 180.0f, rt::kTouchMoved);
    h.step();
    input.SetTouch(4, 300.0f, 1080.0f, rt::kTouchEnded);
    h.step();
    // The exact list also rules out extra events, such as a "moved" for the stationary frame. The
    // id 4 reaches the listener unchanged.
    EXPECT_EQ((std::vector<std::string>{"began 4 (100.0,600.0)", "moved 4 (200.0,600.0)", "ended 4 (200.0,0.0)"}),
              heard);
    // The ended touch has given its place back; a count that stayed at 1 would mean a touch leaked
    // with every tap.
    EXPECT_EQ(0, director->getOpenGLView()->getActiveTouchCount());
    EXPECT_GT(director->getEventDispatcher()->getLastTouchTime(), 0.0);
}

TEST(UiLayerUpdateTest, EachFrameTheUiCameraDrawsOneIntermediateRendererOnTheUiLayer) {
    UiFrameHarness h;
    h.makeReady(1280, 720);
    rt::GameObject* mainObject = rt::GameObject::Create("Main Camera");
    mainObject->AddComponent<rt::Camera>();
    mainObject->SetTag("MainCamera");
    ASSERT_EQ(3, setupFrame(h, 5));

    for (int frame = 0; frame < 3; ++frame) {
        h.step();
        RecordingRenderer* renderer = UiFrameHarness::renderer();
        ASSERT_NE(nullptr, renderer);
        // Exactly one a frame: the count is 1 after the first step here, so the set-up frame added
        // none.
        EXPECT_EQ(frame + 1, renderer->overlaysCount);
        const std::vector<rt::CameraRenderRecord>& record = rt::GetLastRenderRecord();
        ASSERT_EQ(2u, record.size());  // by depth: main (0), then UI (1)
        EXPECT_EQ(mainObject->QueryComponent<rt::Camera>(), record[0].camera);
        // The main camera lost the UI layer from its mask during the set-up, so the intermediate
        // renderer is left for the UI camera alone.
        EXPECT_EQ(0, record[0].renderersDrawn);
        EXPECT_EQ(GetUiCamera(), record[1].camera);
        EXPECT_EQ(1, record[1].renderersDrawn);
        // Back in the pool once the render is over.
        EXPECT_EQ(0u, rt::GetIntermediateRenderers().Size());
        EXPECT_EQ(0u, UiIntermediateRenderer::GetPool()->GetAllocatedObjectsCount());
    }

    // What the driver adds: identity, bounds of 10000 around the origin, the UI material.
    UiLayerUpdate();
    ASSERT_EQ(1u, rt::GetIntermediateRenderers().Size());
    const rt::IntermediateRenderer* added = rt::GetIntermediateRenderers().GetAll()[0];
    EXPECT_EQ(rt::NameToLayer("UIElement"), added->GetLayer());
    EXPECT_TRUE(added->GetTransformMatrix().IsIdentity());
    EXPECT_EQ(rt::Vector3f(), added->GetLocalBounds().center);
    // The extent reaches out from the centre on both sides, so the bounds run from -10000 to 10000
    // on each axis.
    EXPECT_EQ(rt::Vector3f(10000, 10000, 10000), added->GetLocalBounds().extent);
    ASSERT_NE(nullptr, GetUiMaterial());
    EXPECT_EQ(GetUiMaterial()->GetInstanceID(), added->GetMaterialInstanceID());
    EXPECT_EQ(2999, GetUiMaterial()->GetCustomRenderQueue());
    EXPECT_EQ(13, GetUiMaterial()->GetHideFlags());
}

// The load changes every frame while the counts must not: a renderer not returned to the pool, or
// a removed layer still held by something, would show up as a growing number.
TEST(UiLayerUpdateTest, AThousandFramesOfChangingNodesKeepThePoolAndTheNodeCountFlat) {
    UiFrameHarness h;
    h.makeReady(1280, 720);
    ASSERT_EQ(3, setupFrame(h, 5));
    e2d::Director* director = e2d::Director::getInstance();
    GameScene* scene = GameScene::create();
    director->runWithScene(scene);
    // Lets the scene start running before the counts begin.
    h.step();

    std::vector<e2d::Node*> added;
    size_t blocks = 0;
    int nodesAtStart = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        // The pointers in `added` hold no reference. The scene keeps the layers alive until this
        // removal, and the list is emptied right after it so that none is used again.
        for (e2d::Node* n : added) n->removeFromParent();
        added.clear();
        // The number of layers goes from 1 to 7 and starts over: 1 on frame 0, 7 on frame 6, 1
        // again on frame 7.
        for (int i = 0; i < 1 + frame % 7; ++i) {
            e2d::LayerColor* layer = e2d::LayerColor::create(e2d::Color4B(255, 0, 0, 255), 10.0f, 10.0f);
            // The five-second move is meant to be still running when the layer is removed a frame
            // later, so an action that kept its node alive would raise the node count.
            layer->runAction(e2d::MoveBy::create(5.0f, e2d::Vec2(10.0f, 0.0f)));
            scene->addToRenderGroup(layer, 100 + (i % 2), i);
            added.push_back(layer);
        }
        h.step();
        // The baseline is taken after the first step, when the pool of autoreleased objects has
        // been cleared. Taking off the layers just added leaves the nodes that stay throughout.
        if (frame == 0) {
            blocks = UiIntermediateRenderer::GetPool()->GetBlockCount();
            nodesAtStart = e2d::Node::getLiveNodeCount() - static_cast<int>(added.size());
        }
        // ASSERT stops at the first bad frame and prints its number, where EXPECT could report the
        // same leak up to a thousand times.
        ASSERT_EQ(blocks, UiIntermediateRenderer::GetPool()->GetBlockCount()) << frame;
        ASSERT_EQ(0u, UiIntermediateRenderer::GetPool()->GetAllocatedObjectsCount()) << frame;
        ASSERT_EQ(nodesAtStart + static_cast<int>(added.size()), e2d::Node::getLiveNodeCount()) << frame;
    }
    EXPECT_EQ(1u, blocks);
    // Frame 999 left 6 layers (999 % 7 is 5, plus 1). Once they are gone and one more frame has
    // run, the count has to be back at the baseline.
    for (e2d::Node* n : added) n->removeFromParent();
    h.step();
    EXPECT_EQ(nodesAtStart, e2d::Node::getLiveNodeCount());
}

TEST(UiLayerUpdateTest, TheUiRendererGetsTheCameraAndDrawsAColourLayerInTheUiCamerasRender) {
    rt::RecordingGfxDevice device(nullptr);
    // Set before the harness exists and cleared after the inner scope closes, so the harness and
    // its renderer come and go while the device is in place, and the runtime no longer points at
    // it when it is destroyed.
    rt::SetGfxDevice(&device);
    {
        UiFrameHarness h(UiFrameHarness::kUiRenderer);
        h.makeReady(1280, 720);
        ASSERT_EQ(3, setupFrame(h, 5));
        UiRenderer* renderer = GetRenderer();
        ASSERT_NE(nullptr, renderer);
        // The renderer made for the UI and the one the director draws with are the same object, so
        // the camera given to one is the camera used by the other.
        EXPECT_EQ(renderer, e2d::Director::getInstance()->getRenderer());
        EXPECT_EQ(GetUiCamera(), renderer->getUICamera());
        EXPECT_EQ(gGUITextureMat, e2d::guiMaterials().texture);
        EXPECT_EQ(gGUITextMat, e2d::guiMaterials().text);

        GameScene* scene = GameScene::create();
        e2d::Director::getInstance()->runWithScene(scene);
        scene->addToRenderGroup(e2d::LayerColor::create(e2d::Color4B(255, 0, 0, 255), 100, 100), 100, 0);
        // The first step brings the new scene in. The calls are then cleared, so what is recorded
        // below belongs to one settled frame.
        h.step();
        device.ClearCalls();
        h.step();
        // One camera (the UI one), one batch: set up, overlays raised, one sub-mesh drawn.
        const std::vector<rt::GfxCall>& calls = device.Calls();
        std::vector<rt::GfxCallKind> kinds;
        // Only three kinds of call are kept, so other state changes can come or go without
        // breaking the expected sequence.
        for (const rt::GfxCall& c : calls)
            if (c.kind == rt::GfxCallKind::SetViewport || c.kind == rt::GfxCallKind::SetOverlayDrawing ||
                c.kind == rt::GfxCallKind::DrawBuffers)
                kinds.push_back(c.kind);
        // The two overlay calls enclose the draw. There is no main camera in this test, so a
        // second SetViewport would mean that another camera had rendered.
        EXPECT_EQ((std::vector<rt::GfxCallKind>{rt::GfxCallKind::SetViewport, rt::GfxCallKind::SetOverlayDrawing,
                                                rt::GfxCallKind::DrawBuffers, rt::GfxCallKind::SetOverlayDrawing}),
                  kinds);
    }
    rt::SetGfxDevice(nullptr);
}

}  // namespace
