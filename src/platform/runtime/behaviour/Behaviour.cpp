/*
 * Keeps a component's manager membership in step with whether it should run. Loading and
 * SetEnabled go through UpdateManagerState, which acts only on a change, while Deactivate leaves
 * unconditionally.
 */
#include "platform/runtime/behaviour/Behaviour.h"

#include "platform/runtime/scene/GameObject.h"

namespace rt {

bool Behaviour::ShouldRun() const {
    const GameObject* go = GetGameObject();
    return m_Enabled && go && go->IsActiveInHierarchy();
}

void Behaviour::UpdateManagerState() {
    const bool shouldRun = ShouldRun();
    if (shouldRun && !m_IsAddedToManager) {
        // Set before the virtual call, so an override that calls SetEnabled sees the new state and
        // does not join twice.
        m_IsAddedToManager = true;
        AddToManager();
    } else if (!shouldRun && m_IsAddedToManager) {
        m_IsAddedToManager = false;
        RemoveFromManager();
    }
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode) {
    Component::AwakeFromLoad(mode);
    UpdateManagerState();
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == m_Enabled) return;
    m_Enabled = enabled;
    UpdateManagerState();
}

void Behaviour::Deactivate(DeactivateOperation operation) {
    Component::Deactivate(operation);
    if (!m_IsAddedToManager) return;
    m_IsAddedToManager = false;
    RemoveFromManager();
}

}  // namespace rt
