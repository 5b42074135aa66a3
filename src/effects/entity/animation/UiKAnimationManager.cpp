/*
 * Builds animation and timer entries, keeps them in a map by id and advances them in update, where
 * an entry's time first goes to its clip or script value and an ended entry then leaves the map.
 * removeAnimation only sets a flag, and the next update takes the entry out. What leaves the map
 * goes through discard, which holds the pointer back while mUpdateDepth is above zero, so no
 * update still on the stack is left with a dangling entry.
 */
#include "effects/entity/animation/UiKAnimationManager.h"

#include "effects/entity/animation/SriptAnimableValue.h"
#include "effects/entity/animation/UiAnimationState.h"
#include "effects/entity/animation/UiKAnimation.h"
#include "platform/engine2d/base/DebugLog.h"

UiKAnimationManager* UiKAnimationManager::ms_instance = nullptr;

UiKAnimationManager::UiKAnimationManager() {
    E2D_ASSERT(ms_instance == nullptr, "UiKAnimationManager:Attempted to allocate a second instance of a singleton.");
    ms_instance = this;
}

UiKAnimationManager::~UiKAnimationManager() {
    removeAllAnimation();
    E2D_ASSERT(ms_instance != nullptr, "UiKAnimationManager:Attempted to deallocate a null instance");
    // A second instance that took over stays the shared one.
    if (ms_instance == this) ms_instance = nullptr;
}

// Ids start at 0, so 0 is a valid id and cannot stand for "none".
unsigned UiKAnimationManager::generateId() { return mNextId++; }

UiAnimationState* UiKAnimationManager::createAnimationState(const std::string& name, float timePos, float length,
                                                            float weight, bool enabled) {
    return new UiAnimationState(name, nullptr, timePos, length, weight, enabled);
}

void UiKAnimationManager::insert(unsigned id, SAnimAndState* entry) {
    SAnimAndState*& slot = mAnimations[id];
    if (slot) discard(slot);
    slot = entry;
}

SAnimAndState* UiKAnimationManager::createAnimation(int valueFunction, int endFunction, bool loop,
                                                    int interpolationMode) {
    const unsigned id = generateId();
    auto* entry = new SAnimAndState();
    entry->clip = new UiKAnimation("", 1.0f);
    entry->clip->setId(id);
    entry->clip->setInterpolationMode(interpolationMode);
    // The state has the clip's length, so its time is used as a clip time unchanged.
    entry->state = createAnimationState("", 0.0f, 1.0f, 1.0f, false);
    entry->state->setLoop(loop);
    entry->value = new SriptAnimableValue(valueFunction, endFunction);
    entry->clip->createNumericTrack(1);
    insert(id, entry);
    return entry;
}

unsigned UiKAnimationManager::createTimerAnimation(float duration, int valueFunction, int endFunction, bool loop) {
    const unsigned id = generateId();
    auto* entry = new SAnimAndState();
    // The clip stays null, which makes update hand the time itself to the value function.
    entry->state = createAnimationState("", 0.0f, duration, 1.0f, false);
    entry->state->setLoop(loop);
    entry->state->setEnabled(true);
    entry->value = new SriptAnimableValue(valueFunction, endFunction);
    insert(id, entry);
    return id;
}

// An entry flagged as removed is still found here until an update erases it.
SAnimAndState* UiKAnimationManager::getHashElement(unsigned id) const {
    auto it = mAnimations.find(id);
    return it == mAnimations.end() ? nullptr : it->second;
}

// When the id is unknown both outputs keep their old values; for a timer the result is true with a
// null clip.
bool UiKAnimationManager::getAnimById(unsigned id, UiKAnimation*& clip, UiAnimationState*& state) const {
    SAnimAndState* entry = getHashElement(id);
    if (!entry) return false;
    clip = entry->clip;
    state = entry->state;
    return true;
}

bool UiKAnimationManager::removeAnimation(unsigned id) {
    SAnimAndState* entry = getHashElement(id);
    if (!entry) return false;
    entry->removed = true;
    return true;
}

void UiKAnimationManager::removeAllAnimation() {
    std::unordered_map<unsigned, SAnimAndState*> entries;
    // The swap empties the member map before the first deletion, so code reached from a deletion
    // finds no half-deleted entry.
    entries.swap(mAnimations);
    for (auto& item : entries) discard(item.second);
}

void UiKAnimationManager::deleteHashElement(SAnimAndState* entry) {
    if (!entry) return;
    delete entry->clip;
    delete entry->state;
    // A script value releases its function handles.
    delete entry->value;
    delete entry;
}

// As the memory is kept during an update, a new entry cannot get the same address, so update can
// compare pointers to notice a replacement.
void UiKAnimationManager::discard(SAnimAndState* entry) {
    // A Lua function of this very entry may be running: it goes once the update is over.
    if (mUpdateDepth > 0)
        mDiscarded.push_back(entry);
    else
        deleteHashElement(entry);
}

void UiKAnimationManager::update(float dt) {
    // A Lua function may release the manager: it stays until this update is done.
    retain();
    ++mUpdateDepth;
    // An insert from a Lua function can rehash the map and invalidate its iterators, hence the
    // copied ids.
    std::vector<unsigned> ids;
    ids.reserve(mAnimations.size());
    for (const auto& item : mAnimations) ids.push_back(item.first);

    for (unsigned id : ids) {
        SAnimAndState* entry = getHashElement(id);
        if (!entry) continue;
        if (entry->removed) {
            mAnimations.erase(id);
            discard(entry);
            continue;
        }
        // For another kind of value script is null, and neither a timer's time nor the end is
        // reported.
        auto* script = dynamic_cast<SriptAnimableValue*>(entry->value);
        if (entry->state->getEnabled()) {
            entry->state->addTime(dt);
            if (entry->clip) {
                entry->clip->applyToAnimable(entry->value, entry->state->getTimePosition(), 1.0f, 1.0f);
            } else if (script) {
                script->callValueFunction(entry->state->getTimePosition());
            }
            // Lua ran: the entry may have been removed, or replaced under its id.
            if (getHashElement(id) != entry || entry->removed) continue;
        }
        if (entry->state->hasEnded()) {
            // Out of the map before its end function runs, so that function finds it gone.
            mAnimations.erase(id);
            if (script) script->onEnd();
            discard(entry);
        }
    }

    // A nested update leaves the list to the outermost one. The depth is 0 and the list local
    // before the deletions, so a discard reached from them cannot change the vector being walked.
    if (--mUpdateDepth == 0) {
        std::vector<SAnimAndState*> discarded;
        discarded.swap(mDiscarded);
        for (SAnimAndState* entry : discarded) deleteHashElement(entry);
    }
    // This may delete the manager, so no member may be touched after it.
    release();
}
