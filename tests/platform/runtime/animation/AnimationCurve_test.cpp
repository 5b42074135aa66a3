// Keyframed curves: Hermite pieces checked against the same cubic written in Bezier form,
// steps, wrap modes, and keys sampled into a curve without changing its shape.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/runtime/animation/AnimationCurve.h"

using namespace rt;

namespace {

// The piece from a to b as a cubic Bezier: control points a + m0 dt / 3 and b - m1 dt / 3.
double Bezier(const Keyframe& a, const Keyframe& b, double t) {
    // Slopes are per unit of time, so they are scaled by dt to match s, which runs from 0 at a to
    // 1 at b. The keys must differ in time, or s divides by zero.
    const double dt = b.time - a.time, s = (t - a.time) / dt, r = 1 - s;
    const double p0 = a.value, p1 = a.value + a.outSlope * dt / 3, p2 = b.value - b.inSlope * dt / 3, p3 = b.value;
    return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
}

}  // namespace

TEST(AnimationCurve, PiecesAreTheCubicsTheirKeysDescribe) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f), gap(0.1f, 1.5f);
    for (int round = 0; round < 20; ++round) {
        std::vector<Keyframe> keys;
        float t = u(rng);
        // Gaps of at least 0.1 keep the key times strictly rising. The three draws may happen in
        // any order, which does no harm because the checks read the stored keys.
        for (int i = 0; i < 5; ++i, t += gap(rng)) keys.push_back(Keyframe(t, u(rng), u(rng), u(rng)));
        const AnimationCurve curve(keys);
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            EXPECT_FLOAT_EQ(curve.Evaluate(keys[i].time), keys[i].value);
            // Ten points from 0.05 to 0.95 stay inside the piece; its start is checked above
            // against the key itself.
            for (double s = 0.05; s < 1.0; s += 0.1) {
                const double at = keys[i].time + s * (keys[i + 1].time - keys[i].time);
                EXPECT_NEAR(curve.Evaluate(static_cast<float>(at)), Bezier(keys[i], keys[i + 1], at), 1e-4);
            }
        }
        // The last key starts no piece, so the loop above never reaches it.
        EXPECT_FLOAT_EQ(curve.Evaluate(keys.back().time), keys.back().value);
    }
}

TEST(AnimationCurve, FactoriesStepsAndKeys) {
    const AnimationCurve line = AnimationCurve::Linear(1, 2, 3, 6);
    // The slope is (6 - 2) / (3 - 1) = 2, so the value at 2 is 2 + 1 * 2 = 4.
    EXPECT_FLOAT_EQ(line.Evaluate(2), 4);
    EXPECT_FLOAT_EQ(line.Evaluate(2.5f), 5);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);  // slow at the start
    EXPECT_FLOAT_EQ(AnimationCurve::Constant(0, 2, 7).Evaluate(1.3f), 7);
    EXPECT_EQ(AnimationCurve().Evaluate(1), 0.0f);
    EXPECT_EQ(AnimationCurve({Keyframe(1, 9)}).Evaluate(-5), 9.0f);

    // An infinite out slope holds the value up to the next key.
    AnimationCurve step({Keyframe(0, 1, 0, INFINITY), Keyframe(1, 5)});
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);

    AnimationCurve c({Keyframe(0, 0), Keyframe(2, 2)});
    // AddKey returns the index where the key lands, here between the keys at 0 and 2.
    EXPECT_EQ(c.AddKey(Keyframe(1, 5)), 1);
    // A time already taken is refused with -1 and the old key stays, so the value at 1 is still 5
    // below.
    EXPECT_EQ(c.AddKey(Keyframe(1, 6)), -1);
    EXPECT_EQ(c.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 5);
    c.RemoveKey(1);
    // An index past the end is ignored.
    c.RemoveKey(7);
    EXPECT_EQ(c.GetKeyCount(), 2);
}

TEST(AnimationCurve, WrapModesOutsideTheKeys) {
    AnimationCurve c = AnimationCurve::Linear(1, 0, 3, 2);  // value = t - 1 on [1, 3]
    struct Case {
        WrapMode pre, post;
        float t, want;
    } cases[] = {
        {kWrapClamp, kWrapClamp, 0.0f, 0.0f},      {kWrapClamp, kWrapClamp, 5.0f, 2.0f},
        {kWrapLoop, kWrapLoop, 3.5f, 0.5f},        {kWrapLoop, kWrapLoop, 0.5f, 1.5f},
        {kWrapLoop, kWrapLoop, 8.25f, 1.25f},      {kWrapPingPong, kWrapPingPong, 3.5f, 1.5f},
        {kWrapPingPong, kWrapPingPong, 5.5f, 0.5f}, {kWrapPingPong, kWrapPingPong, 0.5f, 0.5f},
        {kWrapClampForever, kWrapLoop, -4.0f, 0.0f}, {kWrapLoop, kWrapClampForever, 9.0f, 2.0f},
    };
    // Times fold relative to the first key, over a span of 2. Loop at 8.25: 7.25 past the start
    // leaves 1.25 after three spans. Ping-pong at 3.5: 2.5 past the start is 0.5 into the way
    // back, so 2 - 0.5 = 1.5.
    for (const Case& k : cases) {
        c.SetPreWrapMode(k.pre);
        c.SetPostWrapMode(k.post);
        EXPECT_NEAR(c.Evaluate(k.t), k.want, 1e-5f) << k.t;
    }
}

TEST(AnimationCurve, ASampledKeyLeavesTheShapeAsItIs) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    for (int round = 0; round < 20; ++round) {
        const AnimationCurve curve({Keyframe(0, u(rng), u(rng), u(rng)), Keyframe(1, u(rng), u(rng), u(rng)),
                                    Keyframe(2.5f, u(rng), u(rng), u(rng))});
        AnimationCurve split = curve;
        // The key at 2.2 cuts a piece already cut at 1.7, yet both are sampled from the untouched
        // curve.
        for (float t : {0.3f, 1.7f, 2.2f}) ASSERT_GE(split.AddKey(curve.SampleKey(t)), 0);
        // The range runs 0.5 past both end keys, so the values outside them are compared too.
        for (float t = -0.5f; t < 3.0f; t += 0.05f) EXPECT_NEAR(split.Evaluate(t), curve.Evaluate(t), 1e-4f) << t;
    }
    // A key sampled inside a step keeps the step.
    const AnimationCurve step({Keyframe(0, 1, 0, INFINITY), Keyframe(1, 5)});
    AnimationCurve split = step;
    split.AddKey(step.SampleKey(0.5f));
    // A finite out slope on the new key would let the value drift towards 5 here.
    EXPECT_EQ(split.Evaluate(0.75f), 1.0f);
    EXPECT_EQ(split.Evaluate(1.0f), 5.0f);
}
