#pragma once
// Position, rotation and scale of a game object, relative to its parent's transform, with
// the ordered list of its children. World values are computed from the parent chain on
// request. Angles the scripts see (Euler angles, rotations about an axis) are in degrees.
// Every change of a transform's placement raises the has-changed flag of that transform and
// of all its descendants; only SetHasChanged lowers it. Main thread only.
#include <string>
#include <vector>

#include "platform/runtime/math/Matrix4x4f.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/Component.h"

namespace rt {

enum SetParentOption {
    kLocalPositionStays = 0,  // the local values are kept; the world placement follows the parent
    kWorldPositionStays = 1,  // the world position, rotation and scale are kept (scale as far as
                              // the new parent's scale lets a local scale express it)
};

class Transform : public Component {
public:
    Transform() : Component(kClassTransform) {}
    ~Transform() override;

    // ---- hierarchy ----
    Transform* GetParent() const { return m_Parent; }
    // Null makes the transform a root. A parent that is this transform or one of its
    // descendants is refused (false); the child goes to the end of the new parent's list.
    bool SetParent(Transform* parent, SetParentOption option = kLocalPositionStays);
    const std::vector<Transform*>& GetChildren() const { return m_Children; }
    int GetChildCount() const { return static_cast<int>(m_Children.size()); }
    // Null outside 0 .. count - 1.
    Transform* GetChild(int index) const;
    // The topmost ancestor (the transform itself at the root).
    Transform* GetRoot();
    // True when `parent` is this transform or one of its ancestors.
    bool IsChildOf(const Transform& parent) const;
    // The transform at a path relative to this one: names separated by "/" (each the first
    // child of that name), ".." for the parent; empty parts are skipped. Null when a part
    // does not resolve.
    Transform* Find(const std::string& path) const;

    // ---- local placement ----
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(const Vector3f& p);
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const Quaternionf& q);
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalScale(const Vector3f& s);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Degrees, each in [0, 360), in the order of EulerToQuaternion.
    Vector3f GetLocalEulerAngles() const;
    void SetLocalEulerAngles(const Vector3f& degrees);

    // ---- world placement ----
    Vector3f GetPosition() const;
    void SetPosition(const Vector3f& p);
    Quaternionf GetRotation() const;
    void SetRotation(const Quaternionf& q);
    // The world scale as if no rotation skewed it: the product of the local scales.
    Vector3f GetWorldScaleLossy() const;

    // Local-to-parent (T * R * S), local-to-world and its inverse.
    Matrix4x4f GetLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    // The world placement without scale: T * R of the world position and rotation.
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;

    // Points go through the whole placement (scale included); directions only through the
    // world rotation.
    Vector3f TransformPoint(const Vector3f& p) const { return GetLocalToWorldMatrix().MultiplyPoint3(p); }
    Vector3f InverseTransformPoint(const Vector3f& p) const { return GetWorldToLocalMatrix().MultiplyPoint3(p); }
    Vector3f TransformDirection(const Vector3f& d) const { return RotateVectorByQuat(GetRotation(), d); }
    Vector3f InverseTransformDirection(const Vector3f& d) const {
        return RotateVectorByQuat(Inverse(GetRotation()), d);
    }

    // Turns the transform about its own position: by a world axis, or by an axis of its own
    // local space. A zero axis changes nothing.
    void RotateAround(const Vector3f& worldAxis, float degrees);
    void RotateAroundLocal(const Vector3f& localAxis, float degrees);

    // The unit axes of the world rotation: +z forward, +y up, +x right.
    Vector3f GetForward() const { return RotateVectorByQuat(GetRotation(), Vector3f(0, 0, 1)); }
    Vector3f GetUp() const { return RotateVectorByQuat(GetRotation(), Vector3f(0, 1, 0)); }
    Vector3f GetRight() const { return RotateVectorByQuat(GetRotation(), Vector3f(1, 0, 0)); }

    bool GetHasChanged() const { return m_HasChanged; }
    void SetHasChanged(bool changed) { m_HasChanged = changed; }

    void CopyPropertiesFrom(const Component& source) override;

private:
    // This transform and every descendant moved.
    void MarkChanged();

    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    Vector3f m_LocalPosition;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalScale = Vector3f(1, 1, 1);
    bool m_HasChanged = true;
};

}  // namespace rt
