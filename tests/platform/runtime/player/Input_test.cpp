// The runtime's touches (at most 32 fingers, updated in place, aged between frames) and keys
// (held, pressed this frame, released this frame).
#include <gtest/gtest.h>

#include "platform/runtime/player/InputManager.h"

namespace {

TEST(InputTest, TouchesAreUpdatedInPlaceAndAgedBetweenFrames) {
    rt::InputManager input;
    ASSERT_TRUE(input.SetTouch(7, 10, 20, rt::kTouchBegan));
    ASSERT_TRUE(input.SetTouch(9, 1, 1, rt::kTouchBegan));
    input.NextFrame();
    rt::Touch t;
    ASSERT_TRUE(input.GetTouch(0, t));
    EXPECT_EQ(rt::kTouchStationary, t.phase);

    input.SetTouch(7, 15, 25, rt::kTouchMoved);
    input.SetTouch(9, 1, 1, rt::kTouchEnded);
    ASSERT_EQ(2, input.GetTouchCount());
    ASSERT_TRUE(input.GetTouch(0, t));
    EXPECT_EQ(7, t.fingerId);
    EXPECT_EQ(rt::Vector2f(5, 5), t.deltaPosition);
    input.NextFrame();  // the ended finger goes
    ASSERT_EQ(1, input.GetTouchCount());
    EXPECT_FALSE(input.GetTouch(1, t));
    EXPECT_FALSE(input.GetTouch(-1, t));
}

TEST(InputTest, AThirtyThirdFingerIsRefused) {
    rt::InputManager input;
    for (int i = 0; i < rt::InputManager::kMaxTouches; ++i) ASSERT_TRUE(input.SetTouch(i, 0, 0, rt::kTouchBegan));
    EXPECT_FALSE(input.SetTouch(99, 0, 0, rt::kTouchBegan));
    EXPECT_TRUE(input.SetTouch(5, 3, 3, rt::kTouchMoved));  // a finger already down still moves
    EXPECT_EQ(rt::InputManager::kMaxTouches, input.GetTouchCount());
}

TEST(InputTest, KeysArePressedHeldAndReleased) {
    rt::InputManager input;
    input.SetKeyState(97, true);
    EXPECT_TRUE(input.GetKey(97));
    EXPECT_TRUE(input.GetKeyDown(97));
    input.SetKeyState(97, true);  // a repeat is no new press
    input.NextFrame();
    EXPECT_TRUE(input.GetKey(97));
    EXPECT_FALSE(input.GetKeyDown(97));
    input.SetKeyState(97, true);
    EXPECT_FALSE(input.GetKeyDown(97));
    input.SetKeyState(97, false);
    EXPECT_FALSE(input.GetKey(97));
    EXPECT_TRUE(input.GetKeyUp(97));
    input.NextFrame();
    EXPECT_FALSE(input.GetKeyUp(97));

    // Pressed and released within one frame: both marks stay for that frame.
    input.SetKeyState(rt::kMouseButton0, true);
    input.SetKeyState(rt::kMouseButton0, false);
    EXPECT_TRUE(input.GetKeyDown(rt::kMouseButton0));
    EXPECT_TRUE(input.GetKeyUp(rt::kMouseButton0));
    EXPECT_FALSE(input.GetKey(rt::kMouseButton0));

    for (int code : {0, -1, 570, 100000}) {
        input.SetKeyState(code, true);  // ignored
        EXPECT_FALSE(input.GetKey(code)) << code;
        EXPECT_FALSE(input.GetKeyDown(code)) << code;
    }
    input.SetKeyState(569, true);
    EXPECT_TRUE(input.GetKey(569));
    input.ResetKeysAndAxes();
    EXPECT_FALSE(input.GetKey(569));
}

}  // namespace
