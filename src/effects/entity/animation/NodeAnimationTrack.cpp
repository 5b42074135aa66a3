/*
 * Turns transform keyframes into the pose of a bone. applyToNode fills a temporary keyframe
 * through getInterpolatedTransform, which blends the two keyframes around the time, then fades
 * that result by the weight and writes it to the bone. The casts down from UiKeyFrame hold because
 * createKeyFrameImpl makes nothing but UiTransformKeyFrame objects.
 */
#include "effects/entity/animation/NodeAnimationTrack.h"

#include "effects/entity/EntityMath.h"
#include "effects/entity/skeleton/UiBone.h"

NodeAnimationTrack::NodeAnimationTrack(UiKAnimation* parent, uint16_t handle) : AnimationTrack(parent, handle) {}

NodeAnimationTrack::NodeAnimationTrack(UiKAnimation* parent, uint16_t handle, UiBone* targetNode)
    : AnimationTrack(parent, handle), mTargetNode(targetNode) {}

UiKeyFrame* NodeAnimationTrack::createKeyFrameImpl(float time) { return new UiTransformKeyFrame(time); }

UiTransformKeyFrame* NodeAnimationTrack::createNodeKeyFrame(float time) {
    return static_cast<UiTransformKeyFrame*>(createKeyFrame(time));
}

UiTransformKeyFrame* NodeAnimationTrack::getNodeKeyFrame(std::size_t index) const {
    return static_cast<UiTransformKeyFrame*>(getKeyFrame(index));
}

void NodeAnimationTrack::getInterpolatedKeyFrame(const TimeIndex& timeIndex, UiKeyFrame* kf) {
    getInterpolatedTransform(timeIndex, static_cast<UiTransformKeyFrame*>(kf));
}

void NodeAnimationTrack::getInterpolatedTransform(const TimeIndex& timeIndex, UiTransformKeyFrame* out) const {
    // Leaves the caller's keyframe as it was, and keeps the null a and b below from being read.
    if (mKeyFrames.empty()) return;
    UiKeyFrame* a = nullptr;
    UiKeyFrame* b = nullptr;
    const float t = getKeyFramesAtTime(timeIndex, &a, &b);
    const UiTransformKeyFrame* k1 = static_cast<const UiTransformKeyFrame*>(a);
    const UiTransformKeyFrame* k2 = static_cast<const UiTransformKeyFrame*>(b);
    if (t == 0.0f) {
        out->mTranslate = k1->mTranslate;
        out->mScale = k1->mScale;
        out->mRotate = k1->mRotate;
        return;
    }
    out->mRotate = entitymath::lerp(k1->mRotate, k2->mRotate, t);
    out->mTranslate = entitymath::lerp(k1->mTranslate, k2->mTranslate, t);
    out->mScale = entitymath::lerp(k1->mScale, k2->mScale, t);
}

void NodeAnimationTrack::applyToNode(UiBone* node, const TimeIndex& timeIndex, float weight) {
    if (mKeyFrames.empty() || weight == 0.0f || !node) return;
    UiTransformKeyFrame k(timeIndex.getTimePos());
    getInterpolatedTransform(timeIndex, &k);
    // The pose is assigned, not added, so a later call on the same bone replaces what an earlier
    // one set.
    node->mPosition = k.mTranslate * weight;
    node->mOrientation = entitymath::lerp(e2d::Quaternion::identity(), k.mRotate, weight);
    e2d::Vec3 scale = k.mScale;
    // Scale fades towards 1 rather than 0: at weight 0.25 a keyframe scale of 3 becomes 1 + 0.25 *
    // 2 = 1.5. For unit scale or full weight the formula would change nothing.
    if (scale != e2d::Vec3(1, 1, 1) && weight != 1.0f) {
        scale = e2d::Vec3(1 + weight * (scale.x - 1), 1 + weight * (scale.y - 1), 1 + weight * (scale.z - 1));
    }
    node->mScale = scale;
}
