/*
 * Keeps a link's two end transforms as instance ids that are looked up on each call, and turns the
 * scene's links into input for the mesh builder. AddSceneOffMeshLinks first gathers links from
 * active objects, then appends a description for each usable one, so it must run before the mesh
 * is built.
 */
#include "platform/runtime/navigation/OffMeshLink.h"

#include <vector>

#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Transform.h"

namespace rt {

namespace {
// Gives null when the id resolves to something other than a Transform.
Transform* transformOf(int instanceID) { return dynamic_cast<Transform*>(Object::IDToPointer(instanceID)); }
}  // namespace

Transform* OffMeshLink::GetStartTransform() const { return transformOf(m_Start); }
void OffMeshLink::SetStartTransform(Transform* transform) { m_Start = transform ? transform->GetInstanceID() : 0; }
Transform* OffMeshLink::GetEndTransform() const { return transformOf(m_End); }
void OffMeshLink::SetEndTransform(Transform* transform) { m_End = transform ? transform->GetInstanceID() : 0; }

void OffMeshLink::CopyPropertiesFrom(const Component& source) {
    Behaviour::CopyPropertiesFrom(source);
    if (const OffMeshLink* link = dynamic_cast<const OffMeshLink*>(&source)) {
        // Copying the ids makes both links share the same end transforms.
        m_Start = link->m_Start;
        m_End = link->m_End;
        m_BiDirectional = link->m_BiDirectional;
    }
}

void AddSceneOffMeshLinks(NavMeshBuildSource& source) {
    std::vector<Component*> links;
    for (GameObject* go : GameObject::GetRoots()) {
        // Depth-first, the object before its children: the scene's order.
        std::vector<Transform*> stack{&go->GetTransform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            const GameObject* object = t->GetGameObject();
            if (object && object->IsActiveInHierarchy()) object->GetComponentsByClassID(kClassOffMeshLink, links);
            const std::vector<Transform*>& children = t->GetChildren();
            // Pushed in reverse so that the first child is popped first and its subtree finishes
            // before the next sibling.
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
        }
    }
    for (Component* c : links) {
        const OffMeshLink* link = static_cast<const OffMeshLink*>(c);
        const Transform* start = link->GetStartTransform();
        const Transform* end = link->GetEndTransform();
        if (!link->GetEnabled() || !start || !end) continue;
        // Radius and area keep the description's defaults, 0.5 and 2.
        NavMeshOffMeshLinkDesc desc;
        desc.start = start->GetPosition();
        desc.end = end->GetPosition();
        desc.bidirectional = link->GetBiDirectional();
        // Lets a link in the mesh be traced back to its component.
        desc.userId = static_cast<uint32_t>(link->GetInstanceID());
        source.offMeshLinks.push_back(desc);
    }
}

}  // namespace rt
