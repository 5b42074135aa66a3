/*
 * Keeps a fixed table that pairs a component's class id with the function that applies a speed to
 * it. Three entries are built in, and tbx_setHierarchySpeedHandler replaces, adds or clears
 * entries that tbx_hierarchySpeedHandler then finds. A null handler marks a free slot, so both
 * functions test the handler before they compare the id.
 */
#include "bindings/tbx/TbxHierarchySpeed.h"

#include "platform/runtime/animation/Animation.h"
#include "platform/runtime/scene/Animator.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/ParticleSystem.h"

namespace {

struct Entry {
    int classID;
    TbxSpeedHandler handler;
};

void animatorSpeed(rt::Component* c, float speed) { static_cast<rt::Animator*>(c)->SetSpeed(speed); }
void particleSpeed(rt::Component* c, float speed) { static_cast<rt::ParticleSystem*>(c)->SetPlaybackSpeed(speed); }
// The state of the default clip plays at the speed; 0 holds it where it is.
void animationSpeed(rt::Component* c, float speed) {
    rt::LegacyAnimation& anim = static_cast<rt::Animation*>(c)->GetLegacyAnimation();
    if (rt::AnimationState* state = anim.GetStateByClip(anim.GetClip())) state->SetSpeed(speed);
}

constexpr int kMaxHandlers = 8;
// Constant-initialised, so a handler may be set from any static initialiser.
Entry s_handlers[kMaxHandlers] = {
    {rt::kClassAnimator, animatorSpeed},
    {rt::kClassParticleSystem, particleSpeed},
    {rt::kClassAnimation, animationSpeed},
};

}  // namespace

bool tbx_setHierarchySpeedHandler(int classID, TbxSpeedHandler handler) {
    Entry* freeSlot = nullptr;
    // The scan runs to the end even after a free slot turns up, since the id may sit behind a gap
    // left by a removal.
    for (Entry& e : s_handlers) {
        if (e.handler && e.classID == classID) {
            e.handler = handler;
            return true;
        }
        if (!e.handler && !freeSlot) freeSlot = &e;
    }
    // Removing an id that has no entry counts as success.
    if (!handler) return true;
    if (!freeSlot) return false;
    *freeSlot = Entry{classID, handler};
    return true;
}

TbxSpeedHandler tbx_hierarchySpeedHandler(int classID) {
    for (const Entry& e : s_handlers)
        if (e.handler && e.classID == classID) return e.handler;
    return nullptr;
}
