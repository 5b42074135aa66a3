#pragma once
// A game object of the runtime's scene: a name, a layer (0-31), a tag, an active flag, the
// survive-level-load mark, a Transform and the components added to it. The scene keeps
// every live object; `Find` looks one up by name. Objects belong to the scene, never to
// their callers: they go with `Destroy` (which takes the children along) or with a level
// unload (unless marked to survive it). Main thread only.
#include <string>
#include <vector>

#include "platform/runtime/scene/Component.h"
#include "platform/runtime/scene/Transform.h"

namespace rt {

class GameObject : public Object {
public:
    // A new active object on layer 0 with a Transform, registered in the scene.
    static GameObject* Create(const std::string& name);
    // The first active object (active in its hierarchy) of that name, or null.
    static GameObject* Find(const std::string& name);
    // Destroys the object, its children's objects and all their components.
    static void Destroy(GameObject* object);
    // A level unload: every root object not marked to survive it, with its children.
    static void UnloadLevelObjects();
    // Every object (tests start afresh with it).
    static void DestroyAll();
    static const std::vector<GameObject*>& GetAll();

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    int GetLayer() const { return m_Layer; }
    // Layers outside 0-31 are refused.
    void SetLayer(int layer);
    const std::string& GetTag() const { return m_Tag; }
    void SetTag(const std::string& tag) { m_Tag = tag; }
    bool IsActive() const { return m_Active; }
    void SetActive(bool active) { m_Active = active; }
    // Active itself and every parent active.
    bool IsActiveInHierarchy() const;
    bool IsDontDestroyOnLoad() const { return m_DontDestroyOnLoad; }
    void SetDontDestroyOnLoad(bool keep) { m_DontDestroyOnLoad = keep; }

    Transform& GetTransform() const { return *m_Transform; }

    // The object takes the component over (a component already attached elsewhere is refused).
    bool AddComponentInternal(Component* component);
    template <typename T>
    T* AddComponent() {
        T* component = new T();
        AddComponentInternal(component);
        return component;
    }
    // The first component of type T (the Transform included), or null.
    template <typename T>
    T* QueryComponent() const {
        for (Component* c : m_Components)
            if (T* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    const std::vector<Component*>& GetComponents() const { return m_Components; }

private:
    explicit GameObject(const std::string& name);
    ~GameObject() override;
    static void DestroyTree(GameObject* object);

    std::string m_Name;
    int m_Layer = 0;
    std::string m_Tag = "Untagged";
    bool m_Active = true;
    bool m_DontDestroyOnLoad = false;
    Transform* m_Transform;
    std::vector<Component*> m_Components;  // the Transform first
};

}  // namespace rt
