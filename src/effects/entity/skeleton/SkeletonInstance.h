#pragma once
// One entity's copy of a skeleton: bones of its own, posed by the clips of the shared
// skeleton (every clip operation goes to the shared one), and its own copy of the mesh's
// vertex data, whose positions the CPU skinning rewrites. Made once the mesh is ready; never
// loaded, never managed (its entity deletes it).
#include "effects/entity/skeleton/UiSkeleton.h"

class UiMesh;

class SkeletonInstance : public UiSkeleton {
public:
    // The shared skeleton's bones (their current pose, which becomes the instance's binding
    // pose) under the same handles, and a copy of the mesh's vertex data.
    SkeletonInstance(UiSkeleton* masterCopy, UiMesh* mesh);
    ~SkeletonInstance() override;

    UiKAnimation* createAnimation(const std::string& name, float length) override;
    UiKAnimation* _getAnimationImpl(const std::string& name) const override;
    void removeAnimation(const std::string& name) override;
    void _initAnimationState(UiAnimationStateSet* animSet) override;
    void _refreshAnimationState(UiAnimationStateSet* animSet) override;
    uint16_t getNumAnimations() const override;
    UiKAnimation* getAnimation(uint16_t index) const override;
    using UiSkeleton::getAnimation;

    UiSkeleton* getMasterSkeleton() const { return mSkeleton; }
    unsigned char* GetAnimatedVertexData() { return mAnimatedVertexData; }
    unsigned GetAnimatedVertexDataSize() const { return mAnimatedVertexDataSize; }

private:
    UiSkeleton* mSkeleton;
    unsigned char* mAnimatedVertexData = nullptr;
    unsigned mAnimatedVertexDataSize = 0;
};
