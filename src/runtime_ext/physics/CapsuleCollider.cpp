/*
 * Turns a stored radius, height, direction and centre into a PhysX capsule and keeps a live shape
 * in step with them. Create sizes the geometry from the world scale and hands it to
 * Collider::FinalizeCreate, which calls back into Pose to place it. From then on size changes go
 * through ScaleChanged and placement changes through Pose. The setters store the value first, push
 * it to a live shape, and drop that shape with Cleanup when the push fails; without a shape they
 * only store, and a later Create picks the values up.
 */
#include "runtime_ext/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PxPhysics.h"
#include "platform/runtime/classes/ClassCallbacks.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/MeshFilter.h"
#include "platform/runtime/scene/Transform.h"
#include "platform/runtime/serialize/MathSerializeTraits.h"

namespace {

constexpr float kMinExtent = 0.00001f;

// The local bounds of the object's renderer: those of the mesh it draws.
bool rendererLocalBounds(const rt::GameObject& go, rt::AABB* out) {
    if (!go.QueryComponentByClassID(rt::kClassRenderer)) return false;
    const rt::MeshFilter* filter = go.QueryComponent<rt::MeshFilter>();
    const rt::Mesh* mesh = filter ? filter->GetSharedMesh() : nullptr;
    if (!mesh) return false;
    *out = mesh->GetBounds();
    return true;
}

PxCapsuleGeometry geometryOf(const CapsuleCollider::Dimensions& d) {
    // PhysX takes half the distance between the cap centres, so a cylinderLength of 1 is passed as
    // 0.5.
    return PxCapsuleGeometry(d.radius, d.cylinderLength * 0.5f);
}

}  // namespace

template <class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer) {
    Collider::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_Height, "m_Height", 2048);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

CapsuleCollider::CapsuleCollider() : Collider(kClassID) {}

rt::Object* CapsuleCollider::PRODUCE(rt::MemLabelId, rt::ObjectCreationMode) { return new CapsuleCollider(); }

void CapsuleCollider::RegisterClass() {
    rt::RegisterClass(kClassID, Collider::kClassID, "CapsuleCollider", &PRODUCE, false,
                      static_cast<int>(sizeof(CapsuleCollider)));
}

void RegisterClass_CapsuleCollider() {
    rt::RegisterClassCallbacks(CapsuleCollider::kClassID, &CapsuleCollider::RegisterClass, nullptr, nullptr, nullptr);
}

CapsuleCollider::Dimensions CapsuleCollider::ComputeDimensions(const rt::Vector3f& s) const {
    const float h = std::max(std::fabs(m_Height * s.y), kMinExtent);
    // With radius 0.5, height 1 and scale (2, 3, 1): h = 3, r = 2 * 0.5 = 1, length 3 - 2 = 1. At
    // scale (1, 1, 1) the caps use up the whole height, 1 - 2 * 0.5 = 0, and the length becomes
    // kMinExtent. A radius or height that is not a number passes through std::max, because it
    // stands first, and is left for isValid to refuse.
    const float r = std::max(std::max(std::fabs(s.x), std::fabs(s.z)) * m_Radius, kMinExtent);
    return Dimensions{r, std::max(h - 2.0f * r, kMinExtent)};
}

rt::Quaternionf CapsuleCollider::AxisRotation(int direction) {
    const float half = 0.70710678f;  // sin and cos of 45 degrees
    switch (direction) {
        // A quaternion holds half the angle of its turn, so 45 degrees here makes a quarter turn:
        // (1, 0, 0) goes to (0, 1, 0).
        case 1: return rt::Quaternionf(0.0f, 0.0f, half, half);
        case 2: return rt::Quaternionf(0.0f, -half, 0.0f, half);
        default: return rt::Quaternionf::identity();
    }
}

void CapsuleCollider::SmartReset() {
    rt::AABB bounds;
    const rt::GameObject* go = GetGameObject();
    if (!go || !rendererLocalBounds(*go, &bounds)) return;
    // Extents are half sizes: (1, 2, 0.5) gives radius 1 and height 4.
    m_Radius = std::max(bounds.extent.x, bounds.extent.z);
    m_Height = bounds.extent.y * 2.0f;
    m_Center = bounds.center;
    // The fields were written directly, so a live shape is resized and then posed once here; if
    // either step fails it is dropped.
    if (GetShape() && !(ScaleChanged() && Pose())) Cleanup();
}

void CapsuleCollider::AwakeFromLoad(rt::AwakeFromLoadMode mode) {
    // This runs before the base step on purpose: if a setter drops the shape,
    // Collider::AwakeFromLoad finds none and tries Create again. Without a shape the loaded fields
    // are already in place for Create.
    if (GetShape()) {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        SetDirection(m_Direction);
    }
    Collider::AwakeFromLoad(mode);
}

void CapsuleCollider::SetRadius(float radius) {
    m_Radius = radius;
    if (GetShape() && !ScaleChanged()) Cleanup();
}

void CapsuleCollider::SetHeight(float height) {
    m_Height = height;
    if (GetShape() && !ScaleChanged()) Cleanup();
}

void CapsuleCollider::SetDirection(int direction) {
    if (direction < 0 || direction > 2) {
        rt::LogMessage(rt::kLogError, "CapsuleCollider direction must be 0, 1 or 2, not %d", direction);
        return;
    }
    m_Direction = direction;
    if (GetShape() && !Pose()) Cleanup();
}

void CapsuleCollider::SetCenter(const rt::Vector3f& center) {
    m_Center = center;
    if (GetShape() && !Pose()) Cleanup();
}

bool CapsuleCollider::Create() {
    // Recorded so that SyncShape does not resize again until the scale differs from this one.
    m_PosedScale = GetTransform()->GetWorldScaleLossy();
    return FinalizeCreate(geometryOf(ComputeDimensions(m_PosedScale)));
}

bool CapsuleCollider::Pose() {
    PxShape* shape = GetShape();
    if (!shape || !shape->getActor()) return false;
    const rt::Transform& t = *GetTransform();
    const rt::Vector3f p = t.TransformPoint(m_Center);
    // The right-hand factor applies first: the capsule is laid along its local axis, then turned
    // with the object. Normalised because PhysX accepts only unit quaternions.
    const rt::Quaternionf q = rt::Normalize(t.GetRotation() * AxisRotation(m_Direction));
    const PxTransform pose(PxVec3(p.x, p.y, p.z), PxQuat(q.x, q.y, q.z, q.w));
    shape->getActor()->setGlobalPose(pose);  // a pose the SDK refuses is reported by it
    // setGlobalPose returns nothing, so success is judged from the pose itself.
    return pose.isValid();
}

bool CapsuleCollider::ScaleChanged() {
    PxShape* shape = GetShape();
    if (!shape) return false;
    // The radius and height setters come here too, so the scale is read afresh even when it has
    // not changed.
    m_PosedScale = GetTransform()->GetWorldScaleLossy();
    const PxCapsuleGeometry geometry = geometryOf(ComputeDimensions(m_PosedScale));
    shape->setGeometry(geometry);  // a size the SDK refuses is reported by it
    return geometry.isValid();
}
