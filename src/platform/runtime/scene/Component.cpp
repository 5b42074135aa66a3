/*
 * Answers a component's identity, transform and name queries through its game object, with a
 * fallback while it has none.
 */
#include "platform/runtime/scene/Component.h"

#include "platform/runtime/scene/GameObject.h"

namespace rt {

int Component::GetGameObjectInstanceID() const { return m_GameObject ? m_GameObject->GetInstanceID() : 0; }

Transform* Component::GetTransform() const { return m_GameObject ? &m_GameObject->GetTransform() : nullptr; }

const std::string& Component::GetName() const { return m_GameObject ? m_GameObject->GetName() : Object::GetName(); }

void Component::SetName(const std::string& name) {
    // Renames the whole object, and so its other components; without one, the name is dropped.
    if (m_GameObject) m_GameObject->SetName(name);
}

}  // namespace rt
