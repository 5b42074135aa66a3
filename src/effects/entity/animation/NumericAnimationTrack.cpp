/*
 * Computes a value between two numeric keyframes and hands it to an animable value. apply goes
 * through applyToAnimable to getInterpolatedKeyFrame, which picks the interpolation from the
 * parent clip's mode on each call. The spline is a cache built on first need in spline mode and
 * checked against the keyframes before each use, so code that edits a keyframe's value need not
 * report it.
 */
#include "effects/entity/animation/NumericAnimationTrack.h"

#include <cmath>

#include "effects/entity/EntityMath.h"
#include "effects/entity/animation/UiAnimableValue.h"
#include "effects/entity/animation/UiKAnimation.h"
#include "effects/particle/UiSimpleSpline.h"

NumericAnimationTrack::NumericAnimationTrack(UiKAnimation* parent, uint16_t handle)
    : AnimationTrack(parent, handle) {}

NumericAnimationTrack::NumericAnimationTrack(UiKAnimation* parent, uint16_t handle, UiAnimableValue* target)
    : AnimationTrack(parent, handle), mTargetAnim(target) {}

// The track owns its spline but not the target value, which must be released elsewhere.
NumericAnimationTrack::~NumericAnimationTrack() { delete mSplines; }

UiKeyFrame* NumericAnimationTrack::createKeyFrameImpl(float time) { return new UiNumericKeyFrame(time); }

UiNumericKeyFrame* NumericAnimationTrack::createNumericKeyFrame(float time) {
    return static_cast<UiNumericKeyFrame*>(createKeyFrame(time));
}

UiNumericKeyFrame* NumericAnimationTrack::getNumericKeyFrame(std::size_t index) const {
    return static_cast<UiNumericKeyFrame*>(getKeyFrame(index));
}

void NumericAnimationTrack::buildInterpolationSplines() {
    if (!mSplines) mSplines = new UiSimpleSpline();
    // Tangents depend on neighbouring points, so they are left until all points are in and then
    // computed once by RecalcTangents.
    mSplines->SetAutoCalculate(false);
    mSplines->Clear();
    for (const UiKeyFrame* k : mKeyFrames) {
        const float* v = static_cast<const UiNumericKeyFrame*>(k)->mValue.v;
        mSplines->AddPoint(e2d::Vec3(v[0], v[1], v[2]));
    }
    mSplines->RecalcTangents();
}

// Compares each point exactly, not just the count, because an edited keyframe leaves the count
// unchanged. The price is a pass over all keyframes for each spline interpolation.
bool NumericAnimationTrack::splineMatchesKeyFrames() const {
    if (!mSplines || mSplines->GetNumPoints() != mKeyFrames.size()) return false;
    for (std::size_t i = 0; i < mKeyFrames.size(); ++i) {
        const float* v = static_cast<const UiNumericKeyFrame*>(mKeyFrames[i])->mValue.v;
        if (mSplines->GetPoint(static_cast<uint16_t>(i)) != e2d::Vec3(v[0], v[1], v[2])) return false;
    }
    return true;
}

void NumericAnimationTrack::getInterpolatedKeyFrame(const TimeIndex& timeIndex, UiKeyFrame* kf) {
    if (mKeyFrames.empty() || !kf) return;
    UiNumericKeyFrame* out = static_cast<UiNumericKeyFrame*>(kf);
    UiKeyFrame* a = nullptr;
    UiKeyFrame* b = nullptr;
    uint16_t firstIndex = 0;
    const float t = getKeyFramesAtTime(timeIndex, &a, &b, &firstIndex);
    const UiAnyValue& v1 = static_cast<const UiNumericKeyFrame*>(a)->mValue;
    const UiAnyValue& v2 = static_cast<const UiNumericKeyFrame*>(b)->mValue;
    // Exactly on the first keyframe the whole value is copied, kind included, and no mode is
    // consulted.
    if (t == 0.0f) {
        out->mValue = v1;
        return;
    }
    // The first keyframe's kind decides how many components are read from both, so neighbouring
    // keyframes need to be of the same kind.
    const unsigned n = UiAnyValue::componentCount(v1.kind);
    UiAnyValue& r = out->mValue;
    // A track without a parent clip interpolates linearly.
    const int mode = mParent ? mParent->getInterpolationMode() : 0;
    if (mode == UiKAnimation::IM_SPLINE) {
        if (v1.kind != UiAnyValue::kRotation) {
            if (!splineMatchesKeyFrames()) buildInterpolationSplines();
            if (firstIndex < mSplines->GetNumPoints()) {
                const e2d::Vec3 p = mSplines->Interpolate(firstIndex, t);
                r.v[0] = p.x;
                r.v[1] = p.y;
                r.v[2] = p.z;
            }
            // The spline carries three components only, so the fourth is interpolated linearly
            // beside it.
            if (v1.kind == 4) r.v[3] = v1.v[3] + t * (v2.v[3] - v1.v[3]);
        }
    } else if (mode == UiKAnimation::IM_POWER) {
        // The power bends the fraction, not the values: with t 0.5 and power 2, f is 0.25, so
        // going from 0 to 8 gives 2. Power 1 equals the linear mode. Rotations take this path
        // component by component too.
        const float f = std::pow(t, mPower);
        for (unsigned i = 0; i < n; ++i) r.v[i] = v1.v[i] + f * (v2.v[i] - v1.v[i]);
    } else if (v1.kind == UiAnyValue::kRotation) {
        const e2d::Quaternion q = entitymath::lerp(e2d::Quaternion(v1.v[0], v1.v[1], v1.v[2], v1.v[3]),
                                                   e2d::Quaternion(v2.v[0], v2.v[1], v2.v[2], v2.v[3]), t);
        r.v[0] = q.x;
        r.v[1] = q.y;
        r.v[2] = q.z;
        r.v[3] = q.w;
    } else {
        for (unsigned i = 0; i < n; ++i) r.v[i] = v1.v[i] + t * (v2.v[i] - v1.v[i]);
    }
    r.kind = v1.kind;
}

void NumericAnimationTrack::applyToAnimable(UiAnimableValue* anim, const TimeIndex& timeIndex, float weight,
                                            float scale) {
    if (mKeyFrames.empty() || !anim || weight == 0.0f || scale == 0.0f) return;
    UiNumericKeyFrame k(timeIndex.getTimePos());
    getInterpolatedKeyFrame(timeIndex, &k);
    anim->applyDeltaValue(k.mValue);
}

void NumericAnimationTrack::apply(const TimeIndex& timeIndex, float weight, float scale) {
    applyToAnimable(mTargetAnim, timeIndex, weight, scale);
}
