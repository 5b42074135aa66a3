#pragma once
// A track that poses one bone from transform keyframes.
#include "effects/entity/animation/AnimationTrack.h"

class UiBone;

class NodeAnimationTrack : public AnimationTrack {
public:
    NodeAnimationTrack(UiKAnimation* parent, uint16_t handle);
    NodeAnimationTrack(UiKAnimation* parent, uint16_t handle, UiBone* targetNode);

    // The two keyframes' translation, scale and rotation at the fraction between them (the
    // rotation lerped component-wise, not renormalised); the first keyframe's at fraction 0.
    void getInterpolatedKeyFrame(const TimeIndex& timeIndex, UiKeyFrame* kf) override;
    void getInterpolatedTransform(const TimeIndex& timeIndex, UiTransformKeyFrame* kf) const;

    virtual UiBone* getAssociatedNode() const { return mTargetNode; }
    virtual void setAssociatedNode(UiBone* node) { mTargetNode = node; }
    // Sets the bone's pose, weighted from the rest (identity, unit scale, origin) towards the
    // keyframes' pose: nothing without keyframes, at weight 0 or without a bone.
    virtual void applyToNode(UiBone* node, const TimeIndex& timeIndex, float weight = 1.0f);

    UiTransformKeyFrame* createNodeKeyFrame(float time);
    UiTransformKeyFrame* getNodeKeyFrame(std::size_t index) const;

protected:
    UiKeyFrame* createKeyFrameImpl(float time) override;

    UiBone* mTargetNode = nullptr;
};
