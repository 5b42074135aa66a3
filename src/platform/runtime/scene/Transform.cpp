#include "platform/runtime/scene/Transform.h"

#include <algorithm>

namespace rt {

Transform::~Transform() {
    SetParent(nullptr);
    for (Transform* child : m_Children) child->m_Parent = nullptr;
}

bool Transform::SetParent(Transform* parent) {
    for (Transform* p = parent; p; p = p->m_Parent)
        if (p == this) return false;
    if (m_Parent) {
        std::vector<Transform*>& siblings = m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_Parent = parent;
    if (parent) parent->m_Children.push_back(this);
    return true;
}

Vector3f Transform::GetPosition() const {
    return m_Parent ? m_Parent->GetLocalToWorldMatrix().MultiplyPoint3(m_LocalPosition) : m_LocalPosition;
}

void Transform::SetPosition(const Vector3f& p) {
    m_LocalPosition = m_Parent ? m_Parent->GetWorldToLocalMatrix().MultiplyPoint3(p) : p;
}

Quaternionf Transform::GetRotation() const {
    Quaternionf q = m_LocalRotation;
    for (const Transform* t = m_Parent; t; t = t->m_Parent) q = t->m_LocalRotation * q;
    return q;
}

void Transform::SetRotation(const Quaternionf& q) {
    m_LocalRotation = Normalize(m_Parent ? Inverse(m_Parent->GetRotation()) * q : q);
}

Matrix4x4f Transform::GetLocalMatrix() const {
    Matrix4x4f m;
    m.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return m;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const {
    return m_Parent ? m_Parent->GetLocalToWorldMatrix() * GetLocalMatrix() : GetLocalMatrix();
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const {
    Matrix4x4f inverse;
    GetLocalToWorldMatrix().Invert(inverse);
    return inverse;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const {
    Matrix4x4f m;
    m.SetTRS(GetPosition(), GetRotation(), Vector3f(1, 1, 1));
    return m;
}

}  // namespace rt
