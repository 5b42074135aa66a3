// The runtime's touches: at most 32 fingers, updated in place, aged between frames.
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

}  // namespace
