#pragma once
// Position, rotation and scale of a game object, relative to its parent's transform. World
// values are computed from the parent chain on request. Main thread only.
#include <vector>

#include "platform/runtime/math/Matrix4x4f.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/Component.h"

namespace rt {

class Transform : public Component {
public:
    Transform() : Component(kClassTransform) {}
    ~Transform() override;

    Transform* GetParent() const { return m_Parent; }
    // Keeps the local values (the world placement follows the new parent). A parent that
    // is this transform or one of its descendants is refused (false).
    bool SetParent(Transform* parent);
    const std::vector<Transform*>& GetChildren() const { return m_Children; }

    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(const Vector3f& p) { m_LocalPosition = p; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const Quaternionf& q) { m_LocalRotation = Normalize(q); }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalScale(const Vector3f& s) { m_LocalScale = s; }

    Vector3f GetPosition() const;
    void SetPosition(const Vector3f& p);
    Quaternionf GetRotation() const;
    void SetRotation(const Quaternionf& q);

    // Local-to-parent (T * R * S), local-to-world and its inverse.
    Matrix4x4f GetLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    // The world placement without scale: T * R of the world position and rotation.
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;

    // The unit axes of the world rotation: +z forward, +y up, +x right.
    Vector3f GetForward() const { return RotateVectorByQuat(GetRotation(), Vector3f(0, 0, 1)); }
    Vector3f GetUp() const { return RotateVectorByQuat(GetRotation(), Vector3f(0, 1, 0)); }
    Vector3f GetRight() const { return RotateVectorByQuat(GetRotation(), Vector3f(1, 0, 0)); }

private:
    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    Vector3f m_LocalPosition;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalScale = Vector3f(1, 1, 1);
};

}  // namespace rt
