/*
 * Keeps a clip's playback time within its length and reports changes to the owning set's dirty
 * counter. Changes of time, weight or mask entries count only while the state is enabled;
 * construction, copyStateFrom and setEnabled count regardless. The optional blend mask is owned
 * here and lives apart from the rest: entries can be set only once a mask exists.
 */
#include "effects/entity/animation/UiAnimationState.h"

#include <cmath>

#include "effects/entity/animation/UiAnimationStateSet.h"

UiAnimationState::UiAnimationState(const std::string& animName, UiAnimationStateSet* parent, float timePos,
                                   float length, float weight, bool enabled)
    : mAnimationName(animName), mParent(parent), mTimePos(timePos), mLength(length), mWeight(weight),
      mEnabled(enabled) {
    // The set is told even of a disabled state. It is not yet in the set's map at this point,
    // which is fine because _notifyDirty only counts.
    if (mParent) mParent->_notifyDirty();
}

UiAnimationState::UiAnimationState(UiAnimationStateSet* parent, const UiAnimationState& rhs)
    : mLoop(rhs.mLoop), mAnimationName(rhs.mAnimationName), mParent(parent), mTimePos(rhs.mTimePos),
      mLength(rhs.mLength), mWeight(rhs.mWeight), mEnabled(rhs.mEnabled) {
    if (mParent) mParent->_notifyDirty();
}

UiAnimationState::~UiAnimationState() { delete mBlendMask; }

void UiAnimationState::notifyDirtyIfEnabled() {
    if (mEnabled && mParent) mParent->_notifyDirty();
}

void UiAnimationState::setTimePosition(float timePos) {
    // Setting the same time again is no change and leaves the dirty counter alone.
    if (timePos == mTimePos) return;
    mTimePos = timePos;
    if (mLoop) {
        if (mLength > 0.0f) {
            // trunc drops whole rounds and keeps the sign, hence the correction below. With length
            // 2, time 5 becomes 5 - 2 * 2 = 1, time 2 becomes 0, and time -0.5 stays -0.5 and is
            // then lifted to 1.5.
            mTimePos = timePos - mLength * std::trunc(timePos / mLength);
            if (mTimePos < 0.0f) mTimePos += mLength;
        }
        // No length to wrap at (or a time of no number): the start.
        if (!(mLength > 0.0f) || !std::isfinite(mTimePos)) mTimePos = 0.0f;
    } else {
        if (mTimePos < 0.0f) mTimePos = 0.0f;
        else if (mTimePos > mLength) mTimePos = mLength;
    }
    notifyDirtyIfEnabled();
}

void UiAnimationState::setWeight(float weight) {
    mWeight = weight;
    notifyDirtyIfEnabled();
}

void UiAnimationState::setEnabled(bool enabled) {
    mEnabled = enabled;
    // Called even when the flag did not change, because enabling again moves the state to the end
    // of the set's order.
    if (mParent) mParent->_notifyAnimationStateEnabled(this, enabled);
}

void UiAnimationState::copyStateFrom(const UiAnimationState& animState) {
    mTimePos = animState.mTimePos;
    mLength = animState.mLength;
    mWeight = animState.mWeight;
    mEnabled = animState.mEnabled;
    mLoop = animState.mLoop;
    // Not limited to enabled states, since the copy may just have switched the flag off.
    if (mParent) mParent->_notifyDirty();
}

bool UiAnimationState::operator==(const UiAnimationState& rhs) const {
    // The parent and the blend mask take no part in the comparison.
    return mAnimationName == rhs.mAnimationName && mEnabled == rhs.mEnabled && mTimePos == rhs.mTimePos &&
           mWeight == rhs.mWeight && mLength == rhs.mLength && mLoop == rhs.mLoop;
}

void UiAnimationState::createBlendMask(unsigned long blendMaskSizeHint, float initialWeight) {
    if (mBlendMask) return;
    mBlendMask = new std::vector<float>(blendMaskSizeHint, initialWeight >= 0.0f ? initialWeight : 0.0f);
}

void UiAnimationState::destroyBlendMask() {
    delete mBlendMask;
    mBlendMask = nullptr;
}

void UiAnimationState::setBlendMaskEntry(unsigned long boneHandle, float weight) {
    if (!mBlendMask || boneHandle >= mBlendMask->size()) return;
    (*mBlendMask)[boneHandle] = weight;
    notifyDirtyIfEnabled();
}

float UiAnimationState::getBlendMaskEntry(unsigned long boneHandle) const {
    // Bones without a mask entry count as fully weighted, so a missing or short mask does not mute
    // them.
    if (!mBlendMask || boneHandle >= mBlendMask->size()) return 1.0f;
    return (*mBlendMask)[boneHandle];
}

void UiAnimationState::_setBlendMaskData(const float* blendMaskData) {
    if (!blendMaskData) {
        destroyBlendMask();
        return;
    }
    // The given array carries no length; the existing mask's size says how many floats are read,
    // so without a mask there is nothing to copy.
    if (!mBlendMask) return;
    std::copy(blendMaskData, blendMaskData + mBlendMask->size(), mBlendMask->begin());
    notifyDirtyIfEnabled();
}

void UiAnimationState::_setBlendMask(const std::vector<float>* blendMask) {
    if (!blendMask) {
        destroyBlendMask();
        return;
    }
    // The initial 0 does not survive: a new mask has the given one's size, so the copy below fills
    // it entirely.
    if (!mBlendMask) createBlendMask(blendMask->size(), 0.0f);
    // A mask longer than the given one keeps its further entries.
    const std::size_t n = blendMask->size() < mBlendMask->size() ? blendMask->size() : mBlendMask->size();
    std::copy(blendMask->begin(), blendMask->begin() + static_cast<std::ptrdiff_t>(n), mBlendMask->begin());
    notifyDirtyIfEnabled();
}
