#pragma once
// A skeleton for the 3D entities' skinned meshes: a resource object holding a flat list of
// bones by handle (no hierarchy: every pose is in the mesh's model space) and named keyframe
// clips. Its bytes are a skeleton file (UiSkeletonSerializer), read in the present step and
// freed right after; the bones' file pose becomes the binding pose.
//
// A file with gaps among its handles leaves empty entries in the bone list: nothing poses,
// binds or copies them, and their skinning matrix is the identity. Handle 65535 is not taken
// (the list's length must fit 16 bits). Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/engine2d/base/Types.h"
#include "storage/res/ResObj.h"

class UiAnimationStateSet;
class UiBone;
class UiKAnimation;

class UiSkeleton : public ResObj {
public:
    typedef std::map<std::string, UiKAnimation*> AnimationList;
    static const uint16_t kNoHandle = 0xFFFF;

    UiSkeleton(const char* name, ResObjManager* manager);
    ~UiSkeleton() override;

    void PresentImpl() override;
    // Destroys every bone and clip.
    void DepresentImpl() override;

    // createBone(next handle), then the next handle moves on.
    virtual UiBone* createBone();
    // A new bone at `handle` (the list grows with empty entries; a bone there already starts
    // again from a new bone's values). Null for handle 65535.
    virtual UiBone* createBone(uint16_t handle);
    virtual uint16_t getNumBones() const { return static_cast<uint16_t>(mBoneList.size()); }
    // Null for an empty entry or a handle past the list.
    virtual UiBone* getBone(uint16_t handle) const;
    // A new clip under its name, in the place of one stored there.
    virtual UiKAnimation* createAnimation(const std::string& name, float length);
    virtual UiKAnimation* getAnimation(const std::string& name) const { return _getAnimationImpl(name); }
    virtual UiKAnimation* _getAnimationImpl(const std::string& name) const;
    virtual bool hasAnimation(const std::string& name) const { return _getAnimationImpl(name) != nullptr; }
    virtual void removeAnimation(const std::string& name);
    // Poses the bones from the set's enabled states in their order, each clip at its state's
    // time and weight; the weights are scaled down to add up to 1 when they add up to more.
    // Bones are not reset first: the clip applied last decides a bone's pose.
    virtual void setAnimationState(const UiAnimationStateSet& animSet);
    // The set emptied, then one disabled state per clip (time 0, weight 1), in name order.
    virtual void _initAnimationState(UiAnimationStateSet* animSet);
    // Every clip's state gets the clip's length (its time held to it); missing ones are made.
    virtual void _refreshAnimationState(UiAnimationStateSet* animSet);
    // One matrix per bone-list entry, in handle order (the identity for an empty entry).
    virtual void _getBoneMatrices(e2d::Mat4* pMatrices);
    virtual uint16_t getNumAnimations() const;
    // The clip at `index` in name order; null past the end.
    virtual UiKAnimation* getAnimation(uint16_t index) const;

    void SetBindingPose();
    void Clear();

protected:
    std::vector<UiBone*> mBoneList;
    uint16_t mNextAutoHandle = 0;
    AnimationList mAnimationsList;
};
