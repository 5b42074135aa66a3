/*
 * Owns animation states by clip name and keeps a second list of borrowed pointers to the enabled
 * ones. States call back into the set when they change, which raises the dirty counter and, for
 * setEnabled, updates that list.
 */
#include "effects/entity/animation/UiAnimationStateSet.h"

#include <algorithm>

UiAnimationStateSet::UiAnimationStateSet() = default;

UiAnimationStateSet::UiAnimationStateSet(const UiAnimationStateSet& rhs) {
    for (const auto& entry : rhs.mAnimationStates)
        mAnimationStates[entry.first] = new UiAnimationState(this, *entry.second);
    // The other set's list points to its own states, so each is looked up by name among the copies
    // made above. Walking the list rather than the map keeps the enabling order.
    for (const UiAnimationState* state : rhs.mEnabledAnimationStates) {
        auto it = mAnimationStates.find(state->getAnimationName());
        if (it != mAnimationStates.end()) mEnabledAnimationStates.push_back(it->second);
    }
}

UiAnimationStateSet::~UiAnimationStateSet() { removeAllAnimationStates(); }

UiAnimationState* UiAnimationStateSet::createAnimationState(const std::string& animName, float timePos,
                                                            float length, float weight, bool enabled) {
    // Deletes a former state of this name, so pointers to it obtained earlier become invalid.
    removeAnimationState(animName);
    UiAnimationState* state = new UiAnimationState(animName, this, timePos, length, weight, enabled);
    mAnimationStates[animName] = state;
    return state;
}

UiAnimationState* UiAnimationStateSet::getAnimationState(const std::string& name) const {
    auto it = mAnimationStates.find(name);
    return it == mAnimationStates.end() ? nullptr : it->second;
}

void UiAnimationStateSet::removeAnimationState(const std::string& name) {
    auto it = mAnimationStates.find(name);
    if (it == mAnimationStates.end()) return;
    // Must come before the delete, or the enabled list would keep a dangling pointer.
    mEnabledAnimationStates.remove(it->second);
    delete it->second;
    mAnimationStates.erase(it);
}

void UiAnimationStateSet::removeAllAnimationStates() {
    for (auto& entry : mAnimationStates) delete entry.second;
    mAnimationStates.clear();
    mEnabledAnimationStates.clear();
}

void UiAnimationStateSet::_notifyAnimationStateEnabled(UiAnimationState* target, bool enabled) {
    // Removing first means a state is listed at most once, however often it is enabled.
    mEnabledAnimationStates.remove(target);
    if (enabled) mEnabledAnimationStates.push_back(target);
    _notifyDirty();
}
