// Clips: attribute bindings, the range, quaternion continuity, frame ranges as clips of
// their own, and events in time order.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/animation/AnimationClip.h"
#include "platform/runtime/math/Quaternionf.h"

using namespace rt;

// Each test builds its own clip from linear or hand-keyed curves, so no state passes between them.
// Curves go in through SetCurve under a path and an attribute name, and the results are read back
// through GetCurves, the time range and the events. Where an operation may add or move keys, the
// tests evaluate curves at chosen times and compare within a small tolerance. Operations that
// rewrite a clip in place are compared with a copy taken beforehand, while CopyFrames and Clone
// are judged by the clip they return.
TEST(AnimationClip, AttributesNameTheirChannels) {
    struct Case {
        const char* attribute;
        bool ok;
        AnimationChannel channel;
        int component;
    } cases[] = {
        {"m_LocalPosition.x", true, AnimationChannel::Position, 0},
        {"localPosition.z", true, AnimationChannel::Position, 2},
        {"m_LocalRotation.w", true, AnimationChannel::Rotation, 3},
        {"LocalScale.y", true, AnimationChannel::Scale, 1},
        {"m_LocalScale.w", false, AnimationChannel::Float, 0},
        {"m_LocalPosition", false, AnimationChannel::Float, 0},
        {"m_LocalPosition.xy", false, AnimationChannel::Float, 0},
        {"material._Color.r", true, AnimationChannel::Float, 0},
        {"m_Enabled", true, AnimationChannel::Float, 0},
    };
    for (const Case& c : cases) {
        AnimationChannel channel = AnimationChannel::Float;
        int component = -1;
        // The component starts at -1, which no row expects, so a successful parse that leaves it
        // unset fails the check below. After a refused parse the outputs are not compared.
        ASSERT_EQ(ParseAnimationAttribute(c.attribute, &channel, &component), c.ok) << c.attribute;
        if (!c.ok) continue;
        EXPECT_EQ(channel, c.channel) << c.attribute;
        EXPECT_EQ(component, c.component) << c.attribute;
    }
    AnimationClip clip("walk");
    EXPECT_FALSE(clip.SetCurve("", "m_LocalScale.w", AnimationCurve::Linear(0, 0, 1, 1)));
    EXPECT_TRUE(clip.SetCurve("a/b", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 1)));
    // The same binding in its other spelling replaces it; an empty curve removes it.
    EXPECT_TRUE(clip.SetCurve("a/b", "m_LocalPosition.x", AnimationCurve::Linear(0, 0, 2, 1)));
    // One curve also proves that the refused scale w left no binding behind.
    ASSERT_EQ(clip.GetCurves().size(), 1u);
    EXPECT_EQ(clip.GetCurves()[0].attribute, "m_LocalPosition.x");
    // Length 2 comes from the second curve's last key; the first one ended at 1.
    EXPECT_EQ(clip.GetLength(), 2.0f);
    clip.SetCurve("a/b", "m_LocalPosition.x", AnimationCurve());
    EXPECT_TRUE(clip.GetCurves().empty());
}

TEST(AnimationClip, RangeRunsFromTheFirstToTheLastKey) {
    AnimationClip clip("c");
    EXPECT_EQ(clip.GetLength(), 0.0f);
    clip.SetCurve("", "m_LocalPosition.x", AnimationCurve::Linear(0.5f, 0, 1.5f, 1));
    clip.SetCurve("x", "m_LocalScale.y", AnimationCurve::Linear(1.0f, 0, 2.0f, 1));
    // The range spans both curves: the earliest start is 0.5, the latest stop is 2.0, and the
    // length is their difference, 1.5, not the stop time.
    EXPECT_EQ(clip.GetStartTime(), 0.5f);
    EXPECT_EQ(clip.GetStopTime(), 2.0f);
    EXPECT_EQ(clip.GetLength(), 1.5f);
    const unsigned v = clip.GetCurveVersion();
    clip.ClearCurves();
    EXPECT_NE(clip.GetCurveVersion(), v);
    EXPECT_EQ(clip.GetLength(), 0.0f);
}

TEST(AnimationClip, QuaternionKeysEndUpInOneHemisphere) {
    // Rotations about y by 0, 170 and 340 degrees, the last written as its negative, and the
    // w curve keyed at a time of its own.
    auto q = [](float deg) { return Quaternionf::AxisAngle({0, 1, 0}, deg * 3.14159265f / 180); };
    // As (y, w) these are about (0, 1), (0.996, 0.087) and (0.174, -0.985). The dot of k1 and k2
    // is about 0.087, so with k2 negated it is -0.087 and the last key has to be flipped back.
    const Quaternionf k0 = q(0), k1 = q(170), k2 = q(340);
    AnimationClip clip("turn");
    auto three = [](float a, float b, float c) {
        return AnimationCurve({Keyframe(0, a), Keyframe(1, b), Keyframe(2, c)});
    };
    clip.SetCurve("", "m_LocalRotation.x", three(k0.x, k1.x, -k2.x));
    clip.SetCurve("", "m_LocalRotation.y", three(k0.y, k1.y, -k2.y));
    clip.SetCurve("", "m_LocalRotation.z", three(k0.z, k1.z, -k2.z));
    clip.SetCurve("", "m_LocalRotation.w", AnimationCurve({Keyframe(0, k0.w), Keyframe(0.5f, 0.6f), Keyframe(1, k1.w),
                                                           Keyframe(2, -k2.w)}));
    AnimationClip before("copy");
    // The continuity pass changes the clip in place, so the originals are saved first. They are
    // added in the order x, y, z, w, which lets the checks below index them by component.
    for (const AnimationClipCurve& c : clip.GetCurves()) before.SetCurve(c.path, c.attribute, c.curve);
    clip.EnsureQuaternionContinuity();

    const AnimationClipCurve* comp[4] = {};
    for (const AnimationClipCurve& c : clip.GetCurves()) comp[c.component] = &c;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(comp[i]->curve.GetKeyCount(), 4) << i;  // all keyed at 0, 0.5, 1, 2
    // A quaternion and its negative are the same rotation, but blending components between
    // opposite signs takes the long way round. A dot of at least zero between neighbours rules
    // that out.
    for (int k = 1; k < 4; ++k) {
        float dot = 0;
        for (int i = 0; i < 4; ++i) dot += comp[i]->curve.GetKeys()[k - 1].value * comp[i]->curve.GetKeys()[k].value;
        EXPECT_GE(dot, 0.0f) << k;
    }
    // Each key is the rotation it was (up to its sign), and the unflipped stretch keeps its shape.
    for (float t : {0.0f, 1.0f, 2.0f}) {
        float dot = 0;
        for (int i = 0; i < 4; ++i) dot += comp[i]->curve.Evaluate(t) * before.GetCurves()[i].curve.Evaluate(t);
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << t;
    }
    // The key at 1 borders the flipped one, so a disturbed tangent there would show up as a bend
    // in w before it.
    for (float t = 0; t <= 1.0f; t += 0.1f) EXPECT_NEAR(comp[3]->curve.Evaluate(t), before.GetCurves()[3].curve.Evaluate(t), 1e-5f);
}

TEST(AnimationClip, FramesBecomeAClipOfTheirOwn) {
    AnimationClip clip("long");
    clip.SetFrameRate(30);
    clip.SetCurve("", "m_LocalPosition.x", AnimationCurve::Linear(0, 0, 4, 40));  // x = 10 t
    AnimationEvent inside, outside;
    inside.time = 1.5f;
    inside.functionName = "Step";
    outside.time = 3.0f;
    clip.AddEvent(outside);
    clip.AddEvent(inside);

    auto part = clip.CopyFrames("part", 30, 60, false);  // 1 s to 2 s
    ASSERT_EQ(part->GetCurves().size(), 1u);
    EXPECT_EQ(part->GetName(), "part");
    EXPECT_EQ(part->GetFrameRate(), 30.0f);
    EXPECT_NEAR(part->GetLength(), 1.0f, 1e-6f);
    const AnimationCurve& x = part->GetCurves()[0].curve;
    // Times are shifted to start at zero but values are kept: 1 s, 1.5 s and 2 s of the source
    // give 10, 15 and 20.
    EXPECT_NEAR(x.Evaluate(0), 10, 1e-4f);
    EXPECT_NEAR(x.Evaluate(0.5f), 15, 1e-4f);
    EXPECT_NEAR(x.Evaluate(1), 20, 1e-4f);
    // The event at 1.5 s moves to 1.5 - 1 = 0.5; the one at 3 s lies outside the frames and is
    // dropped.
    ASSERT_EQ(part->GetEvents().size(), 1u);
    EXPECT_NEAR(part->GetEvents()[0].time, 0.5f, 1e-6f);
    EXPECT_EQ(part->GetEvents()[0].functionName, "Step");

    auto looped = clip.CopyFrames("loop", 30, 60, true);
    // Looping adds one frame, (30 + 1) / 30 s, whose value is the first one again, 10, so the
    // curve returns from 20 to its start within that frame.
    EXPECT_NEAR(looped->GetLength(), 31.0f / 30, 1e-5f);
    EXPECT_NEAR(looped->GetCurves()[0].curve.Evaluate(31.0f / 30), 10, 1e-4f);
}

TEST(AnimationClip, EventsAreCopiesInTimeOrder) {
    AnimationClip clip("c");
    int marker = 0;
    for (float t : {0.5f, 0.1f, 0.5f, 0.3f}) {
        AnimationEvent e;
        e.time = t;
        e.intParameter = marker++;
        // The address serves only as a non-null value, to show that the stored event has its state
        // cleared.
        e.animationState = reinterpret_cast<AnimationState*>(&marker);
        clip.AddEvent(e);
    }
    const auto& events = clip.GetEvents();
    ASSERT_EQ(events.size(), 4u);
    // Markers 0 to 3 were given times 0.5, 0.1, 0.5 and 0.3, so sorting puts 1 and 3 first, then
    // the tied 0 and 2.
    const int order[] = {1, 3, 0, 2};  // equal times keep the order they were added in
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].intParameter, order[i]);
        EXPECT_EQ(events[i].animationState, nullptr);
    }
    auto copy = clip.Clone("other");
    EXPECT_EQ(copy->GetEvents().size(), 4u);
    EXPECT_EQ(copy->GetName(), "other");
    EXPECT_EQ(copy->GetClassID(), kClassAnimationClip);
}
