/*
 * Ties clip playback to a game object: the component resolves curve paths to transforms and passes
 * animation events on to its sibling components. Each component enters a process-wide list when
 * built and leaves it when destroyed, and both the frame pass and the owner lookup walk that list.
 * Event handlers may destroy objects in the middle of a pass, so the loops that call out keep
 * instance ids and look each one up again before using it.
 */
#include "platform/runtime/animation/Animation.h"

#include <algorithm>
#include <vector>

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Transform.h"

namespace rt {

namespace {

// The live animation components, in the order they were made: the pass's order.
std::vector<Animation*>& liveAnimations() {
    static std::vector<Animation*> list;
    return list;
}

}  // namespace

Animation::Animation() : Behaviour(kClassAnimation) {
    m_Animation.SetResolver(this);
    m_Animation.SetEventReceiver(this);
    liveAnimations().push_back(this);
}

Animation::~Animation() {
    std::vector<Animation*>& list = liveAnimations();
    // std::remove keeps the order of the others, so the pass order of the remaining animations
    // does not change.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Climbs from the target to the root collecting names, then joins them in reverse. For a target
// "b" under "a" under the root, the names are b, a and the path is "a/b"; for the root itself the
// path is empty.
bool Animation::GetPathOf(const Transform& target, std::string* path) const {
    const Transform* root = GetTransform();
    if (!root) return false;
    std::vector<const std::string*> names;
    const Transform* t = &target;
    for (; t && t != root; t = t->GetParent()) names.push_back(&t->GetName());
    // The climb ran off the top without meeting the root, so the target lies elsewhere and `path`
    // stays untouched.
    if (!t) return false;
    path->clear();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path->empty()) *path += '/';
        *path += **it;
    }
    return true;
}

void Animation::CopyPropertiesFrom(const Component& source) {
    Behaviour::CopyPropertiesFrom(source);
    const Animation* from = dynamic_cast<const Animation*>(&source);
    if (!from) return;
    const LegacyAnimation& a = from->m_Animation;
    m_Animation.AddClipsOf(a);
    // GetClip gives a plain pointer, so the shared hold is recovered from the clip itself; it
    // comes out null for a clip that no shared_ptr owns.
    if (AnimationClip* clip = a.GetClip()) m_Animation.SetClip(clip->weak_from_this().lock());
    m_Animation.SetWrapMode(a.GetWrapMode());
    m_Animation.SetPlayAutomatically(a.GetPlayAutomatically());
    m_Animation.SetAnimatePhysics(a.GetAnimatePhysics());
    m_Animation.SetCullingType(a.GetCullingType());
    for (int layer : a.GetSyncedLayers()) m_Animation.SyncLayer(layer);
    m_LocalBounds = from->m_LocalBounds;
}

Animation* Animation::OwnerOf(const AnimationState* state) {
    if (!state) return nullptr;
    for (Animation* a : liveAnimations())
        if (a->m_Animation.IndexOfState(state) >= 0) return a;
    return nullptr;
}

AnimationTarget* Animation::ResolveAnimationTarget(const std::string& path) {
    Transform* root = GetTransform();
    Transform* t = root ? (path.empty() ? root : root->Find(path)) : nullptr;
    if (!t) return nullptr;
    // A std::map does not move its entries when others are added, so the returned pointer outlives
    // later lookups of other paths. The transform is set again on each call because the path may
    // now lead to a different one.
    TransformTarget& target = m_Targets[path];
    target.transform = t;
    return &target;
}

void Animation::FireAnimationEvent(const AnimationEvent& event) {
    GameObject* go = GetGameObject();
    if (!go) return;
    // By instance id: a receiver may destroy components, this one or the whole object included.
    const int self = GetInstanceID();
    std::vector<int> receivers;
    for (Component* c : go->GetComponents())
        if (c != this && dynamic_cast<AnimationEventReceiver*>(c)) receivers.push_back(c->GetInstanceID());
    if (receivers.empty()) {
        // Only an event whose options are 0 complains about having no receiver; any other value
        // lets it pass silently.
        if (event.messageOptions == 0)
            LogMessage(kLogError, "AnimationEvent '%s' on animation '%s' has no receiver", event.functionName.c_str(),
                       go->GetName().c_str());
        return;
    }
    for (int id : receivers) {
        if (AnimationEventReceiver* r = dynamic_cast<AnimationEventReceiver*>(Object::IDToPointer(id)))
            r->FireAnimationEvent(event);
        // The handler may have deleted this component. The id is a local copy, so the test reads
        // no member, and the remaining receivers are then skipped.
        if (!Object::IDToPointer(self)) return;
    }
}

Vector3f Animation::TransformTarget::GetLocalPosition() const { return transform->GetLocalPosition(); }
void Animation::TransformTarget::SetLocalPosition(const Vector3f& p) { transform->SetLocalPosition(p); }
Quaternionf Animation::TransformTarget::GetLocalRotation() const { return transform->GetLocalRotation(); }
void Animation::TransformTarget::SetLocalRotation(const Quaternionf& q) { transform->SetLocalRotation(q); }
Vector3f Animation::TransformTarget::GetLocalScale() const { return transform->GetLocalScale(); }
void Animation::TransformTarget::SetLocalScale(const Vector3f& s) { transform->SetLocalScale(s); }

void UpdateSceneAnimations(float deltaTime) {
    // By instance id: an event handler may destroy animations, or add new ones (they wait).
    std::vector<int> ids;
    for (Animation* a : liveAnimations()) ids.push_back(a->GetInstanceID());
    for (int id : ids) {
        Animation* a = dynamic_cast<Animation*>(Object::IDToPointer(id));
        if (!a || !a->GetEnabled()) continue;
        const GameObject* go = a->GetGameObject();
        if (!go || !go->IsActiveInHierarchy()) continue;
        LegacyAnimation& anim = a->m_Animation;
        // Disabled and inactive animations were skipped above, so their automatic start waits for
        // the first pass that gets this far. That pass uses up the one chance even if something is
        // playing already or there is no clip.
        if (!a->m_AutoPlayDone) {
            a->m_AutoPlayDone = true;
            if (anim.GetPlayAutomatically() && anim.GetClip() && !anim.IsPlaying()) anim.PlayDefaultAnimation();
        }
        // A clip started just above already advances by this frame's delta. An event handler may
        // destroy `a` during the call, so nothing after it uses `a`.
        anim.Update(deltaTime);
    }
}

}  // namespace rt
