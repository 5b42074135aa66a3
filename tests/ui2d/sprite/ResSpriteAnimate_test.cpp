// The sprite animation action on a real sheet: which frame each step shows for uniform and
// weighted timing in the three end modes, with and without an end handler, the speed-up
// ratio, a frame chosen from outside, a sheet that comes late, changing animations, the
// load-notify handler, clones, and targets that are not sprites.
#include "ui2d/sprite/ResSpriteAnimate.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include "base/FileNameHash.h"
#include "platform/engine2d/nodes/Sprite.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "script/registry/ToluaFix.h"
#include "script/state/LuaStackSetup.h"
#include "support/ZspriteFixture.h"

namespace {

using zspritefile::Animation1;
using zvtest::RecordingUser;

// Builds one animation for the sheet writer. Frame positions are fractions of a 64 x 128 image:
// frame 10 has fx 2/8 and fy 1/16, which is the 8 x 8 square at (16, 8).
Animation1 animation(const std::string& name, uint8_t mode, const std::vector<uint32_t>& times, uint32_t base = 100) {
    Animation1 a;
    a.name = name;
    a.mode = mode;
    a.baseTimeMs = base;
    for (std::size_t i = 0; i < times.size(); ++i) {
        zspritefile::Frame1 f;
        f.fx = static_cast<float>(i % 8) / 8.0f;  // frame i at x = 8 i: frames tell apart
        f.fy = static_cast<float>(i / 8) / 16.0f;
        f.width = 8;
        f.height = 8;
        f.timeMs = times[i];
        a.frames.push_back(f);
    }
    return a;
}

// One sheet holds every animation the tests need and is ready before a test begins. An action
// still waits until the manager's update tells it so, and that gap is what the tests with a late
// sheet use.
class ResSpriteAnimateTest : public zvtest::ZspriteFixture {
protected:
    void SetUp() override {
        zvtest::ZspriteFixture::SetUp();
        installLuaStackHooks();
        L = e2d::ScriptEngine::getInstance()->getLuaStack()->getLuaState();
        // Registers the type name that the load-notify test reads back through tolua.type.
        tolua_usertype(L, "ui.Texture2D");
        zspritefile::Sheet1 s;
        // At 8 x 8 pixels a frame the image has room for 8 x 16 = 128 frames, enough for the 100
        // of the long animation.
        s.images.push_back({zspritefile::tgaFilled(64, 128, zspritefile::Rgba{50, 60, 70, 255}), {}});
        std::vector<uint32_t> hundred(100, 100);
        // One frame time that differs is enough to make the animation weighted rather than
        // uniform.
        hundred[0] = 150;  // weighted
        s.animations = {animation("loop4", 0, {100, 100, 100, 100}), animation("once4", 1, {100, 100, 100, 100}),
                        animation("hold4", 2, {100, 100, 100, 100}), animation("five", 0, {100, 100, 100, 100, 100}),
                        animation("weighted", 0, {100, 100, 200}), animation("zero", 0, {100, 100}, 0),
                        animation("odd", 7, {100, 100}), animation("long", 0, hundred)};
        RecordingUser user;
        sheet = present("anim.zsprite", zspritefile::writeFormat1(s), &user);
        // Without a ready sheet no test below means anything, so this stops the setup instead of
        // going on.
        ASSERT_EQ(kResStateReady, sheet->GetLoadState());
        sheet->retain();
        sprite = e2d::Sprite::create();
        sprite->retain();
    }
    void TearDown() override {
        for (ResSpriteAnimate* a : actions) {
            // Actions are stopped while the sprite is still alive, since they work on it. A test
            // may have stopped one already, so stop() can run twice on the same action.
            a->stop();
            a->release();
        }
        sprite->release();
        sheet->release();
        e2d::AutoreleasePool::getInstance()->clear();
        zvtest::ZspriteFixture::TearDown();
        // The script engine goes last. An action that dies gives its load-notify handle back to
        // Lua, so the Lua state has to outlive every action.
        e2d::ScriptEngine::destroyInstance();
    }

    // A running action on the sprite, its sheet delivered (the manager tells it on its update).
    ResSpriteAnimate* start(const char* anim, bool deliver = true) {
        ResSpriteAnimate* a = ResSpriteAnimate::create("anim.zsprite", anim);
        // The reference kept in the list holds the action past the autorelease pool until
        // TearDown.
        a->retain();
        actions.push_back(a);
        // The target is set directly and not through runAction, so no action manager steps it:
        // time moves only when a test calls step().
        a->startWithTarget(sprite);
        if (deliver) manager->update(0.0f);
        return a;
    }

    // The frame of `anim` the sprite shows, -1 when it shows nothing.
    int shown(const char* anim) const {
        if (!sprite->getTexture()) return -1;
        AnimationPod* a = sheet->GetAnimationByName(anim);
        for (std::size_t i = 0; i < a->frames.size(); ++i)
            if (a->frames[i].rect == sprite->getTextureRect()) return static_cast<int>(i);
        // A texture with a rectangle that fits no frame gives -2, so a wrong picture is told apart
        // from an empty sprite. Animations share the same rectangles: frame 2 of one is also frame
        // 2 of another.
        return -2;
    }

    // A Lua function kept under a handle; it counts its calls in the global `name`.
    int handler(const std::string& name) {
        // For the name ends0 the chunk sets ends0 to 0 and returns a function that adds 1 to it,
        // stores its argument count in ends0_args and the type of its first argument in
        // ends0_type. The inner parentheses turn an empty argument list into nil.
        const std::string chunk = name + " = 0 return function(...) " + name + " = " + name +
                                  " + 1 " + name + "_args = select('#', ...) " + name + "_type = tolua.type((...)) end";
        EXPECT_EQ(0, luaL_dostring(L, chunk.c_str())) << lua_tostring(L, -1);
        // The chunk leaves its function on top of the stack. The handle keeps that function alive
        // once the stack is emptied.
        const int h = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_settop(L, 0);
        return h;
    }
    std::string global(const std::string& name) {
        lua_getglobal(L, name.c_str());
        const char* s = lua_tostring(L, -1);
        // The text is copied before the pop, because Lua only guarantees the pointer while the
        // value is on the stack. Numbers come back as text, so counts are compared with strings
        // such as "1".
        std::string out = s ? s : (lua_isnil(L, -1) ? "nil" : "?");
        lua_pop(L, 1);
        return out;
    }
    bool handleAlive(int h) {
        // A released handle pushes something that is not a function. Either way one value is
        // pushed and has to be popped.
        toluafix_get_function_by_refid(L, h);
        const bool alive = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return alive;
    }

    // Time is given as the advance since the previous step, while calls is a running total.
    struct Step {
        float dt;
        int frame;  // -1: nothing shown
        int calls;  // end-handler calls so far
    };
    // Steps a running action through a list and checks the sprite after each. Elapsed time is the
    // action's own, so a second play() on it continues where the first ended. Most samples lie
    // 0.05 s into a frame, away from the borders where rounding could pick the neighbour.
    void play(ResSpriteAnimate* a, const char* anim, const std::vector<Step>& steps, const std::string& counter = "") {
        float t = 0;
        for (const Step& s : steps) {
            t += s.dt;
            a->step(s.dt);
            SCOPED_TRACE(testing::Message() << anim << " at " << t);
            EXPECT_EQ(s.frame, shown(anim));
            if (!counter.empty()) {
                // Without a counter name the calls column is ignored.
                EXPECT_EQ(std::to_string(s.calls), global(counter));
            }
        }
    }

    lua_State* L = nullptr;
    UiResZsprite* sheet = nullptr;
    e2d::Sprite* sprite = nullptr;
    // Holds one reference per action that start() made.
    std::vector<ResSpriteAnimate*> actions;
};

TEST_F(ResSpriteAnimateTest, UniformFramesInTheThreeModes) {
    struct Case {
        const char* anim;
        bool withHandler;
        std::vector<Step> steps;
        bool doneAtEnd;
    };
    // Every cycle of four frames lasts 0.4 s. For the plain loop the samples fall at 0.05, 0.15,
    // 0.45 and 0.55 s, and the last two are 0.05 and 0.15 s into the second round, so frames 0 and
    // 1 return. Past its end, once4 clears the sprite unless a handler is set, and then it leaves
    // frame 3 for the handler; hold4 keeps frame 3 and is never done.
    const Case cases[] = {
        {"loop4", false, {{0.05f, 0, 0}, {0.1f, 1, 0}, {0.3f, 0, 0}, {0.1f, 1, 0}}, false},
        // The first wrap calls the handler and keeps frame 3 for that step; later wraps call nothing.
        {"loop4", true,
         {{0.05f, 0, 0}, {0.1f, 1, 0}, {0.1f, 2, 0}, {0.1f, 3, 0}, {0.1f, 3, 1}, {0.1f, 1, 1}, {0.3f, 0, 1}},
         false},
        {"once4", false, {{0.05f, 0, 0}, {0.3f, 3, 0}, {0.1f, -1, 0}}, true},
        {"once4", true, {{0.05f, 0, 0}, {0.3f, 3, 0}, {0.1f, 3, 1}}, true},
        {"hold4", false, {{0.05f, 0, 0}, {0.3f, 3, 0}, {0.1f, 3, 0}, {0.1f, 3, 0}, {0.7f, 3, 0}}, false},
        {"hold4", true, {{0.05f, 0, 0}, {0.3f, 3, 0}, {0.1f, 3, 1}, {0.1f, 3, 1}, {0.35f, 3, 1}}, false},
        // A mode the action does not know shows nothing whenever the frame changes.
        {"odd", false, {{0.05f, -1, 0}, {0.1f, -1, 0}}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anim);
        ResSpriteAnimate* a = start(c.anim);
        // The odd animation has two frames of 0.1 s, the others here four. Comparing with a
        // std::string compares the text, not the pointers.
        EXPECT_FLOAT_EQ(c.anim == std::string("odd") ? 0.2f : 0.4f, a->getCycle());
        EXPECT_FLOAT_EQ(a->getCycle(), a->getDuration());
        // A fresh counter for each case keeps calls from one action out of the count of another.
        const std::string counter = "ends" + std::to_string(n++);
        if (c.withHandler) a->setAnimEndFuncId(handler(counter));
        play(a, c.anim, c.steps, c.withHandler ? counter : "");
        EXPECT_EQ(c.doneAtEnd, a->isDone());
        if (c.withHandler) {
            // The end handler is called without arguments, unlike the load-notify handler, which
            // gets the texture.
            EXPECT_EQ("0", global(counter + "_args"));
        }
        a->stop();
    }
}

TEST_F(ResSpriteAnimateTest, WeightedFramesTakeTheirShareOfTheCycle) {
    ResSpriteAnimate* a = start("weighted");
    EXPECT_FLOAT_EQ(0.4f, a->getCycle());
    // Frames end at 0.1, 0.2 and 0.4 s. The samples at 0.25 and 0.35 s both fall in the long third
    // frame, and 0.45 s is 0.05 s into the next round.
    play(a, "weighted", {{0.05f, 0, 0}, {0.1f, 1, 0}, {0.1f, 2, 0}, {0.1f, 2, 0}, {0.1f, 0, 0}, {0.1f, 1, 0}});
    // More frames than a fixed table would hold: the last one is still reached.
    ResSpriteAnimate* longer = start("long");
    EXPECT_EQ(100, longer->getFrameCount());
    // Stops 0.05 s before the end of the cycle, in the middle of the last frame's 0.1 s.
    longer->step(longer->getCycle() - 0.05f);
    EXPECT_EQ(99, shown("long"));
}

TEST_F(ResSpriteAnimateTest, TheSpeedUpRatioHalvesEveryFrameBeforeOrAfterTheSheet) {
    struct Case {
        const char* anim;
        bool setBeforeArrival;
    };
    for (const Case& c : {Case{"loop4", true}, Case{"loop4", false}, Case{"weighted", true}, Case{"weighted", false}}) {
        SCOPED_TRACE(testing::Message() << c.anim << (c.setBeforeArrival ? " before" : " after"));
        // The sheet is held back so that the ratio can be set on either side of its arrival. Both
        // orders must give the same timing, since the frame times are only known once the sheet is
        // there.
        ResSpriteAnimate* a = start(c.anim, false);
        if (c.setBeforeArrival) a->setSpeedUpRatio(2.0f);
        manager->update(0.0f);
        if (!c.setBeforeArrival) a->setSpeedUpRatio(2.0f);
        // Frame 1 begins at 0.05 s instead of 0.1 s, frame 2 at 0.1 s.
        play(a, c.anim, {{0.025f, 0, 0}, {0.05f, 1, 0}, {0.05f, 2, 0}});
        a->stop();
    }
    ResSpriteAnimate* a = start("loop4");
    // A ratio of zero or below falls back to 1, which at 100 ms a frame is 10 frames a second.
    for (float bad : {0.0f, -3.0f}) {
        a->setSpeedUpRatio(bad);
        EXPECT_FLOAT_EQ(1.0f, a->getSpeedUpRatio());
        EXPECT_FLOAT_EQ(10.0f, a->getFramesPerSecond());
    }
}

TEST_F(ResSpriteAnimateTest, ALateSheetStartsAtThePhaseTheTimeGives) {
    ResSpriteAnimate* a = start("loop4", false);
    EXPECT_TRUE(a->isWaiting());
    // The real cycle is unknown until the sheet arrives, so a fixed duration stands in for it.
    EXPECT_FLOAT_EQ(ResSpriteAnimate::kWaitingDuration, a->getDuration());
    // Time counts while waiting, although nothing is shown. After the sheet arrives the action
    // goes on from 1.0 s: 1.05 s less two cycles of 0.4 s is 0.25 s, inside frame 2.
    a->step(1.0f);
    EXPECT_EQ(-1, shown("loop4"));
    manager->update(0.0f);
    EXPECT_FALSE(a->isWaiting());
    a->step(0.05f);  // 1.05 s: the eleventh frame time, frame 2
    EXPECT_EQ(2, shown("loop4"));
}

TEST_F(ResSpriteAnimateTest, ASheetThatAnswersInsideTheRequestEndsTheWaitThere) {
    // Bytes already in the manager and an image the device takes as it is: presented at once.
    e2d::Image::setDeviceFormats(uint64_t(1) << 34);
    zspritefile::Sheet1 s;
    s.images.push_back({zspritefile::pkm(64, 64), {}});
    s.animations = {animation("loop4", 0, {100, 100, 100, 100})};
    const zspritefile::Bytes bytes = zspritefile::writeFormat1(s);
    ResObj* prepared = manager->Create("now.zsprite", hashFileName("now.zsprite"));
    prepared->SetAsEmbeded(bytes.data(), bytes.size());
    // The manager's update is not called in this test, so the sheet can only have become ready
    // inside create(). The action must cope with being told before its own request has returned.
    ResSpriteAnimate* a = ResSpriteAnimate::create("now.zsprite", "loop4");
    EXPECT_EQ(kResStateReady, prepared->GetLoadState());
    EXPECT_FALSE(a->isWaiting());
    EXPECT_EQ(4, a->getFrameCount());
    EXPECT_EQ(1, a->changeAnimation("loop4"));
}

TEST_F(ResSpriteAnimateTest, AnExternIndexChoosesTheFrame) {
    ResSpriteAnimate* a = start("five");
    a->useExternIndex(true, 2);
    play(a, "five", {{0.05f, 2, 0}, {0.1f, 2, 0}, {0.1f, 2, 0}});
    // 5 is one past the last frame. An index outside the animation clears the sprite instead of
    // keeping the old frame.
    for (int bad : {5, -1}) {
        a->useExternIndex(true, bad);
        a->step(0.1f);
        EXPECT_EQ(-1, shown("five")) << bad;
    }
}

TEST_F(ResSpriteAnimateTest, ChangingTheAnimation) {
    // Before the sheet: the new name is the one played.
    ResSpriteAnimate* waiting = start("loop4", false);
    // The result tells what happened: 2 means the name is kept until the sheet arrives, 1 that the
    // switch is done, 0 that there is no such animation or no sheet.
    EXPECT_EQ(2, waiting->changeAnimation("five"));
    EXPECT_STREQ("five", waiting->getAnimName());
    manager->update(0.0f);
    EXPECT_EQ(5, waiting->getFrameCount());
    waiting->stop();

    ResSpriteAnimate* a = start("loop4");
    play(a, "loop4", {{0.25f, 2, 0}});
    EXPECT_EQ(0, a->changeAnimation("nothing"));
    EXPECT_EQ(nullptr, a->getAnimation());
    a->step(0.1f);
    // Losing the animation does not clear the sprite; it keeps the last frame it was given.
    EXPECT_EQ(2, shown("loop4"));  // nothing plays any more
    // Switching starts over: a uniform animation from an empty sprite, frame 0 next.
    EXPECT_EQ(1, a->changeAnimation("hold4"));
    EXPECT_EQ(-1, shown("hold4"));
    // The action had already run for 0.35 s, yet 0.05 s shows frame 0, so the switch set its time
    // back to zero.
    play(a, "hold4", {{0.05f, 0, 0}, {0.3f, 3, 0}, {0.1f, 3, 0}});
    // A weighted one keeps the frame shown until the next step.
    EXPECT_EQ(1, a->changeAnimation("weighted"));
    EXPECT_NE(-1, shown("hold4"));
    // Counted from zero again, 0.15 s lies in the second weighted frame.
    play(a, "weighted", {{0.15f, 1, 0}});
}

// With a cycle of 0 there is no phase to work out, so frame 0 stays however much time passes, and
// the loop does not count as done.
TEST_F(ResSpriteAnimateTest, NoBaseFrameTimeHoldsTheFirstFrame) {
    ResSpriteAnimate* a = start("zero");
    EXPECT_FLOAT_EQ(0.0f, a->getCycle());
    play(a, "zero", {{0.05f, 0, 0}, {1.0f, 0, 0}, {100.0f, 0, 0}});
    EXPECT_FALSE(a->isDone());
}

TEST_F(ResSpriteAnimateTest, TheLoadNotifyHandlerHearsTheTextureOnce) {
    ResSpriteAnimate* a = start("loop4", false);
    const int replaced = handler("replaced");
    a->setLoadNotify(replaced);
    const int h = handler("loaded");
    // The action owns its handle, so setting a second one releases the first, which is then never
    // called.
    a->setLoadNotify(h);
    EXPECT_FALSE(handleAlive(replaced));
    manager->update(0.0f);
    EXPECT_EQ("1", global("loaded"));
    EXPECT_EQ("1", global("loaded_args"));
    EXPECT_EQ("ui.Texture2D", global("loaded_type"));
    EXPECT_EQ("0", global("replaced"));
    // After its one call the handler is dropped: the id returns to 0 and the Lua function is
    // released.
    EXPECT_EQ(0, a->getLoadNotify());
    EXPECT_FALSE(handleAlive(h));
    // A failed sheet calls nothing, and the action lets its handler go when it dies.
    RecordingUser user;
    zspritefile::Bytes junk = {'n', 'o', 'p', 'e'};
    present("junk.zsprite", junk, &user);
    // This action stays out of the fixture's list, because the test has to decide when it dies.
    ResSpriteAnimate* failed = ResSpriteAnimate::create("junk.zsprite", "loop4");
    failed->retain();
    const int never = handler("never");
    failed->setLoadNotify(never);
    manager->update(0.0f);
    EXPECT_EQ("0", global("never"));
    failed->release();
    // The pool still holds the reference from create(), so the action dies here and not at the
    // release above. Only then is the unused handle freed.
    e2d::AutoreleasePool::getInstance()->clear();
    EXPECT_FALSE(handleAlive(never));
}

TEST_F(ResSpriteAnimateTest, ClonesPlayTheSameAnimationWithoutHandlers) {
    ResSpriteAnimate* a = start("five");
    a->setSpeedUpRatio(2.0f);
    a->useExternIndex(true, 3);
    a->setAnimEndFuncId(handler("ended"));
    EXPECT_EQ(nullptr, a->reverse());
    // The sheet, the name, the ratio and the chosen index go to the copy, while the end handler
    // stays with the original.
    ResSpriteAnimate* copy = a->clone();
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(a, copy);
    EXPECT_EQ(sheet, copy->getSheet());
    EXPECT_STREQ("five", copy->getAnimName());
    EXPECT_FLOAT_EQ(2.0f, copy->getSpeedUpRatio());
    EXPECT_EQ(0, copy->getAnimEndFuncId());
    e2d::Sprite* other = e2d::Sprite::create();
    copy->startWithTarget(other);
    // The clone has to be told about the sheet too, even though the original was told long before.
    manager->update(0.0f);
    copy->step(0.01f);
    // Frame 3 at 0.01 s can only come from the chosen index; by time it would be frame 0.
    EXPECT_EQ(sheet->GetAnimationByName("five")->frames[3].rect, other->getTextureRect());
    copy->stop();
}

TEST_F(ResSpriteAnimateTest, ATargetThatIsNotASpriteIsShownNothing) {
    e2d::Node* node = e2d::Node::create();
    ResSpriteAnimate* a = ResSpriteAnimate::create("anim.zsprite", "loop4");
    android::clearLog();
    node->runAction(a);
    EXPECT_TRUE(android::logContains("is not a 2D sprite"));
    // Here the action runs through the action manager, so steps reach it as they would in the
    // running program.
    for (int i = 0; i < 30; ++i) step();  // the action manager steps it; nothing breaks
    EXPECT_EQ(1, node->getNumberOfRunningActions());
    node->stopAllActions();  // the action manager lets the node go
}

TEST_F(ResSpriteAnimateTest, NullNamesAssertAndAnActionWithoutASheetHasNoName) {
    android::clearLog();
    // Null names are logged, but create() still returns an action. It requests no sheet, so it is
    // not waiting and has nothing to change to.
    ResSpriteAnimate* a = ResSpriteAnimate::create(nullptr, nullptr);
    EXPECT_TRUE(android::logContains("UiResSpriteAnimate::init anim_name is null"));
    EXPECT_TRUE(android::logContains("UiResSpriteAnimate::init res_name is null"));
    EXPECT_EQ("", a->getResName());
    EXPECT_FALSE(a->isWaiting());
    EXPECT_EQ(0, a->changeAnimation("loop4"));
    EXPECT_EQ("anim.zsprite", start("loop4")->getResName());
}

TEST_F(ResSpriteAnimateTest, AfterImagesAreParametersOnly) {
    ResSpriteAnimate* a = start("loop4");
    a->setGhostingEffect(true);
    // The sprite's extra draw hook is the action itself, so it has to be taken off when the effect
    // is switched off or the action stops.
    EXPECT_EQ(a, sprite->getExtendDraw());
    EXPECT_EQ(4u, a->getGhostCount());
    a->setGhostParam(0.1f, 6, 2);
    EXPECT_EQ(6u, a->getGhostCount());
    EXPECT_EQ(1, a->changeAnimation("five"));
    // Changing the animation sets the last after-image time to a value far below any time the
    // action can have reached.
    EXPECT_FLOAT_EQ(-10000.0f, a->getGhostLastTime());
    a->setGhostingEffect(false);
    EXPECT_EQ(nullptr, sprite->getExtendDraw());
    a->setGhostingEffect(true);
    a->stop();  // the hook goes with the target
    EXPECT_EQ(nullptr, sprite->getExtendDraw());
}

}  // namespace
