// Time, Input and Screen from scripts over the runtime's virtual clock, input and screen.
// (The physics classes' members are the physics module's: runtime_ext/physics.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/runtime/player/InputManager.h"
#include "platform/runtime/player/PlayerLoop.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/GameObject.h"
#include "support/TbxStateFixture.h"

namespace {

// Drives the runtime's time, input and screen managers from C++ and reads them back through the
// script globals Time, Input and Screen. The tests change native state, run a script with eval or
// run, and compare the text that comes back. PlayerLoopStep moves the frame on, so a step between
// two reads shows how a per-frame mark ages. The managers are shared by the tests, so the fixture
// puts input and screen back after each one.
class TbxTimeInputTest : public zvtest::TbxStateTest {
protected:
    // Without these resets a held key or an open touch would reach the next test, yet touchCount
    // has to start at 0 and the screen's request count has to end at exactly 1.
    void TearDown() override {
        TbxStateTest::TearDown();
        rt::GetInputManager().ClearTouches();
        rt::GetInputManager().ResetKeysAndAxes();
        rt::GetScreenManager().Reset();
    }
    // Counts log lines equal to the whole text, not lines that merely contain it; each comparison
    // adds 0 or 1.
    size_t logCount(const std::string& line) const {
        size_t n = 0;
        for (const std::string& l : runtimeLog()) n += l == line;
        return n;
    }
};

TEST_F(TbxTimeInputTest, TimeReadsTheVirtualClock) {
    EXPECT_EQ(eval("Time.frameCount, Time.deltaTime, Time.timeScale, Time.fixedTime"), "0,0,1,0");
    rt::PlayerLoopStep(0.25f);
    rt::PlayerLoopStep(0.125f);
    // deltaTime is the last step alone, not the sum. The long fixedDeltaTime is the float nearest
    // to 0.02 shown with 14 significant digits.
    EXPECT_EQ(eval("Time.frameCount, Time.deltaTime, Time.fixedDeltaTime"), "2,0.125,0.019999999552965");
    // The first frame sets the smoothed value to 0.25 and the second moves it a fifth of the way
    // to 0.125, giving 0.225.
    EXPECT_EQ(eval("near(Time.smoothDeltaTime, 0.25 + 0.2 * (0.125 - 0.25))"), "true");
    EXPECT_EQ(eval("near(Time.fixedTime, 0.36)"), "true");  // 18 steps of 0.02 within 0.375
    EXPECT_EQ(run(R"(
        Time.timeScale = 0.5
        assert(Time.timeScale == 0.5)
        Time.timeScale = "fast"                -- not a number: ignored
        Time.timeScale = nil
        assert(Time.timeScale == 0.5)
    )"), "");
    // The scale of 0.5 turns this 0.25 step into a deltaTime of 0.125, while the frame count still
    // rises by one.
    rt::PlayerLoopStep(0.25f);
    EXPECT_EQ(eval("Time.deltaTime, Time.frameCount"), "0.125,3");
    EXPECT_FLOAT_EQ(rt::GetTimeManager().GetTimeScale(), 0.5f);
}

TEST_F(TbxTimeInputTest, KeysWithTheirLogLines) {
    rt::InputManager& input = rt::GetInputManager();
    input.SetKeyState(32, true);               // space: pressed this frame
    input.SetKeyState(rt::kMouseButton0 + 1, true);
    struct Case {
        const char* expression;
        const char* result;
        size_t invalidLines;  // "Invalid KeyCode enum." lines it writes
    };
    // The rows pin the upper edge of the key range: 569 is accepted silently, 570 writes the line.
    // A key of the wrong type reads as false, but a mouse button of the wrong type returns no
    // value at all, hence the counts of 0.
    const Case cases[] = {
        {"Input.GetKey(32), Input.GetKeyDown(32)", "true,true", 0},
        {"Input.GetKey(33), Input.GetKeyDown(33)", "false,false", 0},
        {"Input.GetKey(0), Input.GetKeyDown(0)", "false,false", 0},       // no key, no line
        {"Input.GetKey(600)", "false", 1},
        {"Input.GetKeyDown(-2)", "false", 1},
        {"Input.GetKey(570)", "false", 1},
        {"Input.GetKey(569)", "false", 0},
        {"Input.GetKey('space'), Input.GetKey(), Input.GetKeyDown({})", "false,false,false", 0},
        {"Input.GetKey(32.9)", "true", 0},                              // truncated to 32
        {"Input.GetMouseButtonDown(1), Input.GetMouseButtonDown(0)", "true,false", 0},
        {"Input.GetMouseButtonUp(1)", "false", 0},
        {"Input.GetMouseButtonDown(400), Input.GetMouseButtonDown(-400)", "false,false", 0},
        {"count(Input.GetMouseButtonDown('left')), count(Input.GetMouseButtonUp())", "0,0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // The log keeps growing from row to row, so each row is judged by the difference.
        const size_t before = logCount("Invalid KeyCode enum.");
        EXPECT_EQ(eval(c.expression), c.result);
        EXPECT_EQ(logCount("Invalid KeyCode enum.") - before, c.invalidLines);
    }
    rt::PlayerLoopStep(1.0f / 60);             // the pressed marks go, the held stay
    EXPECT_EQ(eval("Input.GetKey(32), Input.GetKeyDown(32)"), "true,false");
    // The release comes after the step and is read in the same frame, so the up mark is still set.
    input.SetKeyState(rt::kMouseButton0 + 1, false);
    EXPECT_EQ(eval("Input.GetMouseButtonUp(1), Input.GetMouseButtonDown(1)"), "true,false");
}

TEST_F(TbxTimeInputTest, TouchesWithTheirLogLines) {
    rt::InputManager& input = rt::GetInputManager();
    EXPECT_EQ(eval("Input.touchCount"), "0");
    // p and ph are left global so that the next eval, a separate chunk, can read them.
    ASSERT_EQ(run(R"(p, ph = Input.GetTouch(0))"), "");
    EXPECT_EQ(eval("p.x, p.y, ph"), "0,0,0");
    EXPECT_EQ(logCount("Index out of bounds."), 1u);

    input.SetTouch(4, 120, 340, rt::kTouchBegan);
    input.SetTouch(9, 5, 6, rt::kTouchBegan);
    // Id 9 is already down, so this updates its touch and the count stays 2. Scripts index touches
    // by position, not id: index 1 gives this one, at 7, 8.
    input.SetTouch(9, 7, 8, rt::kTouchMoved);
    EXPECT_EQ(eval("Input.touchCount"), "2");
    EXPECT_EQ(run(R"(
        local p, ph = Input.GetTouch(0)
        assert(getmetatable(p) == Vector2 and p.x == 120 and p.y == 340 and ph == 0)
        p, ph = Input.GetTouch(1)
        assert(p.x == 7 and p.y == 8 and ph == 1)
        assert(count(Input.GetTouch(2)) == 2)         -- the touch count itself is out of bounds
        p, ph = Input.GetTouch(-1)
        assert(p.x == 0 and p.y == 0 and ph == 0)
        assert(errorOf(Input.GetTouch, "0") == "ferror in function 'Input_USER_GetTouch'.")
        assert(errorOf(Input.GetTouch) == "ferror in function 'Input_USER_GetTouch'.")
    )"), "");
    // One line comes from the read with no touches, and one each from indexes 2 and -1; the two
    // calls that raise add none.
    EXPECT_EQ(logCount("Index out of bounds."), 3u);
    rt::PlayerLoopStep(1.0f / 60);
    EXPECT_EQ(eval("select(2, Input.GetTouch(0))"), "2");  // stationary in the next frame
}

TEST_F(TbxTimeInputTest, MouseAccelerationAxesAndScreen) {
    rt::InputManager& input = rt::GetInputManager();
    input.SetMousePosition({12, 34});
    input.SetAcceleration({0.5f, -1, 0.25f});
    input.SetAxis("Horizontal", -0.75f);
    EXPECT_EQ(eval("vnear(Input.mousePosition, 12, 34, 0), vnear(Input.acceleration, 0.5, -1, 0)"), "true,true");
    EXPECT_EQ(eval("Input.GetAxis('Horizontal'), Input.GetAxis('Vertical'), count(Input.GetAxis(1))"), "-0.75,0,0");

    rt::GetScreenManager().SetSize(1280, 720);
    EXPECT_EQ(eval("Screen.getCurrentResolution()"), "1280,720");
    EXPECT_EQ(run("Screen.SetResolutions(800, 600, true)"), "");
    EXPECT_EQ(rt::GetScreenManager().GetRequestCount(), 1);
    EXPECT_TRUE(rt::GetScreenManager().IsFullscreen());
    EXPECT_EQ(eval("Screen.getCurrentResolution()"), "800,600");
    // Each call breaks one argument rule: the flag is missing, '600x' does not convert to a number
    // as '600' would in Lua, and 1 is not a boolean.
    for (const char* call : {"Screen.SetResolutions(800, 600)", "Screen.SetResolutions(800, '600x', false)",
                             "Screen.SetResolutions(800, 600, 1)"})
        EXPECT_EQ(run(call), "ferror in function 'Screen_USER_SetResolutions'.") << call;
    // Still 1: the rejected calls raised before making a request.
    EXPECT_EQ(rt::GetScreenManager().GetRequestCount(), 1);
}

}  // namespace
