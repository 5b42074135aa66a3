#pragma once
// `CapsuleCollider` (class id 136): a capsule on a static actor of its own that follows its
// game object. Its size is given in the game object's space: the height (both caps included)
// along the local axis named by the direction (0 x, 1 y, 2 z) and the radius across it,
// around the centre. In the world the capsule takes the transform's scale:
//   h = |height * scale.y|, r = max(|scale.x|, |scale.z|) * radius, L = h - 2r,
// each at least 0.00001; the shape is a capsule of radius r whose cap centres lie L apart.
//
// Stored form: the Collider part (with its material), padding to four bytes, then `m_Radius`
// ("float", meta flags 2048), `m_Height` ("float", 2048), `m_Direction` ("int", 0) and
// `m_Center` ("Vector3f"): 44 bytes. A stored direction outside 0-2 is kept; the capsule then
// lies along the local x axis. Main thread only.
#include "platform/runtime/math/Quaternionf.h"
#include "platform/runtime/math/Vector.h"
#include "platform/runtime/serialize/Transfer.h"
#include "runtime_ext/physics/Collider.h"

class CapsuleCollider : public Collider {
public:
    static constexpr int kClassID = rt::kClassCapsuleCollider;
    CapsuleCollider();
    static rt::Object* PRODUCE(rt::MemLabelId label, rt::ObjectCreationMode mode);
    static void RegisterClass();

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int GetDirection() const { return m_Direction; }
    // 0, 1 or 2; anything else is refused (logged).
    void SetDirection(int direction);
    const rt::Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const rt::Vector3f& center);

    // Added by a script: fitted to the local bounds of the object's renderer when it has one
    // (radius the larger of the x and z half-extents, height twice the y half-extent, centre
    // the bounds' centre); else it keeps the reset values.
    void SmartReset() override;
    // When it has a shape, the four settings are applied again; then the Collider's step.
    void AwakeFromLoad(rt::AwakeFromLoadMode mode) override;

    // The world dimensions the shape gets for a world scale.
    struct Dimensions {
        float radius;
        float cylinderLength;  // the distance between the cap centres
    };
    Dimensions ComputeDimensions(const rt::Vector3f& worldScale) const;
    // The fixed rotation that lays the capsule's own axis (x) along the local axis of
    // `direction`: none for 0, +90 degrees about z for 1, -90 degrees about y for 2.
    static rt::Quaternionf AxisRotation(int direction);

    DECLARE_OBJECT_SERIALIZE()

protected:
    bool Create() override;
    bool Pose() override;
    bool ScaleChanged() override;

private:
    float m_Radius = 0.5f;
    float m_Height = 1.0f;
    int m_Direction = 1;
    rt::Vector3f m_Center;
};

void RegisterClass_CapsuleCollider();
