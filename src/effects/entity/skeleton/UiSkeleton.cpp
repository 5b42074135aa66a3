/*
 * Owns bones indexed by handle and clips sorted by name, fills both from the resource's bytes, and
 * turns clip states into skinning matrices. For a frame, setAnimationState has to run before
 * _getBoneMatrices, which only reads the pose the bones hold at that moment. Clip lookups go
 * through virtual calls, so a subclass can keep its clips elsewhere and still be posed by this
 * code.
 */
#include "effects/entity/skeleton/UiSkeleton.h"

#include <algorithm>

#include "effects/entity/animation/UiAnimationStateSet.h"
#include "effects/entity/animation/UiKAnimation.h"
#include "effects/entity/skeleton/UiBone.h"
#include "effects/entity/skeleton/UiSkeletonSerializer.h"

UiSkeleton::UiSkeleton(const char* name, ResObjManager* manager) : ResObj(name, manager) {}

UiSkeleton::~UiSkeleton() { Clear(); }

void UiSkeleton::PresentImpl() {
    if (m_data.data && m_data.size > 0) {
        UiSkeletonSerializer serializer;
        m_data.pos = 0;
        serializer.importSkeleton(&m_data, this);
    }
    m_data.release();
}

void UiSkeleton::DepresentImpl() { Clear(); }

void UiSkeleton::Clear() {
    for (UiBone* bone : mBoneList) delete bone;
    mBoneList.clear();
    mNextAutoHandle = 0;
    for (auto& entry : mAnimationsList) delete entry.second;
    mAnimationsList.clear();
}

UiBone* UiSkeleton::createBone() {
    UiBone* bone = createBone(mNextAutoHandle);
    // Only automatic handles move the counter: after createBone(5) on a new skeleton, this still
    // hands out 0 first.
    if (bone) ++mNextAutoHandle;
    return bone;
}

UiBone* UiSkeleton::createBone(uint16_t handle) {
    // Handle 65535 would need 65,536 entries, a count that getNumBones would cast to 0.
    if (handle == kNoHandle) return nullptr;
    if (mBoneList.size() <= handle) mBoneList.resize(static_cast<std::size_t>(handle) + 1, nullptr);
    // Taken after the resize, which may move the list's storage and would leave an earlier
    // reference dangling.
    UiBone*& slot = mBoneList[handle];
    // A bone given twice is reset in place: tracks may hold it already.
    if (slot)
        slot->reset();
    else
        slot = new UiBone(handle);
    return slot;
}

UiBone* UiSkeleton::getBone(uint16_t handle) const { return handle < mBoneList.size() ? mBoneList[handle] : nullptr; }

UiKAnimation* UiSkeleton::createAnimation(const std::string& name, float length) {
    // A new name gets a null entry here, so the delete does nothing; for a known name the old clip
    // dies and pointers to it become invalid.
    UiKAnimation*& slot = mAnimationsList[name];
    delete slot;
    slot = new UiKAnimation(name, length);
    return slot;
}

UiKAnimation* UiSkeleton::_getAnimationImpl(const std::string& name) const {
    auto it = mAnimationsList.find(name);
    return it == mAnimationsList.end() ? nullptr : it->second;
}

void UiSkeleton::removeAnimation(const std::string& name) {
    auto it = mAnimationsList.find(name);
    if (it == mAnimationsList.end()) return;
    delete it->second;
    mAnimationsList.erase(it);
}

uint16_t UiSkeleton::getNumAnimations() const { return static_cast<uint16_t>(mAnimationsList.size()); }

UiKAnimation* UiSkeleton::getAnimation(uint16_t index) const {
    if (index >= mAnimationsList.size()) return nullptr;
    auto it = mAnimationsList.begin();
    std::advance(it, index);
    return it->second;
}

void UiSkeleton::SetBindingPose() {
    for (UiBone* bone : mBoneList)
        if (bone) bone->SetBindingPose();
}

// The caller provides room for getNumBones() matrices. Gaps are filled too, so a matrix's index
// stays equal to its bone's handle.
void UiSkeleton::_getBoneMatrices(e2d::Mat4* pMatrices) {
    for (std::size_t i = 0; i < mBoneList.size(); ++i) {
        if (mBoneList[i])
            mBoneList[i]->_getOffsetTransform(pMatrices[i]);
        else
            pMatrices[i].SetIdentity();
    }
}

void UiSkeleton::setAnimationState(const UiAnimationStateSet& animSet) {
    float total = 0.0f;
    for (const UiAnimationState* state : animSet.getEnabledAnimationStates())
        if (_getAnimationImpl(state->getAnimationName())) total += state->getWeight();
    // Weights 1.0 and 0.5 add up to 1.5 and are applied as about 0.67 and 0.33; 0.3 and 0.4 stay
    // as they are. States without a clip here are left out of the sum, so they don't weaken the
    // others.
    const float factor = total > 1.0f ? 1.0f / total : 1.0f;
    for (const UiAnimationState* state : animSet.getEnabledAnimationStates()) {
        UiKAnimation* clip = _getAnimationImpl(state->getAnimationName());
        if (!clip) continue;
        if (state->hasBlendMask())
            clip->apply(this, state->getTimePosition(), state->getWeight() * factor, state->getBlendMask());
        else
            clip->apply(this, state->getTimePosition(), state->getWeight() * factor);
    }
}

void UiSkeleton::_initAnimationState(UiAnimationStateSet* animSet) {
    if (!animSet) return;
    animSet->removeAllAnimationStates();
    for (uint16_t i = 0, n = getNumAnimations(); i < n; ++i) {
        const UiKAnimation* clip = getAnimation(i);
        animSet->createAnimationState(clip->getName(), 0.0f, clip->getLength(), 1.0f, false);
    }
}

void UiSkeleton::_refreshAnimationState(UiAnimationStateSet* animSet) {
    if (!animSet) return;
    for (uint16_t i = 0, n = getNumAnimations(); i < n; ++i) {
        const UiKAnimation* clip = getAnimation(i);
        if (UiAnimationState* state = animSet->getAnimationState(clip->getName())) {
            state->setLength(clip->getLength());
            // A state at time 2.0 whose clip is now 1.5 long is moved to 1.5. States whose clip no
            // longer exists are not removed here.
            state->setTimePosition(std::min(state->getTimePosition(), clip->getLength()));
        } else {
            animSet->createAnimationState(clip->getName(), 0.0f, clip->getLength(), 1.0f, false);
        }
    }
}
