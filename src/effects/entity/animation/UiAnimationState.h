#pragma once
// The playback state of one clip for one user: where in the clip it is, the clip's length, its
// blend weight, whether it is enabled and whether it loops. A state in a set tells the set
// when it changes; only setEnabled puts it into (or takes it out of) the set's enabled list.
//
// Main thread only.
#include <string>
#include <vector>

class UiAnimationStateSet;

class UiAnimationState {
public:
    UiAnimationState(const std::string& animName, UiAnimationStateSet* parent, float timePos, float length,
                     float weight = 1.0f, bool enabled = false);
    // Copies everything but the blend mask.
    UiAnimationState(UiAnimationStateSet* parent, const UiAnimationState& rhs);
    virtual ~UiAnimationState();

    const std::string& getAnimationName() const { return mAnimationName; }
    float getTimePosition() const { return mTimePos; }
    // Looping: wrapped into [0, length); otherwise held to [0, length]. A looping state without
    // a positive length stays at 0.
    void setTimePosition(float timePos);
    float getLength() const { return mLength; }
    void setLength(float length) { mLength = length; }
    float getWeight() const { return mWeight; }
    void setWeight(float weight);
    void addTime(float offset) { setTimePosition(mTimePos + offset); }
    bool hasEnded() const { return mTimePos >= mLength && !mLoop; }
    bool getEnabled() const { return mEnabled; }
    void setEnabled(bool enabled);
    bool getLoop() const { return mLoop; }
    void setLoop(bool loop) { mLoop = loop; }
    UiAnimationStateSet* getParent() const { return mParent; }

    // Time, length, weight, enabled and loop (not the name, not the mask).
    void copyStateFrom(const UiAnimationState& animState);
    bool operator==(const UiAnimationState& rhs) const;
    bool operator!=(const UiAnimationState& rhs) const { return !(*this == rhs); }

    // A mask of `blendMaskSizeHint` entries, each `initialWeight` (0 when that is negative);
    // nothing when there is one already.
    void createBlendMask(unsigned long blendMaskSizeHint, float initialWeight = 1.0f);
    void destroyBlendMask();
    bool hasBlendMask() const { return mBlendMask != nullptr; }
    const std::vector<float>* getBlendMask() const { return mBlendMask; }
    // Outside the mask: nothing.
    void setBlendMaskEntry(unsigned long boneHandle, float weight);
    float getBlendMaskEntry(unsigned long boneHandle) const;
    // Null destroys the mask; otherwise as many floats as the mask has entries.
    void _setBlendMaskData(const float* blendMaskData);
    // A mask made when there is none; then as many entries as both have are copied.
    void _setBlendMask(const std::vector<float>* blendMask);

    // Set directly by the state's users.
    bool mLoop = true;

private:
    void notifyDirtyIfEnabled();

    std::vector<float>* mBlendMask = nullptr;
    std::string mAnimationName;
    UiAnimationStateSet* mParent;
    float mTimePos;
    float mLength;
    float mWeight;
    bool mEnabled;
};
