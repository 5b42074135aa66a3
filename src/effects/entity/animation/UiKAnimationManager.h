#pragma once
// The singleton that runs script-driven value animations and timers by id. Each entry is a
// clip with one numeric track (handle 1) driving a SriptAnimableValue, or, for a timer, no
// clip at all, and a state of its own (in no set). Every update advances the enabled states
// and calls the Lua value functions; an entry whose state ended (not looping, time at its
// length) calls its end function and is deleted. Nothing in the system makes or updates it:
// whoever wants such animations makes the singleton, updates it once a frame and keeps the
// ids it hands out.
//
// The Lua functions an update calls may remove or create animations, update the manager
// again or release it: the update walks the ids as they were when it began, looks each one
// up again, and deletes entries (and the manager) only once no update is running. The value
// and end function handles given to createAnimation and createTimerAnimation belong to the
// entry from then on, and are released when it is deleted.
//
// Main thread only (the thread of the Lua state).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine2d/base/Ref.h"

class UiAnimableValue;
class UiAnimationState;
class UiKAnimation;

struct SAnimAndState {
    UiKAnimation* clip = nullptr;  // owned; null for a timer
    UiAnimationState* state = nullptr;  // owned, in no set
    UiAnimableValue* value = nullptr;  // owned
    bool removed = false;
};

class UiKAnimationManager : public e2d::Ref {
public:
    UiKAnimationManager();
    ~UiKAnimationManager() override;

    unsigned generateId();
    UiAnimationState* createAnimationState(const std::string& name, float timePos, float length, float weight,
                                           bool enabled);
    // An entry with a clip of length 1 (its id the entry's, its interpolation mode given)
    // whose numeric track 1 has no keyframes yet, and a disabled state of length 1: it does
    // nothing until its user adds keyframes and enables the state.
    virtual SAnimAndState* createAnimation(int valueFunction, int endFunction, bool loop, int interpolationMode);
    // A timer: an enabled state of that length whose time goes to the value function.
    unsigned createTimerAnimation(float duration, int valueFunction, int endFunction, bool loop);

    SAnimAndState* getHashElement(unsigned id) const;
    bool getAnimById(unsigned id, UiKAnimation*& clip, UiAnimationState*& state) const;
    // Marks the entry removed; the next update deletes it without calling its end function.
    bool removeAnimation(unsigned id);
    void removeAllAnimation();
    void deleteHashElement(SAnimAndState* entry);
    void update(float dt);

    std::size_t getAnimationCount() const { return mAnimations.size(); }

    static UiKAnimationManager* ms_instance;

private:
    // An entry under `id`; one there before goes.
    void insert(unsigned id, SAnimAndState* entry);
    // Deleted now, or once the running update is over.
    void discard(SAnimAndState* entry);

    unsigned mNextId = 0;
    std::unordered_map<unsigned, SAnimAndState*> mAnimations;
    int mUpdateDepth = 0;
    std::vector<SAnimAndState*> mDiscarded;  // while an update runs
};
