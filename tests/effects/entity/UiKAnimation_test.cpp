// Keyframe clips and tracks: the keyframe-time list and its index maps, wrapping past the
// length, the keyframes around a time, transform interpolation and posing a bone with a weight,
// and numeric tracks in linear, spline and power mode.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/entity/animation/UiAnimableValue.h"
#include "effects/entity/animation/UiKAnimation.h"
#include "effects/entity/skeleton/UiBone.h"
#include "effects/entity/skeleton/UiSkeleton.h"
#include "effects/particle/UiSimpleSpline.h"

namespace {

UiTransformKeyFrame* keyAt(NodeAnimationTrack* t, float time, float x) {
    UiTransformKeyFrame* k = t->createNodeKeyFrame(time);
    k->mTranslate = e2d::Vec3(x, 0, 0);
    return k;
}

float translationAt(UiKAnimation& clip, NodeAnimationTrack* t, float time) {
    UiTransformKeyFrame out(0);
    t->getInterpolatedKeyFrame(clip._getTimeIndex(time), &out);
    return out.mTranslate.x;
}

TEST(UiKAnimation, TimesWrapPastTheLengthAndRunOnToTheFirstKey) {
    UiKAnimation clip("c", 2);
    NodeAnimationTrack* t = clip.createNodeTrack(0);
    keyAt(t, 0, 0);
    keyAt(t, 1, 10);
    struct Case {
        float time, x;
    };
    // 1.5 runs from the key at 1 towards the key at 0 placed at 2; a time equal to the length
    // is not wrapped (it is the first key's value); 2.5 wraps to 0.5; before the first key
    // gives the first key.
    const Case cases[] = {{0, 0}, {0.5f, 5}, {1, 10}, {1.5f, 5}, {2, 0}, {2.5f, 5}, {5.25f, 7.5f}, {-1, 0}};
    for (const Case& c : cases) EXPECT_NEAR(c.x, translationAt(clip, t, c.time), 1e-5f) << c.time;
    EXPECT_EQ(2.0f, clip._getTimeIndex(2).getTimePos());
    EXPECT_EQ(0.5f, clip._getTimeIndex(2.5f).getTimePos());
    EXPECT_EQ(-1.0f, clip._getTimeIndex(-1).getTimePos());

    // Without the clip's index the time is wrapped whatever its size, and the keys searched.
    UiKeyFrame* a = nullptr;
    UiKeyFrame* b = nullptr;
    uint16_t first = 9;
    EXPECT_FLOAT_EQ(0.5f, t->getKeyFramesAtTime(TimeIndex(3.5f), &a, &b, &first));
    EXPECT_EQ(1.0f, a->getTime());
    EXPECT_EQ(0.0f, b->getTime());
    EXPECT_EQ(1, first);
    EXPECT_EQ(0.0f, t->getKeyFramesAtTime(TimeIndex(1.0f), &a, &b, &first));
    EXPECT_EQ(a, b);
    EXPECT_EQ(1, first);
}

TEST(UiKAnimation, AClipWithoutLengthNeverWraps) {
    for (float length : {0.0f, -1.0f}) {
        UiKAnimation clip("c", length);
        NodeAnimationTrack* t = clip.createNodeTrack(0);
        keyAt(t, 0, 4);
        keyAt(t, 1, 8);
        for (float time : {0.5f, 3.0f, INFINITY}) {
            const float x = translationAt(clip, t, time);
            EXPECT_FALSE(std::isnan(x)) << length << " " << time;
            EXPECT_EQ(4.0f, x) << length << " " << time;
        }
        UiKeyFrame* a = nullptr;
        UiKeyFrame* b = nullptr;
        EXPECT_FALSE(std::isnan(t->getKeyFramesAtTime(TimeIndex(0.5f), &a, &b)));
    }
}

TEST(UiKAnimation, KeysAreInsertedAfterEveryKeyOfNoLaterTime) {
    UiKAnimation clip("c", 3);
    NodeAnimationTrack* t = clip.createNodeTrack(0);
    UiTransformKeyFrame* k0 = keyAt(t, 0, 0);
    UiTransformKeyFrame* k1 = keyAt(t, 1, 1);
    UiTransformKeyFrame* k2 = keyAt(t, 2, 2);
    UiTransformKeyFrame* k1b = keyAt(t, 1, 5);
    ASSERT_EQ(4u, t->getNumKeyFrames());
    EXPECT_EQ(k0, t->getKeyFrame(0));
    EXPECT_EQ(k1, t->getKeyFrame(1));
    EXPECT_EQ(k1b, t->getKeyFrame(2));
    EXPECT_EQ(k2, t->getKeyFrame(3));
    EXPECT_EQ(nullptr, t->getKeyFrame(4));
    // On the repeated time the first of the two is the value; the later one leads on.
    EXPECT_NEAR(1.0f, translationAt(clip, t, 1), 1e-6f);
    EXPECT_NEAR(3.5f, translationAt(clip, t, 1.5f), 1e-6f);
    t->removeKeyFrame(2);
    EXPECT_NEAR(1.5f, translationAt(clip, t, 1.5f), 1e-6f);
    t->removeKeyFrame(7);  // nothing
    EXPECT_EQ(3u, t->getNumKeyFrames());
    t->removeAllKeyFrames();
    EXPECT_EQ(0u, t->getNumKeyFrames());
    clip._getTimeIndex(0);
    EXPECT_TRUE(clip.getKeyFrameTimes().empty());
}

TEST(UiKAnimation, TheTimeListJoinsEveryTracksTimes) {
    UiKAnimation clip("c", 2);
    NodeAnimationTrack* a = clip.createNodeTrack(0);
    NodeAnimationTrack* b = clip.createNodeTrack(3);
    keyAt(a, 0, 0);
    keyAt(a, 1, 1);
    keyAt(b, 0.5f, 0);
    keyAt(b, 1, 1);
    NumericAnimationTrack* n = clip.createNumericTrack(1);
    n->createNumericKeyFrame(1.75f);
    const TimeIndex i = clip._getTimeIndex(0.75f);
    EXPECT_EQ((std::vector<float>{0, 0.5f, 1, 1.75f}), clip.getKeyFrameTimes());
    EXPECT_EQ(2u, i.getKeyIndex());
    EXPECT_EQ(4u, clip._getTimeIndex(1.9f).getKeyIndex());
    // Both tracks find their keys through the index.
    EXPECT_NEAR(0.75f, translationAt(clip, a, 0.75f), 1e-6f);
    EXPECT_NEAR(0.5f, translationAt(clip, b, 0.75f), 1e-6f);
    // Destroying a track drops its times on the next use.
    clip.destroyNodeTrack(3);
    clip.destroyNodeTrack(3);
    clip._getTimeIndex(0);
    EXPECT_EQ((std::vector<float>{0, 1, 1.75f}), clip.getKeyFrameTimes());
    EXPECT_EQ(nullptr, clip.getNodeTrack(3));
    EXPECT_FALSE(clip.hasNodeTrack(3));
    EXPECT_EQ(nullptr, clip.getNumericTrack(9));
    clip.destroyAllNodeTracks();
    clip._getTimeIndex(0);
    EXPECT_EQ((std::vector<float>{1.75f}), clip.getKeyFrameTimes());
}

TEST(UiKAnimation, ABoneIsPosedFromTheRestTowardsItsKeysByTheWeight) {
    UiKAnimation clip("c", 1);
    NodeAnimationTrack* t = clip.createNodeTrack(0);
    UiTransformKeyFrame* k = t->createNodeKeyFrame(0);
    k->mTranslate = e2d::Vec3(2, 0, 0);
    k->mScale = e2d::Vec3(2, 2, 2);
    k->mRotate = e2d::Quaternion(0, 0, 1, 0);
    UiBone bone(0);
    t->applyToNode(&bone, clip._getTimeIndex(0), 0.5f);
    EXPECT_EQ(e2d::Vec3(1, 0, 0), bone.mPosition);
    EXPECT_EQ(e2d::Vec3(1.5f, 1.5f, 1.5f), bone.mScale);
    // The rotation is the plain lerp from the identity: (0, 0, 0.5, 0.5), not renormalised.
    EXPECT_EQ(0.5f, bone.mOrientation.z);
    EXPECT_EQ(0.5f, bone.mOrientation.w);
    k->mScale = e2d::Vec3(1, 1, 1);
    t->applyToNode(&bone, clip._getTimeIndex(0), 0.5f);
    EXPECT_EQ(e2d::Vec3(1, 1, 1), bone.mScale);
    k->mScale = e2d::Vec3(3, 1, 1);
    t->applyToNode(&bone, clip._getTimeIndex(0), 1.0f);
    EXPECT_EQ(e2d::Vec3(3, 1, 1), bone.mScale);
    // Weight 0, no bone, or no keys: nothing.
    bone.mPosition = e2d::Vec3(7, 7, 7);
    t->applyToNode(&bone, clip._getTimeIndex(0), 0.0f);
    t->applyToNode(nullptr, clip._getTimeIndex(0), 1.0f);
    clip.createNodeTrack(1)->applyToNode(&bone, clip._getTimeIndex(0), 1.0f);
    EXPECT_EQ(e2d::Vec3(7, 7, 7), bone.mPosition);
}

TEST(UiKAnimation, ApplyPosesTheSkeletonsBonesByHandleWithAMask) {
    UiSkeleton skeleton("s", nullptr);
    skeleton.createBone();
    skeleton.createBone();
    UiKAnimation clip("c", 1);
    for (uint16_t h : {0, 1, 5}) {
        UiTransformKeyFrame* k = clip.createNodeTrack(h)->createNodeKeyFrame(0);
        k->mTranslate = e2d::Vec3(4, 0, 0);
    }
    const std::vector<float> mask = {0.5f};
    clip.apply(&skeleton, 0, 1.0f, &mask);  // handle 1 is past the mask: not scaled; 5 has no bone
    EXPECT_EQ(2.0f, skeleton.getBone(0)->mPosition.x);
    EXPECT_EQ(4.0f, skeleton.getBone(1)->mPosition.x);
    clip.apply(&skeleton, 0, 0.25f);
    EXPECT_EQ(1.0f, skeleton.getBone(0)->mPosition.x);
    clip.apply(nullptr, 0, 1.0f);
}

class Recorder : public UiAnimableValue {
public:
    void applyDeltaValue(const UiAnyValue& value) override {
        UiAnimableValue::applyDeltaValue(value);
        ++calls;
    }
    int calls = 0;
};

UiNumericKeyFrame* numericKey(NumericAnimationTrack* t, float time, uint32_t kind, std::vector<float> v) {
    UiNumericKeyFrame* k = t->createNumericKeyFrame(time);
    k->mValue.kind = kind;
    for (std::size_t i = 0; i < v.size(); ++i) k->mValue.v[i] = v[i];
    return k;
}

UiAnyValue valueAt(UiKAnimation& clip, NumericAnimationTrack* t, float time) {
    UiNumericKeyFrame out(0);
    t->getInterpolatedKeyFrame(clip._getTimeIndex(time), &out);
    return out.mValue;
}

TEST(UiKAnimation, NumericTracksLinearAndPower) {
    UiKAnimation clip("c", 2);
    NumericAnimationTrack* t = clip.createNumericTrack(1);
    numericKey(t, 0, 2, {0, 10, 99});
    numericKey(t, 1, 2, {10, 20, 77});
    UiAnyValue v = valueAt(clip, t, 0.25f);
    EXPECT_EQ(2u, v.kind);
    EXPECT_FLOAT_EQ(2.5f, v.v[0]);
    EXPECT_FLOAT_EQ(12.5f, v.v[1]);
    EXPECT_EQ(0.0f, v.v[2]);  // a kind-2 value has two components
    clip.setInterpolationMode(UiKAnimation::IM_POWER);
    t->setPower(2);
    v = valueAt(clip, t, 0.25f);
    EXPECT_FLOAT_EQ(0.625f, v.v[0]);
    EXPECT_FLOAT_EQ(10.625f, v.v[1]);
    // On a key, the key's value whole.
    v = valueAt(clip, t, 1);
    EXPECT_EQ(77.0f, v.v[2]);

    // A rotation lerps component-wise in linear mode.
    clip.setInterpolationMode(UiKAnimation::IM_LINEAR);
    NumericAnimationTrack* r = clip.createNumericTrack(2);
    numericKey(r, 0, 5, {0, 0, 0, 1});
    numericKey(r, 1, 5, {0, 0, 1, 0});
    v = valueAt(clip, r, 0.5f);
    EXPECT_EQ(5u, v.kind);
    EXPECT_FLOAT_EQ(0.5f, v.v[2]);
    EXPECT_FLOAT_EQ(0.5f, v.v[3]);
}

TEST(UiKAnimation, NumericTracksThroughASpline) {
    UiKAnimation clip("c", 3);
    clip.setInterpolationMode(UiKAnimation::IM_SPLINE);
    NumericAnimationTrack* t = clip.createNumericTrack(0);
    numericKey(t, 0, 4, {0, 0, 0, 0});
    numericKey(t, 1, 4, {1, 1, 0, 8});
    UiNumericKeyFrame* last = numericKey(t, 2, 4, {2, 0, 0, 4});
    // Tangents 0.5 (p1 - p0) and 0.5 (p2 - p0); at the middle of the first segment the Hermite
    // weights are 1/2, 1/2, 1/8, -1/8.
    UiAnyValue v = valueAt(clip, t, 0.5f);
    EXPECT_NEAR(0.4375f, v.v[0], 1e-6f);
    EXPECT_NEAR(0.5625f, v.v[1], 1e-6f);
    EXPECT_NEAR(0.0f, v.v[2], 1e-6f);
    EXPECT_NEAR(4.0f, v.v[3], 1e-6f);  // the fourth component is linear
    ASSERT_NE(nullptr, t->getSpline());
    EXPECT_EQ(3, t->getSpline()->GetNumPoints());
    // A key's value changed after the spline was made: the spline follows.
    last->mValue.v[1] = 2;
    v = valueAt(clip, t, 1.5f);
    // Segment 1 at 1/2: 0.5 p1 + 0.5 p2 + 1/8 (0.5 (p2 - p0)) - 1/8 (0.5 (p2 - p1)).
    EXPECT_NEAR(1.5f + 0.125f - 0.0625f, v.v[0], 1e-6f);
    EXPECT_NEAR(1.5f + 0.125f - 0.0625f, v.v[1], 1e-6f);
    // A rotation has no spline: what the result held stays.
    NumericAnimationTrack* r = clip.createNumericTrack(1);
    numericKey(r, 0, 5, {0, 0, 0, 1});
    numericKey(r, 1, 5, {0, 0, 1, 0});
    UiNumericKeyFrame out(0);
    out.mValue.v[0] = 42;
    r->getInterpolatedKeyFrame(clip._getTimeIndex(0.5f), &out);
    EXPECT_EQ(5u, out.mValue.kind);
    EXPECT_EQ(42.0f, out.mValue.v[0]);
    EXPECT_EQ(0.0f, out.mValue.v[3]);
}

TEST(UiKAnimation, NumericTracksDriveAnimables) {
    UiKAnimation clip("c", 2);
    NumericAnimationTrack* t = clip.createNumericTrack(0);
    numericKey(t, 0, 0, {1});
    numericKey(t, 1, 0, {3});
    Recorder value;
    clip.applyToAnimable(&value, 0.5f);
    EXPECT_EQ(1, value.calls);
    EXPECT_FLOAT_EQ(2.0f, value.getValue().v[0]);
    clip.applyToAnimable(&value, 0.5f, 0.0f);
    clip.applyToAnimable(&value, 0.5f, 1.0f, 0.0f);
    clip.createNumericTrack(4)->applyToAnimable(&value, clip._getTimeIndex(0));  // no keys
    EXPECT_EQ(1, value.calls);
    t->setAssociatedAnimable(&value);
    EXPECT_EQ(&value, t->getAssociatedAnimable());
    t->apply(clip._getTimeIndex(1.5f));
    EXPECT_EQ(2, value.calls);
    EXPECT_FLOAT_EQ(2.0f, value.getValue().v[0]);
    UiAnimableValue plain;
    plain.applyDeltaValue(value.getValue());
    EXPECT_FLOAT_EQ(2.0f, plain.getValue().v[0]);
}

TEST(UiKAnimation, ComponentCounts) {
    const unsigned want[7] = {1, 1, 2, 3, 4, 4, 0};
    for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(want[k], UiAnyValue::componentCount(k)) << k;
}

}  // namespace
