/*
 * Clones scene objects and carries out destruction requests, at once or when they fall due. A
 * clone is built completely without an awake step, then placed, and awakened last, so its scripts
 * find a finished hierarchy. DestroyObjectHighLevel chooses the route by type: game object,
 * component or asset. Delayed requests wait in one list as an instance id and a due time, and
 * ProcessDelayedDestruction hands those that are due and still exist to the same function.
 */
#include "platform/runtime/scene/ObjectUtility.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/player/TimeManager.h"
#include "platform/runtime/scene/GameObject.h"

namespace rt {

namespace {

struct PendingDestruction {
    // An id and not a pointer, because the object may be gone before the time comes.
    int instanceID;
    double time;  // runtime clock seconds at which it is due
};

std::vector<PendingDestruction>& pending() {
    static std::vector<PendingDestruction> list;
    return list;
}

// Copies `source` (and its children) into a new object; the copy is a root unless the caller
// re-parents it.
GameObject* cloneTree(const GameObject& source, const std::string& name) {
    GameObject* copy = GameObject::Create(name);
    copy->SetLayer(source.GetLayer());
    copy->SetTagIndex(source.GetTagIndex());
    // The copy has nothing but its Transform at this point, so a deactivation started here reaches
    // no copied component.
    copy->SetActive(source.IsActive());
    copy->SetIsStatic(source.IsStatic());
    copy->GetTransform().CopyPropertiesFrom(source.GetTransform());
    for (Component* c : source.GetComponents()) {
        if (c == &source.GetTransform()) continue;
        Object* made = ProduceObject(c->GetClassID());
        Component* component = dynamic_cast<Component*>(made);
        if (!component) {
            // A class the registry cannot make (registered without a producer) is left out.
            delete made;
            LogMessage(kLogWarning, "Clone of '%s': a %s cannot be copied", source.GetName().c_str(),
                       ClassIDToString(c->GetClassID()).c_str());
            continue;
        }
        // Values are filled in before the component is attached; the awake step waits for
        // awakenCopy.
        component->CopyPropertiesFrom(*c);
        copy->AddComponentInternal(component);
    }
    for (Transform* child : source.GetTransform().GetChildren()) {
        const GameObject* go = child->GetGameObject();
        if (!go) continue;
        GameObject* childCopy = cloneTree(*go, go->GetName());
        // The child keeps its local values, so it stands to the copied parent as the original
        // child stands to its own, wherever the parent is placed later.
        childCopy->GetTransform().SetParent(&copy->GetTransform(), kLocalPositionStays);
    }
    return copy;
}

// The copy's component that stands where `component` stands in the original.
Component* counterpart(const GameObject& original, const GameObject& copy, const Component& component) {
    const std::vector<Component*>& from = original.GetComponents();
    const std::vector<Component*>& to = copy.GetComponents();
    // Components left out of the copy shift the others: match by position among equal classes.
    int rank = 0;
    // With components Transform, X, Y, X, the second X has rank 1. If Y could not be copied, the
    // copy holds Transform, X, X: its first X lowers the rank to 0 and the second is returned.
    // Null means that the component itself was left out.
    for (Component* c : from) {
        if (c == &component) break;
        if (c->GetClassID() == component.GetClassID()) ++rank;
    }
    for (Component* c : to)
        if (c->GetClassID() == component.GetClassID() && rank-- == 0) return c;
    return nullptr;
}

// Once the copy is complete: every component of it, objects before their children.
void awakenCopy(const GameObject& copy) {
    std::vector<int> objects;
    std::vector<const GameObject*> stack{&copy};
    while (!stack.empty()) {
        const GameObject* go = stack.back();
        stack.pop_back();
        objects.push_back(go->GetInstanceID());
        const std::vector<Transform*>& children = go->GetTransform().GetChildren();
        // Pushed in reverse, so the stack gives the children back in child order: for B, C it
        // pushes C, then B, and B's whole subtree comes out before C.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (const GameObject* child = (*it)->GetGameObject()) stack.push_back(child);
    }
    for (int id : objects) {
        // Component ids are read when the object's turn comes, after the awake steps of the
        // objects before it. There is no test of the active state: components on inactive copies
        // get this step as well.
        std::vector<int> components;
        if (GameObject* go = dynamic_cast<GameObject*>(Object::IDToPointer(id)))
            for (Component* c : go->GetComponents()) components.push_back(c->GetInstanceID());
        for (int cid : components)
            if (Component* c = dynamic_cast<Component*>(Object::IDToPointer(cid))) c->AwakeFromLoad(kAwakeAfterClone);
    }
}

Object* cloneWithPlacement(Object& original, const Vector3f* position, const Quaternionf* rotation) {
    GameObject* go = dynamic_cast<GameObject*>(&original);
    Component* component = dynamic_cast<Component*>(&original);
    // Cloning a component clones its whole game object, children included; the caller gets the
    // matching component of the copy.
    if (component) go = component->GetGameObject();
    if (!go) {
        if (component) return nullptr;  // a component without an object
        // An asset has no place in the scene, so a requested position or rotation is not used.
        return original.CloneAsset();
    }
    GameObject* copy = cloneTree(*go, go->GetName() + "(Clone)");
    Transform& t = copy->GetTransform();
    const Transform& from = go->GetTransform();
    // A root now: its world placement is the original's (or the one asked for).
    t.SetLocalTRS(position ? *position : from.GetPosition(), rotation ? *rotation : from.GetRotation(),
                  from.GetLocalScale());
    Component* result = component ? counterpart(*go, *copy, *component) : nullptr;
    // The id is taken while the copy is certain to exist; after awakenCopy the pointers may no
    // longer be valid.
    const int resultID = component ? (result ? result->GetInstanceID() : 0) : copy->GetInstanceID();
    awakenCopy(*copy);
    // The copies' awake steps may have run scripts that destroyed what is handed back.
    return Object::IDToPointer(resultID);
}

bool isSceneObject(const Object& object) {
    return dynamic_cast<const GameObject*>(&object) || dynamic_cast<const Component*>(&object);
}

}  // namespace

// Null placement pointers stand for the original's own world position and rotation.
Object* CloneObject(Object& original) { return cloneWithPlacement(original, nullptr, nullptr); }

Object* CloneObject(Object& original, const Vector3f& position, const Quaternionf& rotation) {
    return cloneWithPlacement(original, &position, &rotation);
}

void DestroyObjectHighLevel(Object* object, bool allowDestroyingAssets) {
    if (!object) return;
    if (GameObject* go = dynamic_cast<GameObject*>(object)) {
        GameObject::Destroy(go);
        return;
    }
    if (Component* component = dynamic_cast<Component*>(object)) {
        GameObject* go = component->GetGameObject();
        if (go && component == &go->GetTransform()) {
            LogMessage(kLogError, "The Transform of '%s' cannot be destroyed: destroy the game object instead",
                       go->GetName().c_str());
            return;
        }
        if (go) {
            go->DestroyComponent(component);
        } else {
            DestroyDetachedComponent(component);
        }
        return;
    }
    // Tested before the flag, so allowing assets does not lift the protection of persistent
    // objects.
    if (object->IsPersistent()) {
        LogMessage(kLogError, "'%s' (%s) is kept by the runtime and cannot be destroyed", object->GetName().c_str(),
                   ClassIDToString(object->GetClassID()).c_str());
        return;
    }
    if (!allowDestroyingAssets) {
        LogMessage(kLogError, "'%s' (%s) is an asset: destroying it needs the allow-assets flag",
                   object->GetName().c_str(), ClassIDToString(object->GetClassID()).c_str());
        return;
    }
    object->DestroyAsset();
}

void DestroyDetachedComponent(Component* component) {
    if (!component || component->GetGameObject() || component->m_BeingDestroyed) return;
    // Marked before the notice, so a script that destroys the component again from inside it
    // returns at the check above.
    component->m_BeingDestroyed = true;
    const int id = component->GetInstanceID();
    component->WillBeDestroyed();
    // The notice may have deleted the component, so the pointer is only compared here and not
    // followed.
    if (Object::IDToPointer(id) != component) return;
    component->MainThreadCleanup();
    delete component;
}

void DestroyObjectDelayed(Object* object, float seconds) {
    if (!object) return;
    // Any comparison with NaN is false, so the negated test catches it where `seconds <= 0` would
    // not. Zero and negative delays are due at the next ProcessDelayedDestruction.
    if (!(seconds > 0.0f)) seconds = 0.0f;  // NaN too
    pending().push_back({object->GetInstanceID(), GetTimeManager().GetCurTime() + seconds});
}

void ProcessDelayedDestruction() {
    const double now = GetTimeManager().GetCurTime();
    std::vector<PendingDestruction> due;
    std::vector<PendingDestruction>& list = pending();
    // Requests not yet due stay in front and the due ones move behind, both in the order they were
    // made. With now = 5 and times 7, 5, 6, 3 the list becomes 7, 6, then 5, 3; a time equal to
    // now is due.
    auto split = std::stable_partition(list.begin(), list.end(),
                                       [now](const PendingDestruction& p) { return p.time > now; });
    due.assign(split, list.end());
    // Removed from the shared list before anything is destroyed, because scripts run by the
    // destruction may add requests to it. Those wait for the next call.
    list.erase(split, list.end());
    // One at a time by id: destroying one may take others (its children) along.
    for (const PendingDestruction& p : due) {
        Object* object = Object::IDToPointer(p.instanceID);
        // Also covers an object that was requested twice: the second entry finds nothing.
        if (!object) continue;
        // Delayed destruction is what scripts use for everything, assets they made included.
        DestroyObjectHighLevel(object, !isSceneObject(*object));
    }
}

void ClearDelayedDestruction() { pending().clear(); }

void DontDestroyOnLoad(Object* object) {
    if (!object) return;
    GameObject* go = dynamic_cast<GameObject*>(object);
    // A component passes the mark to its game object; an asset has none and is ignored.
    if (Component* component = dynamic_cast<Component*>(object)) go = component->GetGameObject();
    if (go) go->SetDontDestroyOnLoad(true);
}

}  // namespace rt
