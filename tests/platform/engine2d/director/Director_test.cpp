// The director without a loop of its own: engine time from the runtime's clock, the render
// pause, the end of the game, the animation interval, the order of a frame's drawing, the
// services' life, and the GL view's content-scale policy and scissor stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/app/ApplicationProtocol.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/events/EventDispatcher.h"
#include "platform/engine2d/nodes/Scene.h"
#include "platform/runtime/player/PlayerState.h"
#include "platform/runtime/player/TimeManager.h"
#include "support/RecordingRenderer.h"

namespace {

using zvtest::RecordingRenderer;

// Each test starts with a fresh director that draws into a recording renderer, and with the
// runtime's clock, player state and log reset, because all of these are shared by the whole
// process.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        // Tests look for texts in the log, so a line left by an earlier test could satisfy them
        // wrongly.
        android::clearLog();
        rt::GetTimeManager().Reset();
        rt::ResetPlayerState();
        director = e2d::Director::getInstance();
        director->setRenderer(&renderer);
    }
    void TearDown() override {
        // A test may have purged the director already. Calling getInstance() without the peek
        // would then create a new one just to tear it down. The renderer is detached first because
        // it belongs to the fixture, not to the director.
        if (e2d::Director::peekInstance()) e2d::Director::getInstance()->setRenderer(nullptr);
        e2d::Director::destroyInstance();
        e2d::Director::setServices(nullptr);
        rt::GetTimeManager().Reset();
        rt::ResetPlayerState();
    }
    // Makes a new view and hands it to the director, replacing the one before. The frame size is
    // set first, so the director never sees a view without its size.
    e2d::GLView* view(float w, float h) {
        e2d::GLView* v = e2d::GLView::create("game");
        v->setFrameSize(w, h);
        director->setOpenGLView(v);
        return v;
    }

    RecordingRenderer renderer;
    e2d::Director* director = nullptr;
};

TEST_F(DirectorTest, EngineTimeIsTheRuntimesClockAsOfTheDraw) {
    // 1.2345 s are 1234.5 ms and the fraction is dropped, hence 1234. Stepping the runtime's clock
    // changes nothing in the director until a draw copies the time.
    rt::GetTimeManager().Step(1.2345f);
    EXPECT_EQ(0u, director->getEngTimeI());  // not drawn yet
    director->drawScene();
    EXPECT_EQ(1234u, director->getEngTimeI());
    EXPECT_EQ(1, director->getEngFrame());
    EXPECT_EQ(1u, director->getTotalFrames());
}

TEST_F(DirectorTest, TheRenderPauseFreezesTheEngineTimeAndResumingStampsTheTouchTime) {
    rt::GetTimeManager().Step(2.0f);
    director->drawScene();
    director->pausedRender(true);
    // The runtime's clock goes on to 5 s while the director stays at the 2 s and the frame number
    // of its last unpaused draw.
    rt::GetTimeManager().Step(3.0f);
    director->drawScene();
    EXPECT_EQ(2000u, director->getEngTimeI());
    EXPECT_EQ(1, director->getEngFrame());
    EXPECT_EQ(0.0, director->getEventDispatcher()->getLastTouchTime());
    // The frame is still recorded: only the clock stands.
    EXPECT_EQ(RecordingRenderer::Clean, renderer.calls.front().kind);
    // No draw has happened since the resume, so the touch time is stamped with the frozen 2 s, not
    // with the runtime's 5 s.
    director->pausedRender(false);
    EXPECT_DOUBLE_EQ(2.0, director->getEventDispatcher()->getLastTouchTime());
    // The paused time is not taken out: the next draw jumps from 2000 straight to 5000.
    director->drawScene();
    EXPECT_EQ(5000u, director->getEngTimeI());
}

TEST_F(DirectorTest, EndRaisesTheQuitFlagOnce) {
    EXPECT_FALSE(director->isEnding());
    director->end();
    EXPECT_TRUE(rt::GetQuitFlag());
    EXPECT_TRUE(director->isEnding());
    EXPECT_TRUE(director->isPurgeDirectorInNextLoop());
    // The flag is lowered by hand so that a second raise would show. The director still counts as
    // ending, which is why the next call does nothing.
    rt::SetQuitFlag(false);
    director->end();  // the second call leaves the runtime alone
    EXPECT_FALSE(rt::GetQuitFlag());
}

// The least an application must implement; it keeps the interval it is given so the test can
// compare it.
struct TestApplication : e2d::ApplicationProtocol {
    float interval = 0.0f;
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void setAnimationInterval(float i) override { interval = i; }
    e2d::LanguageType getCurrentLanguage() override { return e2d::LanguageType::ENGLISH; }
    const char* getCurrentLanguageCode() override { return "en"; }
    e2d::Platform getTargetPlatform() override { return e2d::Platform::OS_LINUX; }
    void jumpToURL(const char*) override {}
};

TEST_F(DirectorTest, TheAnimationIntervalSetsThePlayersFrameRate) {
    TestApplication app;
    // The application is a local of this test, so it is registered for the one call that needs it
    // and taken out again before it can dangle.
    e2d::setRunningApplication(&app);
    director->setAnimationInterval(1.0 / 30.0);
    e2d::setRunningApplication(nullptr);
    EXPECT_EQ(30, rt::GetTargetFrameRate());
    EXPECT_FLOAT_EQ(1.0f / 30.0f, app.interval);
    // An interval of zero has no frame rate, as 1 / 0 is undefined. It is refused with a log line,
    // and both the old interval and the player's 30 frames stay.
    director->setAnimationInterval(0.0);
    EXPECT_TRUE(android::logContains("refuses an interval"));
    EXPECT_DOUBLE_EQ(1.0 / 30.0, director->getAnimationInterval());
    EXPECT_EQ(30, rt::GetTargetFrameRate());
}

// Writes what happens into one list: the renderer's clean and visit, a node's draw, the
// frame's events and the scene's afterDraw.
struct OrderRenderer : RecordingRenderer {
    // Must be set before the renderer is given to a director: clean() and visit() write through it
    // without a check.
    std::vector<std::string>* order = nullptr;
    void clean() override {
        RecordingRenderer::clean();
        order->push_back("clean");
    }
    // Unlike clean(), this does not pass the call on to the recording base; it notes the moment
    // and nothing else.
    void visit() override { order->push_back("renderer visit"); }
};

class OrderScene : public e2d::Scene {
public:
    // The list is filled in before the scene is handed out, since draw() and afterDraw() use it
    // unchecked. The scene is autoreleased, so the caller does not release it.
    static OrderScene* create(std::vector<std::string>* order) {
        OrderScene* s = new OrderScene();
        s->init();
        s->m_order = order;
        s->autorelease();
        return s;
    }
    void draw(e2d::Renderer*, const e2d::Mat4&, uint32_t) override { m_order->push_back("scene"); }
    void afterDraw() override { m_order->push_back("afterDraw"); }
    std::vector<std::string>* m_order = nullptr;
};

TEST_F(DirectorTest, ADrawRecordsTheSceneBetweenTheFramesEvents) {
    std::vector<std::string> order;
    OrderRenderer ordered;
    ordered.order = &order;
    director->setRenderer(&ordered);
    // A disabled dispatcher delivers no events, so it is switched on before the draw whose events
    // are to be listed.
    director->getEventDispatcher()->setEnabled(true);
    const char* events[] = {e2d::Director::EVENT_AFTER_UPDATE, e2d::Director::EVENT_AFTER_VISIT,
                            e2d::Director::EVENT_AFTER_DRAW};
    // The listeners run long after the loop has moved on, so each copies its name, while the list
    // is shared by reference.
    for (const char* name : events)
        director->getEventDispatcher()->addCustomEventListener(name, [&order, name](e2d::EventCustom*) {
            order.push_back(name);
        });
    OrderScene* first = OrderScene::create(&order);
    director->runWithScene(first);
    OrderScene* notification = OrderScene::create(&order);
    director->setNotificationNode(notification);
    director->drawScene();
    // The first "scene" is the running scene and the second the notification node, which is drawn
    // after the after-visit event but still before the renderer works through the frame. There is
    // one "afterDraw" because the notification node gets none, although it is a scene too.
    EXPECT_EQ((std::vector<std::string>{"director_after_update", "clean", "scene", "director_after_visit", "scene",
                                        "renderer visit", "afterDraw", "director_after_draw"}),
              order);
    EXPECT_TRUE(first->isRunning());

    // A replaced scene exits at the next draw; a paused director sends no after-update.
    OrderScene* second = OrderScene::create(&order);
    // Replacing only notes the next scene: the first one keeps running until drawScene() makes the
    // switch. The switch happens even while the director is paused.
    director->replaceScene(second);
    EXPECT_TRUE(first->isRunning());
    director->pause();
    order.clear();
    director->drawScene();
    EXPECT_FALSE(first->isRunning());
    EXPECT_EQ(second, director->getRunningScene());
    // In the unpaused draw above the after-update event came before "clean"; here nothing precedes
    // it.
    EXPECT_EQ("clean", order.front());
    director->setNotificationNode(nullptr);
    // The ordering renderer dies at the end of this body, before TearDown() runs, so the director
    // gets the fixture's renderer back.
    director->setRenderer(&renderer);
}

// Notes each call from the director by a short name, so one list shows both which services were
// called and in what order.
struct RecordingServices : e2d::DirectorServices {
    std::vector<std::string> calls;
    void onInit(e2d::Director&) override { calls.push_back("init"); }
    void onOpenGLView(e2d::Director&) override { calls.push_back("view"); }
    void onPurge(e2d::Director&) override { calls.push_back("purge"); }
    void onRelease(e2d::Director&) override { calls.push_back("release"); }
    void releaseRenderer(e2d::Director&) override { calls.push_back("release renderer"); }
    void onRecycleCache(e2d::Director&) override { calls.push_back("recycle"); }
};

TEST_F(DirectorTest, TheServicesFollowTheDirectorsLife) {
    // The fixture's director was created without services. It has to go and be created again after
    // setServices(), or the "init" call would be missed.
    e2d::Director::destroyInstance();
    RecordingServices services;
    e2d::Director::setServices(&services);
    director = e2d::Director::getInstance();
    director->setRenderer(&renderer);
    director->purgeCachedData();  // no GL view yet: only the managers
    EXPECT_FALSE(android::logContains("TextureCache"));
    view(800, 600);
    director->setOpenGLView(director->getOpenGLView());  // again: the threads are asked again
    EXPECT_EQ(1, renderer.initCount);                  // but the renderer is set up once
    android::clearLog();
    director->purgeCachedData();  // the texture cache's report is logged
    EXPECT_TRUE(android::logContains("TextureCache: 0 textures"));
    // This destroys the instance, so the director pointer must not be used from here on; the test
    // and TearDown() ask peekInstance() instead.
    director->purgeDirector();
    EXPECT_EQ(nullptr, e2d::Director::peekInstance());
    // The two "recycle" entries are the two purgeCachedData() calls, before and after the view was
    // set. The two "view" entries are the first setting and the repeated one.
    EXPECT_EQ((std::vector<std::string>{"init", "recycle", "view", "view", "recycle", "purge", "release",
                                        "release renderer"}),
              services.calls);
}

// The policy picks a design size from the frame's shape. At 1920 x 1080 the scale is 1080 / 720 =
// 1.5 and the width 1920 / 1.5 = 1280. At 800 x 400 the requested height of 640 is kept, the width
// becomes 800 * 640 / 400 = 1280, and the content scale stays 1.
TEST_F(DirectorTest, ContentScalePolicyFromTheFrame) {
    struct Case {
        float fw, fh;
        float dw, dh;  // requested
        bool emulator;
        float wantW, wantH, scale;
    } cases[] = {
        {1920, 1080, 1024, 640, false, 1280, 720, 1.5f},  // landscape, tall enough: 720 reference rows
        {800, 400, 1024, 640, false, 1280, 640, 1.0f},    // too short: the requested height, width kept in ratio
        {1280, 720, 1024, 640, false, 1280, 720, 1.0f},   // below 918 rows: no scale
        {1080, 1920, 1024, 640, false, 720, 1280, 1.5f},  // portrait: the width decides
        {600, 1000, 1024, 640, false, 600, 1000, 1.0f},
        {1920, 1080, 1024, 640, true, 1920, 1080, 1.0f},  // emulators never scale
        {1080, 1920, 1024, 640, true, 1080, 1920, 1.0f},
    };
    for (const Case& c : cases) {
        e2d::GLView* v = view(c.fw, c.fh);
        v->setEmulator(c.emulator);
        v->setDesignResolutionSize(c.dw, c.dh, e2d::ResolutionPolicy::CONTENT_SCALE);
        const std::string at = std::to_string(int(c.fw)) + "x" + std::to_string(int(c.fh));
        EXPECT_EQ(e2d::Size(c.wantW, c.wantH), v->getDesignResolutionSize()) << at;
        EXPECT_EQ(e2d::Size(c.wantW, c.wantH), director->getWinSize()) << at;
        EXPECT_FLOAT_EQ(c.scale, director->getContentScaleFactor()) << at;
        // Frame pixels per design unit, a different number from the content scale: 800 x 400 gives
        // 800 / 1280 = 0.625 with a content scale of 1. Both axes come out equal in every case, so
        // nothing is stretched.
        EXPECT_FLOAT_EQ(c.fw / c.wantW, v->getScaleX()) << at;
        EXPECT_FLOAT_EQ(c.fh / c.wantH, v->getScaleY()) << at;
        EXPECT_EQ(e2d::Rect(0, 0, c.fw, c.fh), v->getViewPortRect()) << at;
        // The size asked for is kept beside the one worked out from it.
        EXPECT_EQ(e2d::Size(c.dw, c.dh), v->getRequestedDesignSize()) << at;
    }
    e2d::GLView* v = view(1920, 1080);
    v->setDesignResolutionSize(1024, 640, e2d::ResolutionPolicy::CONTENT_SCALE);
    EXPECT_FLOAT_EQ(1.125f, v->getResolutionScale());  // min(1280 / 1024, 720 / 640)
}

TEST_F(DirectorTest, OtherPoliciesAndTheUnsetOne) {
    e2d::GLView* v = view(1000, 1000);
    // The smaller of 1000 / 100 = 10 and 1000 / 50 = 20 wins, so the picture is 1000 x 500 and is
    // centred with (1000 - 500) / 2 = 250 above and below.
    v->setDesignResolutionSize(100, 50, e2d::ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(e2d::Rect(0, 250, 1000, 500), v->getViewPortRect());
    EXPECT_EQ(e2d::Size(100, 50), director->getWinSize());
    // The height stays 50, so the scale is 1000 / 50 = 20 and the width becomes 1000 / 20 = 50.
    v->setDesignResolutionSize(100, 50, e2d::ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_EQ(e2d::Size(50, 50), v->getDesignResolutionSize());
    // Refused with a log line; the design size of the previous policy stays in force.
    v->setDesignResolutionSize(300, 300, e2d::ResolutionPolicy::UNKNOWN);
    EXPECT_TRUE(android::logContains("should set resolutionPolicy"));
    EXPECT_EQ(e2d::Size(50, 50), v->getDesignResolutionSize());
}

TEST_F(DirectorTest, NestedScissorsAreCutByTheOnesBelowAndPopBack) {
    e2d::GLView* v = view(1920, 1080);
    v->setDesignResolutionSize(1024, 640, e2d::ResolutionPolicy::CONTENT_SCALE);  // 1.5 pixels per point
    renderer.calls.clear();
    // Rectangles are given in points and recorded in pixels: 10, 20, 100, 50 times 1.5 gives 15,
    // 30, 150, 75.
    v->setScissorInPoints(10, 20, 100, 50);
    // Coordinates are absolute, not relative to the outer scissor. The right edge is the smaller
    // of 110 and 250 and the lower limit of the two tops is 70, which leaves 60 x 30.
    v->setScissorInPoints(50, 40, 200, 200);  // cut to (50, 40, 60, 30)
    // An empty cut is recorded as a single pixel at the origin rather than as a rectangle of no
    // size.
    v->setScissorInPoints(500, 500, 10, 10);  // nothing in common: everything clipped
    // Each pop records the rectangle that applies again, with sort key 1000 where a push has
    // -1000. The third pop empties the stack and so restores the full 1920 x 1080 frame.
    v->popScissor();
    v->popScissor();
    v->popScissor();
    v->popScissor();  // nothing left: nothing recorded
    // The part left of the origin is cut off: -10 to 20 becomes 0 to 20, which is 30 pixels wide.
    // The negative height becomes 0.
    v->setScissorInPoints(-10, 5, 30, -10);  // left of the origin, and a negative height
    struct Want {
        float x, y, w, h;
        int key;
    } want[] = {
        {15, 30, 150, 75, -1000}, {75, 60, 90, 45, -1000}, {0, 0, 1, 1, -1000}, {75, 60, 90, 45, 1000},
        {15, 30, 150, 75, 1000},  {0, 0, 1920, 1080, 1000}, {0, 7.5f, 30, 0, -1000},
    };
    const std::vector<RecordingRenderer::Call> got = renderer.callsOf(RecordingRenderer::Scissor);
    // Four pushes and three pops that had something to remove make seven calls. The test stops
    // here on a mismatch because the loop below indexes want by the number of calls.
    ASSERT_EQ(sizeof(want) / sizeof(want[0]), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_FLOAT_EQ(want[i].x, got[i].rect[0]) << i;
        EXPECT_FLOAT_EQ(want[i].y, got[i].rect[1]) << i;
        EXPECT_FLOAT_EQ(want[i].w, got[i].rect[2]) << i;
        EXPECT_FLOAT_EQ(want[i].h, got[i].rect[3]) << i;
        EXPECT_EQ(want[i].key, got[i].sortKey) << i;
    }
    // The last push was not popped.
    EXPECT_EQ(1u, v->getScissorDepth());
}

}  // namespace
