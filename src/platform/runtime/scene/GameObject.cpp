/*
 * Keeps the list of live game objects and runs searches, activation, component attachment and
 * destruction over it. Create appends to the list and DestroyTree removes from it; the roots are
 * worked out on demand by asking which Transforms have no parent. Life-cycle steps can run
 * scripts, so those walks record instance ids first and look each one up again just before use.
 * SetActive reads the hierarchy state before it changes the flag, and ActiveInHierarchyChanged
 * starts a walk only if that state really changed. Destroy marks the whole tree before anything
 * else, and the mark makes SetActive, AddComponentInternal and DestroyComponent turn down later
 * requests.
 */
#include "platform/runtime/scene/GameObject.h"

#include <algorithm>

#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/BuiltinMeshes.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/MeshFilter.h"
#include "platform/runtime/scene/Renderer.h"
#include "platform/runtime/scene/TagManager.h"

namespace rt {

namespace {
std::vector<GameObject*>& liveObjects() {
    static std::vector<GameObject*> objects;
    return objects;
}

// Depth-first, the object before its children, in child order; stops when `visit` says so.
template <typename Visit>
bool walk(GameObject* object, Visit& visit) {
    // A true from `visit` travels up through every level of the recursion and ends the whole
    // search.
    if (visit(object)) return true;
    for (Transform* child : object->GetTransform().GetChildren())
        if (GameObject* go = child->GetGameObject())
            if (walk(go, visit)) return true;
    return false;
}

template <typename Visit>
void walkScene(Visit visit) {
    for (GameObject* root : GameObject::GetRoots())
        if (walk(root, visit)) return;
}

// Null both when the id no longer resolves and when it names something other than a game object.
GameObject* liveObject(int instanceID) { return dynamic_cast<GameObject*>(Object::IDToPointer(instanceID)); }

// The object and its descendants, the object before its children, in child order; with
// `activeOnly`, subtrees whose root's own flag is off are left out (below the first object).
void collectPreOrder(const GameObject& object, bool activeOnly, std::vector<int>& ids) {
    ids.push_back(object.GetInstanceID());
    for (Transform* child : object.GetTransform().GetChildren()) {
        const GameObject* go = child->GetGameObject();
        // For A with children B (on) and C (off, with a child D that is on), `activeOnly` gives A,
        // B. D stays out because C keeps it inactive whatever happens to A.
        if (go && (!activeOnly || go->IsActive())) collectPreOrder(*go, activeOnly, ids);
    }
}

// The same with every object after its children.
void collectPostOrder(const GameObject& object, bool activeOnly, std::vector<int>& ids) {
    for (Transform* child : object.GetTransform().GetChildren()) {
        const GameObject* go = child->GetGameObject();
        if (go && (!activeOnly || go->IsActive())) collectPostOrder(*go, activeOnly, ids);
    }
    // The first object is added without a look at its flag: deactivateTree runs after that flag
    // may already have been switched off. The tree A, B, C, D above gives B, A.
    ids.push_back(object.GetInstanceID());
}

// A copy of the ids, because a step may add or remove components and so invalidate iterators into
// the object's own list.
std::vector<int> componentIDs(const GameObject& object) {
    std::vector<int> ids;
    for (Component* c : object.GetComponents()) ids.push_back(c->GetInstanceID());
    return ids;
}

// Calls `step` on each component of the object that is still on it, by instance id.
template <typename Step>
void forEachComponent(int objectID, Step step) {
    GameObject* go = liveObject(objectID);
    if (!go) return;
    for (int id : componentIDs(*go)) {
        // Object and component are both looked up anew before each step, since the step before may
        // have destroyed either. The owner test below also skips a component that was taken off
        // the object meanwhile. Components added during the walk are not visited.
        go = liveObject(objectID);
        if (!go) return;
        Component* c = dynamic_cast<Component*>(Object::IDToPointer(id));
        if (c && c->GetGameObject() == go) step(*c, *go);
    }
}

void activateTree(const GameObject& root) {
    std::vector<int> objects;
    // All ids are gathered before the first awake step, so objects that scripts put under the root
    // during the walk are not part of it.
    collectPreOrder(root, true, objects);
    for (int id : objects)
        forEachComponent(id, [](Component& c, GameObject& go) {
            // Asked again for each component: an earlier awake step may have switched the object
            // or a parent off.
            if (go.IsActiveInHierarchy()) c.AwakeFromLoad(kAwakeOnActivation);
        });
}

void deactivateTree(const GameObject& root) {
    std::vector<int> objects;
    collectPostOrder(root, true, objects);
    for (int id : objects)
        forEachComponent(id, [](Component& c, GameObject& go) {
            // Skips objects that a script has made active again since the walk began.
            if (!go.IsActiveInHierarchy()) c.Deactivate(kNormalDeactivate);
        });
}
}  // namespace

GameObject::GameObject(const std::string& name) : Object(kClassGameObject), m_Name(name), m_Transform(new Transform()) {
    // Attached before anything else can be, which puts the Transform first in m_Components; the
    // destructor's order relies on that.
    AddComponentInternal(m_Transform);
}

GameObject::~GameObject() {
    // Children's objects were destroyed first (DestroyTree), so the Transform has none left.
    for (auto it = m_Components.rbegin(); it != m_Components.rend(); ++it) delete *it;
}

GameObject* GameObject::Create(const std::string& name) {
    GameObject* object = new GameObject(name);
    liveObjects().push_back(object);
    return object;
}

std::vector<GameObject*> GameObject::GetRoots() {
    std::vector<GameObject*> roots;
    // The result is a separate vector, so the live list may change while a caller works through
    // the roots.
    for (GameObject* object : liveObjects())
        if (!object->m_Transform->GetParent()) roots.push_back(object);
    return roots;
}

GameObject* GameObject::Find(const std::string& name) {
    GameObject* found = nullptr;
    if (name.find('/') == std::string::npos) {
        walkScene([&](GameObject* go) {
            if (go->m_Name != name || !go->IsActiveInHierarchy()) return false;
            found = go;
            return true;
        });
        return found;
    }
    // "/A/B/C" gives start 1 and slash 2, hence root name "A" and rest "B/C"; "A/B" gives start 0
    // and slash 1, hence "A" and "B". Without a further slash the whole remainder is the root name
    // and the rest is empty.
    const size_t start = name[0] == '/' ? 1 : 0;
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    const std::string rootName = name.substr(start, slash - start);
    const std::string rest = slash < name.size() ? name.substr(slash + 1) : std::string();
    // Several roots may share the name: one whose path leads nowhere, or to an inactive object,
    // does not end the search.
    for (GameObject* root : GetRoots()) {
        if (root->m_Name != rootName) continue;
        Transform* t = root->m_Transform->Find(rest);
        GameObject* go = t ? t->GetGameObject() : nullptr;
        if (go && go->IsActiveInHierarchy()) return go;
    }
    return nullptr;
}

void GameObject::FindGameObjectsWithTag(int tag, std::vector<GameObject*>& out) {
    walkScene([&](GameObject* go) {
        if (go->m_Tag == tag && go->IsActiveInHierarchy()) out.push_back(go);
        // False keeps the walk going, so every match is collected and not just the first.
        return false;
    });
}

GameObject* GameObject::CreatePrimitive(int type) {
    static const char* const kNames[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};
    // Must precede the array access below: kNames is indexed by the type itself, so its order has
    // to follow PrimitiveType (3 gives "Cube").
    if (type < kPrimitiveSphere || type > kPrimitiveQuad) {
        LogMessage(kLogError, "CreatePrimitive: %d is no primitive type", type);
        return nullptr;
    }
    GameObject* object = Create(kNames[type]);
    // AddComponent runs the awake step before it returns, so the filter awakens before its mesh is
    // set.
    object->AddComponent<MeshFilter>()->SetSharedMesh(GetBuiltinPrimitiveMesh(type));
    MeshRenderer* renderer = object->AddComponent<MeshRenderer>();
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(Material::GetDefaultMaterial(), 0);
    return object;
}

void GameObject::DestroyTree(GameObject* object) {
    // A copy of the child list, because destroying the children's objects empties the original
    // during the loop.
    std::vector<Transform*> children = object->m_Transform->GetChildren();
    for (Transform* child : children)
        if (GameObject* go = child->GetGameObject()) DestroyTree(go);
    std::vector<GameObject*>& all = liveObjects();
    // Off the list before the cleanup starts, so searches and GetAll no longer reach the object
    // from here on.
    all.erase(std::remove(all.begin(), all.end(), object), all.end());
    // Every component is cleaned up before the first one is deleted, so a cleanup never runs next
    // to an already deleted sibling.
    for (Component* c : object->m_Components) {
        c->m_BeingDestroyed = true;
        c->MainThreadCleanup();
    }
    delete object;
}

void GameObject::Destroy(GameObject* object) {
    if (!object) return;
    const std::vector<GameObject*>& all = liveObjects();
    // The address is only compared, never followed, so a pointer to an object that has left the
    // list ends here.
    if (std::find(all.begin(), all.end(), object) == all.end()) return;  // already gone
    if (object->m_BeingDestroyed) return;
    const int rootID = object->GetInstanceID();
    std::vector<int> tree;
    // Inactive descendants are included, since they are destroyed and notified as well. The marks
    // are set before any script can run, so a nested Destroy on any object of the tree returns at
    // once.
    collectPreOrder(*object, false, tree);
    for (int id : tree) liveObject(id)->m_BeingDestroyed = true;

    // Deactivated first: every running component leaves its managers.
    const bool wasActive = object->IsActiveInHierarchy();
    // Written directly, because SetActive ignores an object that is marked as being destroyed.
    object->m_Active = false;
    if (wasActive) deactivateTree(*object);
    // The notices, parents before children, on objects that are inactive by now.
    for (int id : tree)
        forEachComponent(id, [](Component& c, GameObject&) { c.WillBeDestroyed(); });
    if (GameObject* root = liveObject(rootID)) DestroyTree(root);
    // Anything a notice moved out of the hierarchy goes too.
    for (int id : tree)
        if (GameObject* rest = liveObject(id)) DestroyTree(rest);
}

void GameObject::UnloadLevelObjects() {
    std::vector<GameObject*> roots;
    // Gathered first, because Destroy edits the live list. The survive mark counts on roots only:
    // a marked child goes with its unmarked root. A root that a script destroys during the loop is
    // caught by the list check in Destroy.
    for (GameObject* object : liveObjects())
        if (!object->m_Transform->GetParent() && !object->m_DontDestroyOnLoad) roots.push_back(object);
    for (GameObject* root : roots) Destroy(root);
}

void GameObject::DestroyAll() {
    while (!liveObjects().empty()) {
        // Starts from the list's front in each round, which also takes in objects that scripts
        // make during the destruction. Climbing to the root hands Destroy a whole tree, so its
        // notices run parents before children.
        GameObject* object = liveObjects().front();
        while (Transform* parent = object->m_Transform->GetParent()) object = parent->GetGameObject();
        Destroy(object);
    }
}

const std::vector<GameObject*>& GameObject::GetAll() { return liveObjects(); }

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer >= 32) {
        LogMessage(kLogError, "A game object's layer must be 0-31; %d refused for '%s'", layer, m_Name.c_str());
        return;
    }
    m_Layer = layer;
}

const std::string& GameObject::GetTag() const { return TagToString(m_Tag); }

bool GameObject::SetTag(const std::string& tag) {
    const int index = StringToTag(tag);
    if (index < 0) {
        LogMessage(kLogError, "Tag '%s' is not defined", tag.c_str());
        return false;
    }
    m_Tag = index;
    return true;
}

void GameObject::SetActive(bool active) {
    if (m_Active == active || m_BeingDestroyed) return;
    // Has to be read before the flag is written. A child switched on under an inactive parent is
    // inactive before and after, so no step runs; it is awakened when the parent becomes active.
    const bool wasActive = IsActiveInHierarchy();
    m_Active = active;
    ActiveInHierarchyChanged(wasActive);
}

void GameObject::ActiveInHierarchyChanged(bool wasActive) {
    if (m_BeingDestroyed) return;
    const bool active = IsActiveInHierarchy();
    if (active == wasActive) return;
    if (active) {
        activateTree(*this);
    } else {
        deactivateTree(*this);
    }
}

void GameObject::SetActiveRecursively(bool active) {
    std::vector<int> objects;
    collectPreOrder(*this, false, objects);
    // Parents come first. Switching on awakens the root with the descendants already on, then each
    // remaining one in its own call. Switching off deactivates the whole active tree in the first
    // call that changes the state, and the later calls only change flags.
    for (int id : objects)
        if (GameObject* go = liveObject(id)) go->SetActive(active);
}

bool GameObject::IsActiveInHierarchy() const {
    // Climbs from the object's own Transform to the root on each call; nothing is cached, so a
    // changed parent or flag counts at once.
    for (const Transform* t = m_Transform; t; t = t->GetParent()) {
        const GameObject* go = t->GetGameObject();
        if (go && !go->m_Active) return false;
    }
    return true;
}

bool GameObject::IsStaticBatchable() const {
    return m_IsStatic && QueryComponent<MeshFilter>() && QueryComponent<Renderer>();
}

// On false the component still belongs to the caller, which has to delete it. Attaching one that
// is already here succeeds without a second entry, even during destruction.
bool GameObject::AddComponentInternal(Component* component) {
    if (!component || (component->m_GameObject && component->m_GameObject != this)) return false;
    if (m_BeingDestroyed && component->m_GameObject != this) {
        LogMessage(kLogError, "'%s' is being destroyed: no component can be added to it", m_Name.c_str());
        return false;
    }
    if (component->m_GameObject == this) return true;
    component->m_GameObject = this;
    m_Components.push_back(component);
    return true;
}

Component* GameObject::AddComponent(const std::string& className) {
    const int classID = StringToClassID(className);
    if (classID < 0 || !IsDerivedFromClassID(classID, kClassComponent)) {
        LogMessage(kLogError, "AddComponent: '%s' is no component class", className.c_str());
        return nullptr;
    }
    // The constructor has already made the one Transform that m_Transform points to.
    if (IsDerivedFromClassID(classID, kClassTransform)) {
        LogMessage(kLogError, "AddComponent: '%s' already has a Transform", m_Name.c_str());
        return nullptr;
    }
    Object* made = ProduceObject(classID);
    Component* component = dynamic_cast<Component*>(made);
    if (!component) {
        // What was produced may be an object that is no component; when nothing was produced,
        // deleting null has no effect.
        delete made;
        LogMessage(kLogError, "AddComponent: '%s' cannot be made", className.c_str());
        return nullptr;
    }
    if (!AddComponentInternal(component)) {
        delete component;
        return nullptr;
    }
    // Read before the steps run, because afterwards `component` may point to a deleted object.
    const int id = component->GetInstanceID();
    component->Reset();
    component->SmartReset();
    component->AwakeFromLoad(kAwakeAfterAddComponent);
    // The awake step may have run a script that destroyed it.
    return dynamic_cast<Component*>(Object::IDToPointer(id));
}

bool GameObject::DestroyComponent(Component* component) {
    if (!component || component == m_Transform || component->m_GameObject != this) return false;
    // Once the object itself is being destroyed, its components are left to DestroyTree.
    if (component->m_BeingDestroyed || m_BeingDestroyed) return false;
    // Set before the first step, so a script that asks for the same destruction again is refused.
    component->m_BeingDestroyed = true;
    const int componentID = component->GetInstanceID();
    const int objectID = GetInstanceID();
    auto alive = [componentID]() { return dynamic_cast<Component*>(Object::IDToPointer(componentID)); };
    // From here on this object may go inside a notice (its component with it): go by id.
    if (IsActiveInHierarchy()) {
        component->Deactivate(kWillDestroySingleComponentDeactivate);
        // True, because the component is gone as requested, though not by this call.
        if (!alive()) return true;
    }
    component->WillBeDestroyed();
    component = alive();
    // From here members are reached through `go` and not `this`, which the notice may have
    // deleted.
    GameObject* go = liveObject(objectID);
    if (!component || !go) return true;
    // Must leave the list before it is deleted, or the object's destructor would delete it a
    // second time.
    go->m_Components.erase(std::remove(go->m_Components.begin(), go->m_Components.end(), component),
                           go->m_Components.end());
    component->m_GameObject = nullptr;
    component->MainThreadCleanup();
    delete component;
    return true;
}

Component* GameObject::QueryComponentByClassID(int classID) const {
    // Derived classes match too, so asking for kClassComponent returns the Transform, the first in
    // the list.
    for (Component* c : m_Components)
        if (IsDerivedFromClassID(c->GetClassID(), classID)) return c;
    return nullptr;
}

void GameObject::GetComponentsByClassID(int classID, std::vector<Component*>& out) const {
    for (Component* c : m_Components)
        if (IsDerivedFromClassID(c->GetClassID(), classID)) out.push_back(c);
}

}  // namespace rt
