/*
 * Links transforms into a tree and derives world placement by walking up the parent pointers on
 * each request, with nothing cached. Only local position, rotation and scale are stored, so the
 * world setters convert into the parent's space and then use the local ones. Placement setters
 * finish in MarkChanged, which flags the whole subtree. Reparenting keeps m_Parent and the
 * parent's m_Children in step.
 */
#include "platform/runtime/scene/Transform.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/scene/GameObject.h"

namespace rt {

namespace {
const float kDegToRad = 0.017453292519943295f;
}

Transform::~Transform() {
    SetParent(nullptr);
    // Children stay behind as roots; clearing the pointer keeps their walks up the chain off freed
    // memory.
    for (Transform* child : m_Children) child->m_Parent = nullptr;
}

bool Transform::SetParent(Transform* parent, SetParentOption option) {
    // Climbs from the new parent: meeting this transform means a cycle, which would make walks to
    // the root endless. Null skips the loop.
    for (Transform* p = parent; p; p = p->m_Parent)
        if (p == this) return false;
    // A new parent may change the object's state in its hierarchy: its components' life cycle
    // follows (not while the object is being taken apart).
    GameObject* go = GetGameObject();
    const bool lifeCycle = go && !go->IsBeingDestroyed();
    const bool wasActive = lifeCycle && go->IsActiveInHierarchy();
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix4x4f worldMatrix;
    // World values have to be read while the old parent is still linked, since they are computed
    // through it.
    if (option == kWorldPositionStays) {
        worldMatrix = GetLocalToWorldMatrix();
        worldPosition = GetPosition();
        worldRotation = GetRotation();
    }
    if (m_Parent) {
        std::vector<Transform*>& siblings = m_Parent->m_Children;
        // Erasing before the push_back also covers the same parent given again: the child moves to
        // the end of the list.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_Parent = parent;
    if (parent) parent->m_Children.push_back(this);

    if (option == kWorldPositionStays) {
        // With an unrotated parent at (10, 0, 0) scaled by 2, world (14, 0, 0) becomes local (2,
        // 0, 0).
        m_LocalPosition = parent ? parent->GetWorldToLocalMatrix().MultiplyPoint3(worldPosition) : worldPosition;
        m_LocalRotation = Normalize(parent ? Inverse(parent->GetRotation()) * worldRotation : worldRotation);
        // The local scale: the new local matrix M = parent^-1 * world, with its rotation taken
        // out (R^T M), read on the diagonal. Exact unless the parent's scale skews the child.
        const Matrix4x4f local = parent ? parent->GetWorldToLocalMatrix() * worldMatrix : worldMatrix;
        const Matrix4x4f rotation = QuaternionToMatrix(m_LocalRotation);
        for (int axis = 0; axis < 3; ++axis) {
            // Dot product of column `axis` of R and of M. An unrotated child of world scale 6
            // under an unrotated parent of scale 2 gets 3.
            float s = 0.0f;
            for (int r = 0; r < 3; ++r) s += rotation.Get(r, axis) * local.Get(r, axis);
            m_LocalScale[axis] = s;
        }
    }
    MarkChanged();
    // Comes last so that whatever reacts to the state change finds the new parent and placement.
    if (lifeCycle) go->ActiveInHierarchyChanged(wasActive);
    return true;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(m_Children.size())) return nullptr;
    return m_Children[static_cast<size_t>(index)];
}

Transform* Transform::GetRoot() {
    Transform* t = this;
    while (t->m_Parent) t = t->m_Parent;
    return t;
}

bool Transform::IsChildOf(const Transform& parent) const {
    for (const Transform* t = this; t; t = t->m_Parent)
        if (t == &parent) return true;
    return false;
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* current = this;
    size_t start = 0;
    // On the last part `end` is path.size(), so `start` becomes size + 1 and the loop ends. An
    // empty path gives this transform; ".." at a root gives null.
    while (current && start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        if (part == "..") {
            current = current->m_Parent;
            continue;
        }
        const Transform* next = nullptr;
        for (const Transform* child : current->m_Children) {
            const GameObject* go = child->GetGameObject();
            if (go && go->GetName() == part) {
                next = child;
                break;
            }
        }
        current = next;
    }
    return const_cast<Transform*>(current);
}

void Transform::SetLocalPosition(const Vector3f& p) {
    m_LocalPosition = p;
    MarkChanged();
}

void Transform::SetLocalRotation(const Quaternionf& q) {
    m_LocalRotation = Normalize(q);
    MarkChanged();
}

void Transform::SetLocalScale(const Vector3f& s) {
    m_LocalScale = s;
    MarkChanged();
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale) {
    m_LocalPosition = position;
    m_LocalRotation = Normalize(rotation);
    m_LocalScale = scale;
    MarkChanged();
}

Vector3f Transform::GetLocalEulerAngles() const { return QuaternionToEuler(m_LocalRotation); }

void Transform::SetLocalEulerAngles(const Vector3f& degrees) { SetLocalRotation(EulerToQuaternion(degrees)); }

// The transform's own rotation and scale play no part: only its ancestors' placement acts on its
// local position.
Vector3f Transform::GetPosition() const {
    return m_Parent ? m_Parent->GetLocalToWorldMatrix().MultiplyPoint3(m_LocalPosition) : m_LocalPosition;
}

void Transform::SetPosition(const Vector3f& p) {
    SetLocalPosition(m_Parent ? m_Parent->GetWorldToLocalMatrix().MultiplyPoint3(p) : p);
}

Quaternionf Transform::GetRotation() const {
    Quaternionf q = m_LocalRotation;
    // Ancestors multiply on the left, nearest first: root * ... * parent * local.
    for (const Transform* t = m_Parent; t; t = t->m_Parent) q = t->m_LocalRotation * q;
    return q;
}

void Transform::SetRotation(const Quaternionf& q) {
    // World = parent * local, so local = inverse(parent) * world.
    SetLocalRotation(m_Parent ? Inverse(m_Parent->GetRotation()) * q : q);
}

Vector3f Transform::GetWorldScaleLossy() const {
    Vector3f s = m_LocalScale;
    for (const Transform* t = m_Parent; t; t = t->m_Parent) s = Scale(s, t->m_LocalScale);
    return s;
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

void Transform::RotateAround(const Vector3f& worldAxis, float degrees) {
    const Vector3f axis = NormalizeSafe(worldAxis);
    if (SqrMagnitude(axis) == 0.0f) return;
    // A turn about a world axis goes on the left of the rotation; RotateAroundLocal puts it on the
    // right, which makes the axis local.
    SetRotation(Quaternionf::AxisAngle(axis, degrees * kDegToRad) * GetRotation());
}

void Transform::RotateAroundLocal(const Vector3f& localAxis, float degrees) {
    const Vector3f axis = NormalizeSafe(localAxis);
    if (SqrMagnitude(axis) == 0.0f) return;
    SetLocalRotation(m_LocalRotation * Quaternionf::AxisAngle(axis, degrees * kDegToRad));
}

void Transform::CopyPropertiesFrom(const Component& source) {
    // Parent and children are not copied; a source of another type changes nothing.
    if (const Transform* t = dynamic_cast<const Transform*>(&source))
        SetLocalTRS(t->m_LocalPosition, t->m_LocalRotation, t->m_LocalScale);
}

void Transform::MarkChanged() {
    m_HasChanged = true;
    // Goes on below children already flagged, as a descendant's flag may have been lowered on its
    // own.
    for (Transform* child : m_Children) child->MarkChanged();
}

}  // namespace rt
