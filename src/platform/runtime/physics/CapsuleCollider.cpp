// Written by this system over the physics SDK in place of the runtime's own capsule collider.
#include "platform/runtime/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PxPhysics.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/MeshFilter.h"
#include "platform/runtime/scene/Transform.h"

namespace rt {

namespace {

// Floor for the radius and the cylinder length, so a zero scale or size still gives a capsule with
// positive extents.
constexpr float kMinExtent = 0.00001f;

// The local bounds of the object's renderer: those of the mesh it draws.
bool rendererLocalBounds(const GameObject& go, AABB* out) {
    // Both are needed: a mesh filter without a renderer draws nothing, so its bounds don't count.
    if (!go.QueryComponentByClassID(kClassRenderer)) return false;
    const MeshFilter* filter = go.QueryComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->GetSharedMesh() : nullptr;
    if (!mesh) return false;
    *out = mesh->GetBounds();
    return true;
}

PxCapsuleGeometry geometryOf(const CapsuleCollider::Dimensions& d) {
    // The SDK takes half the cylinder's length, without the round caps.
    return PxCapsuleGeometry(d.radius, d.cylinderLength * 0.5f);
}

}  // namespace

CapsuleCollider::CapsuleCollider() : Collider(kClassCapsuleCollider) {}

// Height follows the y scale, radius the larger of the x and z scales, and signs are dropped so
// that mirroring does no harm. Height 2 and radius 0.5 at scale 1 give a cylinder of 2 - 2 * 0.5 =
// 1; at scale (2, 1, 1) the radius is 1, nothing is left between the caps, and the length falls to
// kMinExtent.
CapsuleCollider::Dimensions CapsuleCollider::ComputeDimensions(const Vector3f& s) const {
    const float h = std::max(std::fabs(m_Height * s.y), kMinExtent);
    const float r = std::max(std::max(std::fabs(s.x), std::fabs(s.z)) * m_Radius, kMinExtent);
    return Dimensions{r, std::max(h - 2.0f * r, kMinExtent)};
}

// The SDK's capsule lies along x, so direction 0 needs no turn; 1 turns it 90 degrees about z onto
// y, and 2 turns it -90 degrees about y onto z.
Quaternionf CapsuleCollider::AxisRotation(int direction) {
    const float half = 0.70710678f;  // sin and cos of 45 degrees
    switch (direction) {
        case 1: return Quaternionf(0.0f, 0.0f, half, half);
        case 2: return Quaternionf(0.0f, -half, 0.0f, half);
        default: return Quaternionf::identity();
    }
}

void CapsuleCollider::SmartReset() {
    AABB bounds;
    const GameObject* go = GetGameObject();
    if (!go || !rendererLocalBounds(*go, &bounds)) return;
    // Extents are half sizes: (0.5, 1, 0.3) gives radius 0.5 and height 2.
    m_Radius = std::max(bounds.extent.x, bounds.extent.z);
    m_Height = bounds.extent.y * 2.0f;
    m_Center = bounds.center;
    if (GetShape()) {
        ScaleChanged();
        Pose();
    }
}

void CapsuleCollider::SetRadius(float radius) {
    m_Radius = radius;
    // Resized here because SyncShape only resizes when the world scale changes. Without a shape
    // the field waits for Create.
    if (GetShape()) ScaleChanged();
}

void CapsuleCollider::SetHeight(float height) {
    m_Height = height;
    if (GetShape()) ScaleChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    if (direction < 0 || direction > 2) {
        LogMessage(kLogError, "CapsuleCollider direction must be 0, 1 or 2, not %d", direction);
        return;
    }
    m_Direction = direction;
    if (GetShape()) Pose();
}

void CapsuleCollider::SetCenter(const Vector3f& center) {
    m_Center = center;
    if (GetShape()) Pose();
}

bool CapsuleCollider::Create() {
    // Recorded so that the next SyncShape sees no scale change and skips a resize.
    m_PosedScale = GetTransform()->GetWorldScaleLossy();
    return FinalizeCreate(geometryOf(ComputeDimensions(m_PosedScale)));
}

void CapsuleCollider::Pose() {
    PxShape* shape = GetShape();
    if (!shape || !shape->getActor()) return;
    const Transform& t = *GetTransform();
    const Vector3f p = t.TransformPoint(m_Center);
    // Normalized because the SDK expects a unit quaternion and the product can drift from unit
    // length.
    const Quaternionf q = Normalize(t.GetRotation() * AxisRotation(m_Direction));
    shape->getActor()->setGlobalPose(PxTransform(PxVec3(p.x, p.y, p.z), PxQuat(q.x, q.y, q.z, q.w)));
}

void CapsuleCollider::ScaleChanged() {
    PxShape* shape = GetShape();
    if (!shape) return;
    m_PosedScale = GetTransform()->GetWorldScaleLossy();
    shape->setGeometry(geometryOf(ComputeDimensions(m_PosedScale)));
}

}  // namespace rt
