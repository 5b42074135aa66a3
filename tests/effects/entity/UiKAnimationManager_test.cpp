// The animation manager with real Lua functions on the main state: ids, timers that end or
// loop, value animations of numeric keyframes of each kind, removal, and Lua functions that
// remove, create and clear animations or release the manager while it updates. Every
// function handle given to the manager is released by the time its entry is deleted.
#include <gtest/gtest.h>

#include <string>

#include "effects/entity/animation/SriptAnimableValue.h"
#include "effects/entity/animation/UiAnimationState.h"
#include "effects/entity/animation/UiKAnimation.h"
#include "effects/entity/animation/UiKAnimationManager.h"
#include "platform/android/AndroidLog.h"
#include "script/registry/ToluaFix.h"
#include "support/LuaStackFixture.h"

namespace {

UiKAnimationManager* manager() { return UiKAnimationManager::ms_instance; }

// What the scripts call: the manager's operations by id, with Lua functions made handles.
int luaTimer(lua_State* L) {
    const float duration = static_cast<float>(luaL_checknumber(L, 1));
    const int value = toluafix_ref_function(L, 2, 0);
    const int end = toluafix_ref_function(L, 3, 0);
    lua_pushinteger(L, manager()->createTimerAnimation(duration, value, end, lua_toboolean(L, 4) != 0));
    return 1;
}
int luaRemove(lua_State* L) {
    lua_pushboolean(L, manager()->removeAnimation(static_cast<unsigned>(luaL_checkinteger(L, 1))));
    return 1;
}
int luaClear(lua_State*) {
    manager()->removeAllAnimation();
    return 0;
}
int luaUpdate(lua_State* L) {
    manager()->update(static_cast<float>(luaL_checknumber(L, 1)));
    return 0;
}
int luaReleaseManager(lua_State*) {
    manager()->release();
    return 0;
}
int luaExists(lua_State* L) {
    lua_pushboolean(L, manager() && manager()->getHashElement(static_cast<unsigned>(luaL_checkinteger(L, 1))));
    return 1;
}

class UiKAnimationManagerTest : public zvtest::LuaStackTest {
protected:
    void SetUp() override {
        LuaStackTest::SetUp();
        if (HasFatalFailure()) return;
        lua_register(L, "timer", luaTimer);
        lua_register(L, "remove", luaRemove);
        lua_register(L, "clear", luaClear);
        lua_register(L, "update", luaUpdate);
        lua_register(L, "releaseManager", luaReleaseManager);
        lua_register(L, "exists", luaExists);
        ASSERT_EQ("", run(R"(
            calls = {}
            function note(...) calls[#calls + 1] = table.concat({...}, ' ') end
            function value(name) return function(...)
                local t = {name}
                for _, v in ipairs({...}) do t[#t + 1] = string.format('%.4f', v) end
                note(unpack(t))
            end end
            function ended(name) return function(...) note(name .. ' end', select('#', ...)) end end
            function handles()
                local n = 0
                for _ in pairs(debug.getregistry().toluafix_refid_function_mapping) do n = n + 1 end
                return n
            end
        )"));
        startHandles = eval("handles()");
        new UiKAnimationManager();
    }
    void TearDown() override {
        if (manager()) manager()->release();
        LuaStackTest::TearDown();
    }
    // A handle of a fresh Lua function made by `expression`.
    int handle(const std::string& expression) {
        luaL_dostring(L, ("return " + expression).c_str());
        const int h = toluafix_ref_function(L, -1, 0);
        lua_settop(L, 0);
        return h;
    }
    std::string calls() { return eval("table.concat(calls, '; ')"); }
    void update(float dt) { manager()->update(dt); }

    std::string startHandles;
};

TEST_F(UiKAnimationManagerTest, IdsStartAtZeroAndASecondInstanceIsRefused) {
    EXPECT_EQ(0u, manager()->createTimerAnimation(1, 0, 0, false));
    SAnimAndState* entry = manager()->createAnimation(0, 0, false, UiKAnimation::IM_SPLINE);
    ASSERT_NE(nullptr, entry->clip);
    EXPECT_EQ(1u, entry->clip->getId());
    EXPECT_EQ(UiKAnimation::IM_SPLINE, entry->clip->getInterpolationMode());
    EXPECT_EQ(1.0f, entry->clip->getLength());
    ASSERT_NE(nullptr, entry->clip->getNumericTrack(1));
    EXPECT_EQ(0u, entry->clip->getNumericTrack(1)->getNumKeyFrames());
    EXPECT_FALSE(entry->state->getEnabled());
    EXPECT_EQ(nullptr, entry->state->getParent());
    EXPECT_EQ(entry, manager()->getHashElement(1));
    EXPECT_EQ(2u, manager()->generateId());

    UiKAnimationManager* first = manager();
    android::clearLog();
    auto* second = new UiKAnimationManager();
    EXPECT_TRUE(android::logContains("UiKAnimationManager:Attempted to allocate a second instance of a singleton."));
    EXPECT_EQ(second, manager());
    // The first one going leaves the second the shared one.
    first->release();
    EXPECT_EQ(second, manager());
}

TEST_F(UiKAnimationManagerTest, ATimerCallsItsValueFunctionUntilItEndsOnce) {
    const unsigned id = manager()->createTimerAnimation(1, handle("value('t')"), handle("ended('t')"), false);
    for (int i = 0; i < 3; ++i) update(0.4f);
    EXPECT_EQ("t 0.4000; t 0.8000; t 1.0000; t end 0", calls());
    EXPECT_EQ(nullptr, manager()->getHashElement(id));
    update(0.4f);
    EXPECT_EQ("t 0.4000; t 0.8000; t 1.0000; t end 0", calls());
    EXPECT_EQ(startHandles, eval("handles()"));
}

TEST_F(UiKAnimationManagerTest, ALoopingTimerWrapsAndNeverEnds) {
    const unsigned id = manager()->createTimerAnimation(1, handle("value('t')"), handle("ended('t')"), true);
    for (int i = 0; i < 3; ++i) update(0.4f);
    EXPECT_EQ("t 0.4000; t 0.8000; t 0.2000", calls());
    EXPECT_NE(nullptr, manager()->getHashElement(id));
    // Its handles go with the manager.
    manager()->release();
    EXPECT_EQ(nullptr, manager());
    EXPECT_EQ(startHandles, eval("handles()"));
}

TEST_F(UiKAnimationManagerTest, ARemovedAnimationGoesAtTheNextUpdateWithoutItsEnd) {
    const unsigned id = manager()->createTimerAnimation(1, handle("value('t')"), handle("ended('t')"), false);
    update(0.4f);
    EXPECT_TRUE(manager()->removeAnimation(id));
    EXPECT_FALSE(manager()->removeAnimation(id + 1));
    UiKAnimation* clip = reinterpret_cast<UiKAnimation*>(1);
    UiAnimationState* state = nullptr;
    EXPECT_TRUE(manager()->getAnimById(id, clip, state));
    EXPECT_EQ(nullptr, clip);  // a timer has none
    EXPECT_FLOAT_EQ(0.4f, state->getTimePosition());
    update(0.4f);
    EXPECT_FALSE(manager()->getAnimById(id, clip, state));
    EXPECT_EQ("t 0.4000", calls());
    EXPECT_EQ(startHandles, eval("handles()"));
}

TEST_F(UiKAnimationManagerTest, AValueAnimationPassesAsManyNumbersAsItsKindHas) {
    // One that is never enabled calls nothing and stays.
    SAnimAndState* idle = manager()->createAnimation(handle("value('idle')"), handle("ended('idle')"), false, 0);
    struct Case {
        uint32_t kind;
        const char* quarter;  // at time 0.25
        const char* end;      // at the clip's length
    };
    const Case cases[] = {
        {0, "k 2.5000", "k 10.0000"},
        {1, "k 2.5000", "k 10.0000"},
        {2, "k 2.5000 5.0000", "k 10.0000 20.0000"},
        {3, "k 2.5000 5.0000 7.5000", "k 10.0000 20.0000 30.0000"},
        {4, "k 2.5000 5.0000 7.5000 10.0000", "k 10.0000 20.0000 30.0000 40.0000"},
        {5, "k 2.5000 5.0000 7.5000 10.0000", "k 10.0000 20.0000 30.0000 40.0000"},
        {6, "k", "k"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        run("calls = {}");
        SAnimAndState* entry = manager()->createAnimation(handle("value('k')"), handle("ended('k')"), false, 0);
        NumericAnimationTrack* track = entry->clip->getNumericTrack(1);
        UiAnyValue from, to;
        from.kind = to.kind = c.kind;
        for (int i = 0; i < 4; ++i) to.v[i] = 10.0f * (i + 1);
        track->createNumericKeyFrame(0)->setValue(from);
        track->createNumericKeyFrame(1)->setValue(to);
        entry->state->setEnabled(true);
        update(0.25f);
        EXPECT_EQ(c.quarter, calls());
        update(0.75f);
        EXPECT_EQ(std::string(c.quarter) + "; " + c.end + "; k end 0", calls());
    }
    EXPECT_EQ(idle, manager()->getHashElement(0));
    EXPECT_EQ(1u, manager()->getAnimationCount());
}

TEST_F(UiKAnimationManagerTest, LuaFunctionsMayChangeTheManagerWhileItUpdates) {
    // Timer a removes b and makes c; b would end in this update; d clears everything on its
    // second call; e releases the manager once it ends.
    ASSERT_EQ("", run(R"(
        ids = {}
        ids.b = timer(0.5, value('b'), ended('b'), false)
        ids.a = timer(10, function(t)
            note('a', t)
            if not ids.c then
                note('remove b', tostring(remove(ids.b)))
                ids.c = timer(10, value('c'), ended('c'), false)
                note('c is', tostring(exists(ids.c)))
            end
        end, ended('a'), false)
    )"));
    update(0.5f);
    // b was removed before its turn or after it: either way its end is never called.
    EXPECT_EQ(std::string::npos, calls().find("b end"));
    EXPECT_NE(std::string::npos, calls().find("remove b true"));
    EXPECT_NE(std::string::npos, calls().find("c is true"));
    EXPECT_EQ("false,true,true", eval("exists(ids.b), exists(ids.a), exists(ids.c)"));
    update(0.5f);
    EXPECT_EQ("false,true,true", eval("exists(ids.b), exists(ids.a), exists(ids.c)"));

    // An update from inside an update, and every entry cleared from a value function.
    ASSERT_EQ("", run(R"(
        calls = {}
        ids.d = timer(10, function(t)
            note('d')
            if not nested then nested = true; update(0) end
            clear()
            note('cleared')
        end, ended('d'), false)
    )"));
    update(0.1f);
    EXPECT_EQ(0u, manager()->getAnimationCount());
    EXPECT_NE(std::string::npos, calls().find("cleared"));
    EXPECT_EQ(std::string::npos, calls().find(" end"));
    EXPECT_EQ(startHandles, eval("handles()"));

    // The manager released by an end function, and a timer made by another end function.
    ASSERT_EQ("", run(R"(
        calls = {}
        ids.e = timer(0.1, value('e'), function() note('e end'); releaseManager() end, false)
        ids.f = timer(0.1, value('f'), function() note('f end'); ids.g = timer(1, value('g'), ended('g'), false) end,
                      false)
    )"));
    update(0.2f);
    EXPECT_EQ(nullptr, manager());
    EXPECT_NE(std::string::npos, calls().find("e end"));
    EXPECT_EQ(startHandles, eval("handles()"));
}

}  // namespace
