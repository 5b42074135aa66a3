// The background music's fade on the Android audio engine, read back from the calls and the
// volumes the fake Java helper recorded; the engine's Java calls with and without their
// methods.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/engine2d/audio/AudioEngineAndroid.h"
#include "platform/engine2d/audio/SimpleAudioEngine.h"
#include "support/JavaWorldFixture.h"

namespace {

using e2d::AudioEngineAndroid;

// Drives the engine with small text scripts and compares the Java calls they cause as one string,
// so order, count and values are checked together.
class MusicFadeTest : public jnitest::JavaWorldTest {
protected:
    // end() drops any engine left over, so getInstance builds one with no fade under way. The
    // static_cast is unchecked and relies on getInstance giving the Android engine in this build.
    void SetUp() override {
        jnitest::JavaWorldTest::SetUp();
        e2d::SimpleAudioEngine::end();
        engine = static_cast<AudioEngineAndroid*>(e2d::SimpleAudioEngine::getInstance());
    }
    // The engine ends while the Java world is still up; the engine pointer is stale from then on.
    void TearDown() override {
        e2d::SimpleAudioEngine::end();
        jnitest::JavaWorldTest::TearDown();
    }

    // Runs the operations, one a word group separated by ';':
    //   "volume V" set the music volume   "step S" the fade step   "update"
    //   "play NAME [fade]"  "stop [fade]"  (played music loops)
    // and returns the Java side's music calls, the volume reads left out.
    std::string play(const std::string& script) {
        // Calls from earlier scripts are dropped, so each result holds only what this script
        // caused. Engine state carries over, which lets a test go on with a fade across several
        // play() calls.
        world->uiLayerHelper().clearCalls();
        std::istringstream ops(script);
        std::string op;
        // A trailing ';' gives no extra operation, and an empty group would match no verb, so the
        // output of repeat() can be appended as it is.
        while (std::getline(ops, op, ';')) {
            std::istringstream words(op);
            std::string verb, arg, flag;
            // Words that are not there leave their strings empty. The fade flag is the third word
            // of "play a fade" but the second of "stop fade", which is why the two branches below
            // test different variables.
            words >> verb >> arg >> flag;
            if (verb == "volume") engine->setBackgroundMusicVolume(std::stof(arg));
            if (verb == "step") engine->setFadeInterval(std::stof(arg));
            // The time passed is the same each time and does not scale the fade: with step 0.25
            // the volume moves by 0.25 per update, not per second.
            if (verb == "update") engine->update(0.016f);
            if (verb == "play") engine->playBackgroundMusic(arg.c_str(), true, flag == "fade");
            if (verb == "stop") engine->stopBackgroundMusic(false, arg == "fade");
        }
        std::string calls;
        for (const std::string& c : world->uiLayerHelper().calls()) {
            if (c == "getBackgroundMusicVolume()") continue;
            calls += (calls.empty() ? "" : " ") + c;
        }
        return calls;
    }
    // Asks the fake, not the engine, so it shows the volume the Java side really ended up with.
    float volume() const { return world->uiLayerHelper().musicVolume(); }

    AudioEngineAndroid* engine = nullptr;
};

std::string repeat(const std::string& op, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += op + ";";
    return s;
}

// The first update does three things: it starts the waiting music, sets the volume to 0 and takes
// the first step. Quarters are exact in binary, so the float comparisons and the printed values
// are reliable.
TEST_F(MusicFadeTest, AFadeInSwellsByTheStepWhileBelowTheTarget) {
    EXPECT_EQ("setBackgroundMusicVolume(1)", play("volume 1; step 0.25"));
    EXPECT_EQ("", play("play bgm.mp3 fade")) << "the music waits for the next update";
    EXPECT_EQ("playBackgroundMusic(bgm.mp3, true) setBackgroundMusicVolume(0) setBackgroundMusicVolume(0.25)",
              play("update"));
    EXPECT_EQ("setBackgroundMusicVolume(0.5)", play("update"));
    EXPECT_EQ("setBackgroundMusicVolume(0.75)", play("update"));
    // 1.0 would not be below the target: the fade ends where the last step left it.
    EXPECT_EQ("", play("update"));
    // The fade ends on the fourth update without a volume call: 0.75 + 0.25 is not below the
    // target of 1, so the music stays at 0.75 while the target remains 1.
    EXPECT_FALSE(engine->isFadingIn());
    EXPECT_EQ(0.75f, volume());
    EXPECT_EQ("", play("update; update"));
    EXPECT_EQ(1.0f, engine->getTargetVolume());
    EXPECT_EQ(0.25f, engine->getFadeInterval());
}

// In the first case the volume goes 0.75, 0.5, 0.25. The third update would reach 0, so it stops
// the music instead of setting 0, the volume remains 0.25, and the fourth update does nothing.
TEST_F(MusicFadeTest, FadeSequences) {
    struct Case {
        const char* what;
        std::string script;
        std::string calls;  // after the script's set-up line
        std::string music;  // what plays at the end
        float volume;
    } cases[] = {
        {"a fade-out sinks by the step and stops once it would reach 0", "volume 0.75; step 0.25; play a; stop fade;" +
             repeat("update", 4),
         "setBackgroundMusicVolume(0.75) playBackgroundMusic(a, true) setBackgroundMusicVolume(0.5) "
         "setBackgroundMusicVolume(0.25) stopBackgroundMusic()",
         "", 0.25f},
        {"step 0: a fade-in never ends and the volume stays at 0", "volume 1; step 0; play a fade;" +
             repeat("update", 3),
         "setBackgroundMusicVolume(1) playBackgroundMusic(a, true) setBackgroundMusicVolume(0) "
         "setBackgroundMusicVolume(0) setBackgroundMusicVolume(0) setBackgroundMusicVolume(0)",
         "a", 0.0f},
        {"step 0: a fade-out from silence stops at once", "volume 1; step 0; play a fade; update; stop fade; update",
         "setBackgroundMusicVolume(1) playBackgroundMusic(a, true) setBackgroundMusicVolume(0) "
         "setBackgroundMusicVolume(0) stopBackgroundMusic()",
         "", 0.0f},
        {"a stop with fade during a fade-in wins from the next update on",
         "volume 1; step 0.25; play a fade; update; stop fade; update; update",
         "setBackgroundMusicVolume(1) playBackgroundMusic(a, true) setBackgroundMusicVolume(0) "
         "setBackgroundMusicVolume(0.25) stopBackgroundMusic()",
         "", 0.25f},
        {"two plays with fade before an update: only the second starts",
         "volume 1; step 0.5; play a fade; play b fade; update; update",
         "setBackgroundMusicVolume(1) playBackgroundMusic(b, true) setBackgroundMusicVolume(0) "
         "setBackgroundMusicVolume(0.5)",
         "b", 0.5f},
        {"a stop without fade before the update: the waiting music never starts",
         "volume 1; step 0.5; play a fade; stop; update; update",
         "setBackgroundMusicVolume(1) stopBackgroundMusic()", "", 1.0f},
        {"a play without fade during a fade-out plays on and is not faded",
         "volume 1; step 0.25; play a; stop fade; update; play b; update; update",
         "setBackgroundMusicVolume(1) playBackgroundMusic(a, true) setBackgroundMusicVolume(0.75) "
         "playBackgroundMusic(b, true)",
         "b", 0.75f},
        {"a play with fade during a fade-out starts once the old music stopped",
         "volume 0.5; step 0.25; play a; stop fade; play b fade; update; update; update",
         "setBackgroundMusicVolume(0.5) playBackgroundMusic(a, true) setBackgroundMusicVolume(0.25) "
         "stopBackgroundMusic() playBackgroundMusic(b, true) setBackgroundMusicVolume(0) "
         "setBackgroundMusicVolume(0.25)",
         "b", 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case discards any fade or waiting music of the case before, and
        // the pointer must be fetched again. The fake Java side lives on, so its volume is put
        // back to 1 separately.
        e2d::SimpleAudioEngine::end();
        engine = static_cast<AudioEngineAndroid*>(e2d::SimpleAudioEngine::getInstance());
        world->uiLayerHelper().setMusicVolume(1.0f);
        // This call runs the script, so it has to come before the checks of the music and the
        // volume.
        EXPECT_EQ(c.calls, play(c.script));
        EXPECT_EQ(c.music, world->uiLayerHelper().playingMusic());
        EXPECT_EQ(c.volume, volume());
    }
}

// The first setter changes both the target and the Java volume, the second only the Java volume.
// Reading the target makes no Java call, whereas reading the volume does, which is the third entry
// in the list.
TEST_F(MusicFadeTest, SetVolumeAloneMovesTheTarget) {
    engine->setBackgroundMusicVolume(0.5f);
    engine->setBackgroundMusicVolumeInter(0.25f);
    EXPECT_EQ(0.5f, engine->getTargetVolume());
    EXPECT_EQ(0.25f, engine->getBackgroundMusicVolume());
    EXPECT_EQ((std::vector<std::string>{"setBackgroundMusicVolume(0.5)", "setBackgroundMusicVolume(0.25)",
                                        "getBackgroundMusicVolume()"}),
              world->uiLayerHelper().calls());
}

TEST_F(MusicFadeTest, AJavaSideWithoutTheMethodsFallsBack) {
    javaside::UiLayerHelperFake::Answers answers = world->uiLayerHelper().answers();
    answers.isEmulator = true;
    world->uiLayerHelper().setAnswers(answers);
    EXPECT_TRUE(e2d::isEmulator());
    EXPECT_EQ(1.0f, engine->getBackgroundMusicVolume());

    // The names are removed only after the calls above succeeded with them, so the fallback values
    // below come from the missing methods and not from a helper that never worked.
    for (const char* m : {"isEmulator", "getBackgroundMusicVolume", "playBackgroundMusic", "stopBackgroundMusic",
                          "setBackgroundMusicVolume", "pauseBackgroundMusic", "resumeBackgroundMusic"})
        ASSERT_TRUE(world->uiLayerHelper().remove(m)) << m;
    world->uiLayerHelper().clearCalls();
    // The fake's answer is still true, so false here is the fallback. For the volume the fallback
    // is -1, which can't be mistaken for silence at 0.
    EXPECT_FALSE(e2d::isEmulator());
    EXPECT_EQ(-1.0f, engine->getBackgroundMusicVolume());
    engine->setBackgroundMusicVolume(1.0f);
    engine->setFadeInterval(0.5f);
    engine->playBackgroundMusic("a", false, true);
    // The play above asked for a fade and so only waits; this call makes the engine try to start
    // it, which brings the missing play method into the test.
    engine->updateFade();
    engine->pauseBackgroundMusic();
    engine->resumeBackgroundMusic();
    engine->stopBackgroundMusic(true, false);
    // Neither direct calls nor the delayed start reached Java, and none of them broke the test on
    // the way.
    EXPECT_TRUE(world->uiLayerHelper().calls().empty());
    EXPECT_TRUE(android::logContains("Failed to find static method id of org/uilayer/lib/UiLayerHelper.isEmulator()Z"));

    // A method that throws counts as missing and leaves no exception behind.
    world->uiLayerHelper().makeThrow("getBackgroundMusicVolume");
    EXPECT_EQ(-1.0f, engine->getBackgroundMusicVolume());
}

}  // namespace
