// The runtime's virtual clock: steps scaled by the time scale, the smoothed step, and the
// fixed steps that a frame's fixed-timestep loop runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/player/TimeManager.h"

namespace {

int fixedSteps(rt::TimeManager& time) {
    int n = 0;
    while (time.NextFixedStep()) ++n;
    return n;
}

TEST(TimeManagerTest, StepsScaleAndSmooth) {
    rt::TimeManager time;
    time.Step(0.1f);
    EXPECT_FLOAT_EQ(time.GetDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(time.GetSmoothDeltaTime(), 0.1f);  // starts at the first step
    time.SetTimeScale(0.5f);
    time.Step(0.1f);
    EXPECT_FLOAT_EQ(time.GetDeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(time.GetSmoothDeltaTime(), 0.1f + 0.2f * (0.05f - 0.1f));
    EXPECT_NEAR(time.GetCurTime(), 0.15, 1e-6);
    EXPECT_EQ(time.GetFrameCount(), 2);

    for (float bad : {-1.0f, 100.5f, std::numeric_limits<float>::quiet_NaN()}) time.SetTimeScale(bad);
    EXPECT_FLOAT_EQ(time.GetTimeScale(), 0.5f);
    time.SetTimeScale(0.0f);  // a paused game still counts its frames
    time.Step(0.1f);
    EXPECT_FLOAT_EQ(time.GetDeltaTime(), 0.0f);
    EXPECT_EQ(time.GetFrameCount(), 3);
    time.Step(std::numeric_limits<float>::infinity());
    EXPECT_NEAR(time.GetCurTime(), 0.15, 1e-6);
}

TEST(TimeManagerTest, AFrameRunsTheFixedStepsItPassed) {
    rt::TimeManager time;
    EXPECT_FLOAT_EQ(time.GetFixedDeltaTime(), 0.02f);
    time.Step(0.05f);
    EXPECT_EQ(fixedSteps(time), 2);
    EXPECT_NEAR(time.GetFixedTime(), 0.04, 1e-6);
    time.Step(0.01f);  // 0.06 reached
    EXPECT_EQ(fixedSteps(time), 1);
    time.Step(0.001f);
    EXPECT_EQ(fixedSteps(time), 0);
    EXPECT_NEAR(time.GetFixedTime(), 0.06, 1e-6);

    // A long frame catches up at most a third of a second.
    time.Step(10.0f);
    EXPECT_EQ(fixedSteps(time), 16);
    EXPECT_LE(time.GetCurTime() - time.GetFixedTime(), 0.02 + 1e-6);

    time.SetFixedDeltaTime(0.0f);  // refused
    time.SetFixedDeltaTime(-1.0f);
    EXPECT_FLOAT_EQ(time.GetFixedDeltaTime(), 0.02f);
}

}  // namespace
