/*
 * Gives one entity bones it can pose and vertex bytes it can rewrite, while the clips stay in the
 * shared skeleton. The constructor copies the bones, binds them, then copies the mesh data. After
 * that the inherited posing code finds clips through the overrides here and applies them to this
 * object's own bones. The shared skeleton is borrowed: it is not deleted here and has to outlive
 * the instance.
 */
#include "effects/entity/skeleton/SkeletonInstance.h"

#include <cstdlib>
#include <cstring>

#include "effects/entity/mesh/UiMesh.h"
#include "effects/entity/skeleton/UiBone.h"

SkeletonInstance::SkeletonInstance(UiSkeleton* masterCopy, UiMesh* mesh)
    : UiSkeleton(nullptr, nullptr), mSkeleton(masterCopy) {
    if (mSkeleton) {
        // Same handles as the shared bones, so the clips' tracks and the mesh's weights name
        // the same bones here (without gaps this numbers them 0, 1, 2 ... in order).
        for (uint16_t h = 0, n = mSkeleton->getNumBones(); h < n; ++h) {
            const UiBone* shared = mSkeleton->getBone(h);
            if (!shared) continue;
            UiBone* bone = createBone(h);
            if (!bone) continue;
            bone->mPosition = shared->mPosition;
            bone->mScale = shared->mScale;
            bone->mOrientation = shared->mOrientation;
        }
    }
    // Has to follow the copying, because the binding pose is taken from whatever pose the bones
    // hold now.
    SetBindingPose();
    if (mesh && mesh->GetVertexDataSize() != 0 && mesh->GetVertexData()) {
        mAnimatedVertexData = static_cast<unsigned char*>(std::malloc(mesh->GetVertexDataSize()));
        if (mAnimatedVertexData) {
            std::memcpy(mAnimatedVertexData, mesh->GetVertexData(), mesh->GetVertexDataSize());
            // Set only once the copy exists, so a failed allocation leaves a null pointer with
            // size 0.
            mAnimatedVertexDataSize = mesh->GetVertexDataSize();
        }
    }
}

// The base destructor deletes the copied bones.
SkeletonInstance::~SkeletonInstance() { std::free(mAnimatedVertexData); }

UiKAnimation* SkeletonInstance::createAnimation(const std::string& name, float length) {
    return mSkeleton ? mSkeleton->createAnimation(name, length) : nullptr;
}

UiKAnimation* SkeletonInstance::_getAnimationImpl(const std::string& name) const {
    return mSkeleton ? mSkeleton->_getAnimationImpl(name) : nullptr;
}

void SkeletonInstance::removeAnimation(const std::string& name) {
    if (mSkeleton) mSkeleton->removeAnimation(name);
}

void SkeletonInstance::_initAnimationState(UiAnimationStateSet* animSet) {
    if (mSkeleton) mSkeleton->_initAnimationState(animSet);
}

void SkeletonInstance::_refreshAnimationState(UiAnimationStateSet* animSet) {
    if (mSkeleton) mSkeleton->_refreshAnimationState(animSet);
}

uint16_t SkeletonInstance::getNumAnimations() const { return mSkeleton ? mSkeleton->getNumAnimations() : 0; }

UiKAnimation* SkeletonInstance::getAnimation(uint16_t index) const {
    return mSkeleton ? mSkeleton->getAnimation(index) : nullptr;
}
