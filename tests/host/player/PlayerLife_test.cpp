// The player's whole life in one process: the activity's calls through the natives the load
// hook registered, the permission gate, the UI layer's set-up, the scripts' life-cycle
// functions, pause, resume, resize, the two shutdown messages, and the start's failures.
// test-labels: tsan
#include <gtest/gtest.h>

#include <lua.hpp>

#include <fstream>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include "host/app/UiAppHost.h"
#include "host/app/UiLayerMessages.h"
#include "host/player/PlayerHooks.h"
#include "platform/android/ActivityLoader.h"
#include "platform/android/AndroidLog.h"
#include "platform/android/java/MotionEventFake.h"
#include "platform/crash/CrashReport.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/runtime/player/PlayerShell.h"
#include "platform/runtime/player/PlayerTrace.h"
#include "platform/runtime/player/ScreenManager.h"
#include "support/PlayerLifeFixture.h"
#include "support/SerializedFileWriter.h"
#include "support/VfsFixtures.h"

namespace {

using lifetest::PlayerLifeTest;

// Asks the kernel for the calling thread's name. The path needs the kernel's thread id, hence the
// gettid system call; std::getline drops the newline, and a file that can't be opened gives an
// empty string.
std::string threadName() {
    std::ifstream in("/proc/self/task/" + std::to_string(syscall(SYS_gettid)) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// The first render initialises the player, the second loads the first level, and the frames start
// with the third. Order is checked by comparing timeline indexes: a smaller index means an earlier
// entry.
TEST_F(PlayerLifeTest, TheWholeLifeReachesTheScriptsInOrder) {
    start(lifetest::writeGameApk(tmp, lifetest::standardGame()), 800, 480);
    EXPECT_EQ(0, count("onPalyerMessage")) << "nothing reaches the UI layer before the first render";

    // The start-up work happens inside this first render and on its thread, which is why the
    // test's own thread bears the new name afterwards.
    EXPECT_TRUE(activity->drawFrame());
    EXPECT_EQ("ZorvMain", threadName());
    EXPECT_TRUE(IsPlayerInitialized());
    EXPECT_EQ(std::vector<std::string>{"initCrashReport(" + std::string(kCrashAppId) + ", false)"},
              crash::recordedCalls());
    // The crash agent first, then the thread's name, the key, the built-in mount and mainData.
    const int crash = find("crash agent started"), name = find("thread name ZorvMain"), key = find("start-up key read"),
              mount = find("mount assets/DataMini/: 1"), mainData = find("mainData found"),
              settings = find("runtime: player settings");
    EXPECT_LT(crash, name);
    EXPECT_LT(name, key);
    EXPECT_LT(key, mount);
    EXPECT_LT(mount, mainData);
    EXPECT_LT(mainData, settings);
    EXPECT_FALSE(android::firstLevelHasBeenLoaded());

    // The second render loads the level but still sends no frame message.
    EXPECT_TRUE(activity->drawFrame());
    EXPECT_TRUE(android::firstLevelHasBeenLoaded());
    EXPECT_EQ(0, count("onPalyerMessage(3, 0, 0)"));

    frames(8);
    // One message for each frame, but only one poll: after a yes the gate doesn't ask again.
    EXPECT_EQ(8, count("onPalyerMessage(3, 0, 0)"));
    EXPECT_EQ(1, world->player().permissionPolls());
    // Frame 1 only polls; frames 2 and 3 wait for the screen; frame 4 sets the layer up.
    const int setup = find("UiLayerSetup width-height 800, 480");
    ASSERT_GE(setup, 0);
    EXPECT_EQ(4, frameOf(setup));
    const int mainCall = find("trace main"), enter = find("trace onEnterFirstLevel");
    EXPECT_LT(setup, mainCall);
    EXPECT_LT(mainCall, enter);
    EXPECT_EQ(4, frameOf(enter));
    // With the set-up in frame 4, Update n falls in frame 4 + n: the first in frame 5, the fourth
    // in frame 8, and so four updates in eight frames.
    EXPECT_EQ(5, frameOf(find("trace Update 1")));
    EXPECT_EQ(8, frameOf(find("trace Update 4")));
    EXPECT_EQ(4, count("trace Update"));
    EXPECT_NE(nullptr, g_app);

    // The frame message sits between the GUI-event pass and the behaviour updates.
    const int lastFrame = find("onPalyerMessage(3, 0, 0)", find("trace Update 3"));
    // Searching from "Update 3", which belongs to frame 7, lands on the message of frame 8. The
    // entry just before it must be the GUI-event pass.
    EXPECT_EQ("runtime: GUI events", timeline[lastFrame - 1]);
    EXPECT_EQ("runtime: behaviour Update", timeline[find("runtime: behaviour Update", lastFrame)]);
    // The script's Update runs while the message is handled, so its line comes before the
    // behaviour pass of the same frame.
    EXPECT_LT(find("trace Update 4", lastFrame), find("runtime: behaviour Update", lastFrame));

    // The runtime tells its own objects first, then the UI layer gets the message, and only then
    // does "Deactive" follow. The director stops and the music is paused once.
    activity->onPause();
    const int pauseMessage = find("onPalyerMessage(0, 1, 0)");
    ASSERT_GE(pauseMessage, 0);
    EXPECT_LT(find("runtime: application pause broadcast true"), pauseMessage);
    EXPECT_LT(pauseMessage, find("Deactive"));
    EXPECT_GE(find("trace Deactive"), 0);
    EXPECT_TRUE(e2d::Director::getInstance()->isRenderPaused());
    EXPECT_FALSE(e2d::Director::getInstance()->isAnimating());
    EXPECT_EQ(1, world->uiLayerHelper().log().count("pauseBackgroundMusic"));
    // Renders still arrive here, but the message and Update counts stay at 8 and 4.
    frames(2);
    EXPECT_EQ(8, count("onPalyerMessage(3, 0, 0)")) << "a paused player runs no frame";
    EXPECT_EQ(4, count("trace Update"));

    activity->onResume();
    EXPECT_GE(find("onPalyerMessage(0, 0, 0)"), 0);
    // The entry without the "trace" prefix comes first, and the script's own line after it.
    EXPECT_LT(find("BeforeActive"), find("trace BeforeActive"));
    EXPECT_FALSE(e2d::Director::getInstance()->isRenderPaused());
    EXPECT_TRUE(e2d::Director::getInstance()->isAnimating());
    EXPECT_EQ(1, world->uiLayerHelper().log().count("resumeBackgroundMusic"));
    frames(1);
    // The count goes on at 5 instead of starting at 1, so the script's state has outlived the
    // pause.
    EXPECT_GE(find("trace Update 5"), 0);

    // The first pair is the view and the second the surface. The GL view must take the new size,
    // and the script is told after the host's own line.
    activity->resize(640, 400, 640, 400);
    const int resize = find("uiResize width-height 640, 400");
    ASSERT_GE(resize, 0);
    EXPECT_LT(resize, find("trace onResize"));
    const e2d::Size frame = e2d::Director::getInstance()->getOpenGLView()->getFrameSize();
    EXPECT_EQ(640.0f, frame.width);
    EXPECT_EQ(400.0f, frame.height);

    activity->onDestroy();
    // The shutdown has two messages. (1, 0, 0) runs the scripts' "Stop" while the runtime is still
    // up; then come the forced clean-up and the release of the player object; (1, 1, 0) comes last
    // and deletes the host.
    const int end = find("onPalyerMessage(1, 0, 0)"), stop = find("trace Stop"),
              released = find("player object released"), cleanup = find("onPalyerMessage(1, 1, 0)");
    ASSERT_GE(stop, 0);
    EXPECT_LT(end, stop);
    EXPECT_LT(stop, find("runtime: clean-up (forced)"));
    EXPECT_LT(stop, released);
    EXPECT_LT(released, cleanup);
    EXPECT_EQ(nullptr, g_app) << "the host is deleted by the last message";
    EXPECT_FALSE(IsPlayerInitialized());
    EXPECT_FALSE(android::firstLevelHasBeenLoaded());
    // Every global reference taken during the life must have been given back by now.
    EXPECT_EQ(0u, world->vm().liveGlobalRefs());

    // The player is already gone, so the second call must add exactly one entry, its own name.
    const std::size_t before = timeline.size();
    activity->onDestroy();
    EXPECT_EQ(before + 1, timeline.size()) << "a second nativeDone only records its own call";
    EXPECT_EQ("nativeDone", timeline.back());
}

// Messages before the permission are dropped, each one asking again: with K refusals the
// (K+1)-th message is the one whose answer is yes, and the set-up follows three handled
// frames later. A Java side that never says yes keeps the layer away for good.
TEST_F(PlayerLifeTest, ThePermissionGateDropsEveryMessageUntilTheJavaSideSaysYes) {
    struct Case {
        int grantAfter;
        int frames;
        int polls;
        int setupFrame;  // -1: none
    };
    for (const Case c : {Case{0, 6, 1, 4}, Case{2, 8, 3, 6}, Case{-1, 12, 12, -1}}) {
        SCOPED_TRACE("grant after " + std::to_string(c.grantAfter));
        // Each case needs a fresh world. Calling TearDown first pairs with the SetUp that ran
        // before the test body, and the last SetUp is paired with the framework's own TearDown.
        TearDown();
        SetUp();
        // Has to follow SetUp, which makes the world anew.
        world->player().setGrantAfter(c.grantAfter);
        start(lifetest::writeGameApk(tmp, lifetest::standardGame()));
        startRenders();
        frames(c.frames);
        EXPECT_EQ(c.polls, world->player().permissionPolls());
        const int setup = find("UiLayerSetup width-height");
        if (c.setupFrame < 0) {
            EXPECT_EQ(-1, setup);
            // Without the set-up not even the script's main is run.
            EXPECT_EQ(-1, find("trace"));
            EXPECT_EQ(nullptr, g_app);
        } else {
            EXPECT_EQ(c.setupFrame, frameOf(setup));
            // Updates begin in the frame after the set-up: 6 - 4 and 8 - 6 both give 2.
            EXPECT_EQ(c.frames - c.setupFrame, count("trace Update"));
        }
        activity->onDestroy();
        // The fake Java machine records wrong uses of JNI; a whole life, shutdown included, must
        // leave none.
        EXPECT_TRUE(world->vm().misuses().empty()) << jnitest::joined(world->vm().misuses());
    }
}

// Any message can be the one that asks, not only a frame. The yes is used up by the resize, so
// frames 1 and 2 wait and the set-up comes in frame 3 instead of 4.
TEST_F(PlayerLifeTest, PauseAndResizeBeforeThePermissionAreDroppedAndAsk) {
    world->player().setGrantAfter(2);
    start(lifetest::writeGameApk(tmp, lifetest::standardGame()));
    startRenders();
    activity->onPause();   // poll 1: no
    activity->onResume();  // poll 2: no
    activity->resize(800, 480, 800, 480);  // poll 3: yes, dropped
    EXPECT_EQ(3, world->player().permissionPolls());
    frames(3);
    // Dropped messages are not kept for later: neither the pause nor the resize shows up after the
    // set-up.
    EXPECT_EQ(-1, find("Deactive"));
    EXPECT_EQ(-1, find("uiResize"));
    EXPECT_EQ(3, frameOf(find("UiLayerSetup width-height")));
}

TEST_F(PlayerLifeTest, AResizeBeforeTheFirstRenderReachesOnlyTheScreen) {
    start(lifetest::writeGameApk(tmp, lifetest::standardGame()));
    // Before the first render no message is sent to the UI layer, so the permission isn't polled
    // either; only the screen manager takes the new width.
    activity->resize(1024, 600, 1024, 600);
    EXPECT_EQ(-1, find("onPalyerMessage(2"));
    EXPECT_EQ(0, world->player().permissionPolls());
    EXPECT_EQ(1024, rt::GetScreenManager().GetWidth());
}

TEST_F(PlayerLifeTest, TouchesArriveScaledAndTheScaleSurvivesAZeroSurface) {
    start(lifetest::writeGameApk(tmp, lifetest::standardGame()), 800, 480);
    startRenders();
    frames(4);
    // The scale is view divided by surface: 1600 / 800 and 960 / 480 both give 2.
    activity->resize(1600, 960, 800, 480);  // the view is twice the surface
    // A division by this surface would have no usable result, so the factor of 2 from the line
    // above must stay.
    activity->resize(1600, 960, 0, 0);      // a surface without a size keeps the scale
    EXPECT_EQ(2.0f, rt::GetTouchScale().x);
    EXPECT_EQ(2.0f, rt::GetTouchScale().y);
    // The native accepts the touch at once, but the GL view learns of it only in the next frame.
    // That is why the count is still 0 on the next line and 1 after frames(1).
    EXPECT_TRUE(activity->touch(javaside::MotionEventFake::kDown, 3, 400.0f, 200.0f));
    EXPECT_EQ(0, e2d::Director::getInstance()->getOpenGLView()->getActiveTouchCount());
    frames(1);
    EXPECT_EQ(1, e2d::Director::getInstance()->getOpenGLView()->getActiveTouchCount());
    // The same pointer id, 3, must come back for the touch to end; this too waits for a frame.
    EXPECT_TRUE(activity->touch(javaside::MotionEventFake::kUp, 3, 400.0f, 200.0f));
    frames(1);
    EXPECT_EQ(0, e2d::Director::getInstance()->getOpenGLView()->getActiveTouchCount());
}

// Walks the routine through its states: a repeated state is ignored, as is pausing while already
// paused. From running, pausing is stored without any message.
TEST_F(PlayerLifeTest, ThePauseRoutineSendsOnlyPausedAndRunning) {
    start(lifetest::writeGameApk(tmp, lifetest::standardGame()));
    startRenders();
    frames(5);
    // Drops the start's entries, so the counts below cover the PlayerPause calls alone.
    timeline.clear();
    PlayerPause(rt::kPlayerPaused);
    PlayerPause(rt::kPlayerPausing);  // pausing while paused: nothing
    PlayerPause(rt::kPlayerPaused);   // unchanged: nothing
    EXPECT_EQ(1, count("onPalyerMessage(0, 1, 0)"));
    EXPECT_EQ(1, count("trace Deactive"));
    PlayerPause(rt::kPlayerRunning);
    PlayerPause(rt::kPlayerPausing);  // only recorded
    // The state has changed although no message with a 2 was sent.
    EXPECT_EQ(rt::kPlayerPausing, rt::GetPlayerPauseState());
    EXPECT_EQ(1, count("onPalyerMessage(0, 0, 0)"));
    EXPECT_EQ(0, count("onPalyerMessage(0, 2"));
    EXPECT_EQ(1, count("trace BeforeActive"));

    // Before the build settings are read the routine does nothing at all.
    rt::SetHasBuildSettings(false);
    // The state stays at pausing from the step before, and the count of pause messages stays at 1.
    PlayerPause(rt::kPlayerPaused);
    EXPECT_EQ(rt::kPlayerPausing, rt::GetPlayerPauseState());
    EXPECT_EQ(1, count("onPalyerMessage(0, 1, 0)"));
}

// Collects the names in the order of release. The release functions capture nothing, so they need
// a place at file level to write to.
std::vector<std::string> s_released;

// The end releases the UI singletons of the layers above the host, in the order they were
// added, after the scripts' "Stop".
TEST_F(PlayerLifeTest, TheEndReleasesTheUiSingletonsAfterStop) {
    // The releases are registered before the start and must not run until the end.
    host::addUiSingletonRelease("radio buttons", [] { s_released.push_back("radio buttons"); });
    host::addUiSingletonRelease("control factories", [] { s_released.push_back("control factories"); });
    // This one also writes to the timeline, so its place between "Stop" and the final message can
    // be compared.
    host::addUiSingletonRelease("properties", [] {
        s_released.push_back("properties");
        PlayerLifeTest::timeline.push_back("properties released");
    });
    s_released.clear();
    start(lifetest::writeGameApk(tmp, lifetest::standardGame()));
    startRenders();
    frames(5);
    // Five frames have run by now, so the layer has been set up, and nothing may have been
    // released yet.
    EXPECT_TRUE(s_released.empty());
    activity->onDestroy();
    EXPECT_EQ((std::vector<std::string>{"radio buttons", "control factories", "properties"}), s_released);
    EXPECT_LT(find("trace Stop"), find("properties released"));
    EXPECT_LT(find("properties released"), find("onPalyerMessage(1, 1, 0)"));
}

// An unforced shutdown can be called off: the scripts still get "Stop", but the call returns false
// and the player goes back to running. A forced one goes through and leaves the state at paused.
TEST_F(PlayerLifeTest, ARefusedQuitRunsThePlayerAgain) {
    start(lifetest::writeGameApk(tmp, lifetest::standardGame()));
    startRenders();
    frames(5);
    rt::SetQuitCancelled(true);
    EXPECT_FALSE(PlayerShutdown(false));
    EXPECT_EQ(rt::kPlayerRunning, rt::GetPlayerPauseState());
    EXPECT_EQ(1, count("trace Stop"));
    EXPECT_TRUE(PlayerShutdown(true));
    EXPECT_EQ(rt::kPlayerPaused, rt::GetPlayerPauseState());
}

TEST_F(PlayerLifeTest, WithoutThePermissionMethodTheLayerStaysOffAndNothingIsCalled) {
    // The method is taken away before the start because the start already looks it up: the error
    // is counted before any render.
    world->player().remove("getPermissionState");
    start(lifetest::writeGameApk(tmp, lifetest::standardGame()));
    EXPECT_EQ(1, count("resolve 123: Unable to resolve method 'getPermissionState'"));
    startRenders();
    // Six frames would be enough for a set-up in frame 4. The error count stays at 1, so the
    // lookup isn't repeated with each message.
    frames(6);
    EXPECT_EQ(-1, find("UiLayerSetup"));
    EXPECT_EQ(1, count("Unable to resolve method"));
    activity->onDestroy();
    EXPECT_TRUE(world->vm().misuses().empty()) << jnitest::joined(world->vm().misuses());
}

// Covers functions called by id and by global name, their failure values, and the retain count
// that keeps an id alive.
TEST_F(PlayerLifeTest, TheLuaNativesAnswerOnTheRenderThreadOnly) {
    // main hands an anonymous function to Java, which is how it gets an id. It doubles the length
    // of its text, so "abcde" answers 10.
    start(lifetest::writeGameApk(
        tmp, lifetest::withFile(lifetest::standardGame(), "scripts/main.lua",
                                std::string(R"(
function main()
    javabridge.callStaticMethod("org/uilayer/lib/Share", "share", {function(s) return #s * 2 end}, "(I)V")
end
function boom() error("boom") end
function answer(s) return "not a number" end
function echo(s) return #s end
)"))));
    startRenders();
    frames(4);
    // The function handed to Java has id 1 and one retain.
    EXPECT_EQ(10, activity->callLuaFunction(1, "abcde"));
    // An id that was never given out answers -1, as does a missing global.
    EXPECT_EQ(-1, activity->callLuaFunction(7, "x"));
    EXPECT_EQ(3, activity->callLuaGlobalFunction("echo", "abc"));
    // A result that is not a number counts as 0, while a script error answers with the negated Lua
    // status, here -2.
    EXPECT_EQ(0, activity->callLuaGlobalFunction("answer", "x"));
    EXPECT_EQ(-LUA_ERRRUN, activity->callLuaGlobalFunction("boom", "x"));
    EXPECT_EQ(-1, activity->callLuaGlobalFunction("missing", "x"));
    // The count goes from 1 to 2, then down to 1 and 0. At 0 the function is dropped, and a later
    // retain answers 0 without bringing it back.
    EXPECT_EQ(2, activity->retainLuaFunction(1));
    EXPECT_EQ(1, activity->releaseLuaFunction(1));
    EXPECT_EQ(0, activity->releaseLuaFunction(1));
    EXPECT_EQ(-1, activity->callLuaFunction(1, "abc")) << "released to zero, the function is gone";
    EXPECT_EQ(0, activity->retainLuaFunction(1));

    // 7 is none of the expected answers, so a call that never wrote its result would be noticed.
    int fromOtherThread[3] = {7, 7, 7};
    std::thread other([&] {
        JNIEnv* otherEnv = nullptr;
        world->javaVM()->AttachCurrentThread(&otherEnv, nullptr);
        // A JNIEnv belongs to one thread, so this thread needs a fake activity built on its own.
        javaside::PlayerActivityFake java(*world, otherEnv);
        fromOtherThread[0] = java.callLuaGlobalFunction("echo", "abc");
        fromOtherThread[1] = java.retainLuaFunction(1);
        fromOtherThread[2] = java.releaseLuaFunction(1);
        world->javaVM()->DetachCurrentThread();
    });
    // The array is plain memory, so it is read only after the join.
    other.join();
    EXPECT_EQ(-1, fromOtherThread[0]);
    EXPECT_EQ(0, fromOtherThread[1]);
    EXPECT_EQ(0, fromOtherThread[2]);
    EXPECT_EQ(1, count("nativeCallLuaGlobalFunctionWithString: not on the render thread"));
}

// The start's failures end the process with status 1 and the runtime's lines.
class PlayerStartDeathTest : public PlayerLifeTest {
protected:
    // In the child: the log goes to standard error, where the death test reads it.
    void renderWithLogOnStderr() {
        // Start-up happens in the first render, so the echo must be on before drawFrame. It is set
        // in the child process, which leaves the parent's log alone.
        android::setLogEcho(true);
        activity->drawFrame();
    }
};

TEST_F(PlayerStartDeathTest, NoMainDataEndsTheStart) {
    // mainData is given an empty text, so the start finds no usable file.
    const std::string apk = lifetest::writeGameApk(tmp, lifetest::withFile(lifetest::standardGame(), "DataMini/mainData", ""));
    start(apk);
    // The (.|\n)* in the pattern lets other log lines stand between the two messages.
    EXPECT_EXIT(renderWithLogOnStderr(), ::testing::ExitedWithCode(1),
                "No mainData file was found, quitting player!(.|\n)*engine initialization failed");
}

TEST_F(PlayerStartDeathTest, AKeyedDataFolderStartsOnlyWithItsKey) {
    const std::string key = "s3cr3t-k3y";
    // The plain mainData is emptied, so a start can succeed only through the keyed copy added
    // below.
    std::vector<lifetest::GameFile> game = lifetest::withFile(lifetest::standardGame(), "DataMini/mainData", "");
    // A serialized file with a header: read back wrongly descrambled, it would not start.
    serfix::SerializedFixtureObject settings;
    settings.localId = 1;
    settings.classId = 141;
    settings.bytes = testfiles::bytesOf("player settings");
    // The key is used twice: it scrambles the bytes and it also decides the path under which the
    // file is stored. With another key the file isn't found at all, hence the "No mainData"
    // message in the failing cases.
    const testfiles::Bytes scrambled = vfstest::scrambleBytes(serfix::buildSerializedFile({settings}), key);
    game.push_back({"DataMini/" + vfstest::keyedRelativePath("mainData", key), std::string(scrambled.begin(), scrambled.end())});

    struct Case {
        std::string ini;
        bool starts;
    };
    // The first two cases show that the key ends at a newline or at a blank; the last two have a
    // wrong key and none.
    for (const Case& c : {Case{"vkey=" + key + "\n[system]\nlog=0\n", true},
                          Case{"vkey=" + key + " trailing words\n", true},
                          Case{"vkey=another-key\n", false},
                          Case{"[system]\nlog=0\n", false}}) {
        SCOPED_TRACE(c.ini);
        // Gives every case its own world, since a started player can't serve the next one.
        TearDown();
        SetUp();
        start(lifetest::writeGameApk(tmp, lifetest::withFile(game, "engine.ini", c.ini)));
        if (c.starts) {
            EXPECT_TRUE(activity->drawFrame());
            EXPECT_GE(find("mainData found"), 0);
            // The one object is the settings object built above, so the file was really
            // descrambled and parsed.
            EXPECT_GE(find("runtime: player settings (1 objects in mainData)"), 0);
            // Searches the whole timeline of the start for the key's text.
            EXPECT_EQ(-1, find(key)) << "the key is never logged nor traced";
        } else {
            EXPECT_EXIT(renderWithLogOnStderr(), ::testing::ExitedWithCode(1), "No mainData file was found");
        }
    }
}

}  // namespace
