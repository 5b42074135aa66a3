#pragma once
// A track that drives an animable value from numeric keyframes, interpolated as its clip's
// mode says: linear (0), through a spline of the keyframes' first three components (1), or
// linear over the fraction raised to the track's power (2).
#include "effects/entity/animation/AnimationTrack.h"

class UiAnimableValue;
class UiSimpleSpline;

class NumericAnimationTrack : public AnimationTrack {
public:
    NumericAnimationTrack(UiKAnimation* parent, uint16_t handle);
    NumericAnimationTrack(UiKAnimation* parent, uint16_t handle, UiAnimableValue* target);
    ~NumericAnimationTrack() override;

    // The result has the first keyframe's kind. A rotation in spline mode has no defined
    // interpolation: the components `kf` held stay.
    void getInterpolatedKeyFrame(const TimeIndex& timeIndex, UiKeyFrame* kf) override;

    virtual UiNumericKeyFrame* createNumericKeyFrame(float time);
    UiNumericKeyFrame* getNumericKeyFrame(std::size_t index) const;
    // The interpolated value goes to the value's applyDeltaValue; nothing without keyframes,
    // a value, or at weight or scale 0.
    void applyToAnimable(UiAnimableValue* anim, const TimeIndex& timeIndex, float weight = 1.0f, float scale = 1.0f);
    virtual void apply(const TimeIndex& timeIndex, float weight = 1.0f, float scale = 1.0f);
    virtual UiAnimableValue* getAssociatedAnimable() const { return mTargetAnim; }
    virtual void setAssociatedAnimable(UiAnimableValue* anim) { mTargetAnim = anim; }
    // The spline through the keyframes' first three components, in keyframe order.
    virtual void buildInterpolationSplines();

    float getPower() const { return mPower; }
    void setPower(float power) { mPower = power; }
    const UiSimpleSpline* getSpline() const { return mSplines; }

protected:
    UiKeyFrame* createKeyFrameImpl(float time) override;
    // Whether the spline holds exactly the keyframes' points (a keyframe's value may change
    // after it was made).
    bool splineMatchesKeyFrames() const;

    UiAnimableValue* mTargetAnim = nullptr;
    UiSimpleSpline* mSplines = nullptr;
    float mPower = 1.0f;
};
