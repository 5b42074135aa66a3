#include "platform/runtime/scene/GameObject.h"

#include <algorithm>

#include "platform/runtime/scene/ClassIDs.h"

namespace rt {

namespace {
std::vector<GameObject*>& liveObjects() {
    static std::vector<GameObject*> objects;
    return objects;
}
}  // namespace

GameObject::GameObject(const std::string& name) : Object(kClassGameObject), m_Name(name), m_Transform(new Transform()) {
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

GameObject* GameObject::Find(const std::string& name) {
    for (GameObject* object : liveObjects())
        if (object->m_Name == name && object->IsActiveInHierarchy()) return object;
    return nullptr;
}

void GameObject::DestroyTree(GameObject* object) {
    std::vector<Transform*> children = object->m_Transform->GetChildren();
    for (Transform* child : children)
        if (GameObject* go = child->GetGameObject()) DestroyTree(go);
    std::vector<GameObject*>& all = liveObjects();
    all.erase(std::remove(all.begin(), all.end(), object), all.end());
    delete object;
}

void GameObject::Destroy(GameObject* object) {
    if (!object) return;
    const std::vector<GameObject*>& all = liveObjects();
    if (std::find(all.begin(), all.end(), object) == all.end()) return;  // already gone
    DestroyTree(object);
}

void GameObject::UnloadLevelObjects() {
    std::vector<GameObject*> roots;
    for (GameObject* object : liveObjects())
        if (!object->m_Transform->GetParent() && !object->m_DontDestroyOnLoad) roots.push_back(object);
    for (GameObject* root : roots) Destroy(root);
}

void GameObject::DestroyAll() {
    while (!liveObjects().empty()) {
        GameObject* object = liveObjects().front();
        while (Transform* parent = object->m_Transform->GetParent()) object = parent->GetGameObject();
        Destroy(object);
    }
}

const std::vector<GameObject*>& GameObject::GetAll() { return liveObjects(); }

void GameObject::SetLayer(int layer) {
    if (layer >= 0 && layer < 32) m_Layer = layer;
}

bool GameObject::IsActiveInHierarchy() const {
    for (const Transform* t = m_Transform; t; t = t->GetParent()) {
        const GameObject* go = t->GetGameObject();
        if (go && !go->m_Active) return false;
    }
    return true;
}

bool GameObject::AddComponentInternal(Component* component) {
    if (!component || (component->m_GameObject && component->m_GameObject != this)) return false;
    if (component->m_GameObject == this) return true;
    component->m_GameObject = this;
    m_Components.push_back(component);
    return true;
}

}  // namespace rt
