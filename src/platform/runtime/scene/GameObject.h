#pragma once
// A game object of the runtime's scene: a name, a layer (0-31), a tag index, an active flag,
// the static flag, the survive-level-load mark, a Transform and the components added to it,
// in the order they were added (the Transform first). The scene keeps every live object in
// the order they were made; the roots in that order, each with its children in child order,
// is the scene's order of searches. Objects belong to the scene, never to their callers:
// they go with `Destroy` (which takes the children along) or with a level unload (unless
// marked to survive it). Main thread only.
//
// The components' life cycle (behaviour/Behaviour.h for what a behaviour does in each step):
// - An object that becomes active in its hierarchy (SetActive, or moved under an active
//   parent) awakens the components of every object that became active with it: its own in
//   component order first, then each child's subtree in child order.
// - An object that becomes inactive in its hierarchy deactivates the components of its
//   descendants first (each child's subtree in child order), then its own in component order.
// - A component added by class name is reset, smart-reset and awakened; one added by type
//   (AddComponent<T>) is awakened.
// - Destroying an object deactivates it (every running component leaves its managers), then
//   gives every component of it and of its descendants the destroy notice, parents before
//   children (the objects are inactive by then), then cleans up and deletes them, children
//   first.
// - Destroying a single component of an active object deactivates it and then gives it the
//   notice while the object is still active; on an inactive object it only gets the notice.
//   Then it is taken off the object, cleaned up and deleted.
// Every step may run scripts that destroy or change objects: the walks go by instance id and
// skip what is gone, and a destruction already under way is not started again.
#include <string>
#include <vector>

#include "platform/runtime/scene/Component.h"
#include "platform/runtime/scene/Transform.h"

namespace rt {

enum PrimitiveType {
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};

class GameObject : public Object {
public:
    // A new active object on layer 0 with a Transform, registered in the scene.
    static GameObject* Create(const std::string& name);
    // The first object active in its hierarchy, in the scene's order, whose name is `name`.
    // A name with "/" is a path from a root instead: the first part names a root object, the
    // rest is resolved by Transform::Find (so ".." works); a leading "/" changes nothing.
    // Null when nothing active matches.
    static GameObject* Find(const std::string& name);
    // The objects active in their hierarchy with that tag, in the scene's order, appended.
    static void FindGameObjectsWithTag(int tag, std::vector<GameObject*>& out);
    // A new object of a primitive type: its name ("Sphere", "Capsule", "Cylinder", "Cube",
    // "Plane", "Quad"), a Transform, a mesh filter with the type's built-in mesh and a mesh
    // renderer with the default material. Null (logged) for another type.
    static GameObject* CreatePrimitive(int type);
    // Destroys the object, its children's objects and all their components.
    static void Destroy(GameObject* object);
    // A level unload: every root object not marked to survive it, with its children.
    static void UnloadLevelObjects();
    // Every object (tests start afresh with it).
    static void DestroyAll();
    static const std::vector<GameObject*>& GetAll();
    // The root objects, in the order they were made.
    static std::vector<GameObject*> GetRoots();

    const std::string& GetName() const override { return m_Name; }
    void SetName(const std::string& name) override { m_Name = name; }
    int GetLayer() const { return m_Layer; }
    // Layers outside 0-31 are refused (logged): layer masks have 32 bits.
    void SetLayer(int layer);
    int GetTagIndex() const { return m_Tag; }
    void SetTagIndex(int tag) { m_Tag = tag; }
    // The tag's name ("" when the index names no tag).
    const std::string& GetTag() const;
    // By name; a name no tag has is refused (false, logged).
    bool SetTag(const std::string& tag);
    bool IsActive() const { return m_Active; }
    // The object's own flag, with the components' life cycle when the hierarchy's state changes.
    void SetActive(bool active);
    // Sets the flag of this object and of every descendant.
    void SetActiveRecursively(bool active);
    // Active itself and every parent active.
    bool IsActiveInHierarchy() const;
    bool IsDontDestroyOnLoad() const { return m_DontDestroyOnLoad; }
    void SetDontDestroyOnLoad(bool keep) { m_DontDestroyOnLoad = keep; }
    bool IsStatic() const { return m_IsStatic; }
    void SetIsStatic(bool isStatic) { m_IsStatic = isStatic; }
    // Static batching takes static objects that draw a mesh: a mesh filter and a renderer.
    bool IsStaticBatchable() const;

    Transform& GetTransform() const { return *m_Transform; }
    // Set once its destruction (or its parent's) has begun.
    bool IsBeingDestroyed() const { return m_BeingDestroyed; }

    // The object takes the component over (a component already attached elsewhere is refused),
    // without any step of its life cycle (a clone awakens its copies once they are complete).
    bool AddComponentInternal(Component* component);
    // A new component of type T, awakened. It may be gone already when its awake step ran a
    // script that destroyed it: check by instance id where that matters.
    template <typename T>
    T* AddComponent() {
        T* component = new T();
        if (!AddComponentInternal(component)) {
            delete component;
            return nullptr;
        }
        const int id = component->GetInstanceID();
        component->AwakeFromLoad(kAwakeAfterAddComponent);
        return dynamic_cast<T*>(Object::IDToPointer(id));
    }
    // A new component of a class by its registered name; null (logged) for a name no class
    // has, a class that is no component or cannot be made, or a second Transform.
    Component* AddComponent(const std::string& className);
    // Destroys a component of this object (the life cycle above); the Transform, a component
    // of another object and one already being destroyed are refused (false).
    bool DestroyComponent(Component* component);
    // The first component of type T (the Transform included), or null.
    template <typename T>
    T* QueryComponent() const {
        for (Component* c : m_Components)
            if (T* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    // The first component of the class or of a class derived from it, or null.
    Component* QueryComponentByClassID(int classID) const;
    // Every component of the class or of a derived class, in component order, appended.
    void GetComponentsByClassID(int classID, std::vector<Component*>& out) const;
    const std::vector<Component*>& GetComponents() const { return m_Components; }

    // Runs the life cycle for a change of the object's state in its hierarchy (a new parent,
    // a flag of its own): `wasActive` is what IsActiveInHierarchy answered before the change.
    void ActiveInHierarchyChanged(bool wasActive);

private:
    explicit GameObject(const std::string& name);
    ~GameObject() override;
    static void DestroyTree(GameObject* object);

    std::string m_Name;
    int m_Layer = 0;
    int m_Tag = 0;
    bool m_Active = true;
    bool m_IsStatic = false;
    bool m_DontDestroyOnLoad = false;
    bool m_BeingDestroyed = false;
    Transform* m_Transform;
    std::vector<Component*> m_Components;  // the Transform first
};

}  // namespace rt
