// Written by this system over the physics SDK in place of the runtime's own colliders.
#include "platform/runtime/physics/Collider.h"

#include "platform/physics/PxPhysics.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/physics/PhysicsManager.h"
#include "platform/runtime/scene/GameObject.h"

namespace rt {

// Only the pointer is listed here. The shape can't be made yet, since Create is pure virtual
// during base construction; SyncShape makes it later.
Collider::Collider(int classID) : Component(classID) { GetPhysicsManager().AddCollider(this); }

Collider::~Collider() {
    // Works on base members alone, so it can still run after the derived part is gone.
    Cleanup();
    GetPhysicsManager().RemoveCollider(this);
}

void Collider::SetEnabled(bool enabled) {
    if (enabled == m_Enabled) return;
    m_Enabled = enabled;
    Cleanup();
    if (ShouldHaveShape()) Create();
}

void Collider::SetMaterial(int materialInstanceID) {
    if (!SupportsMaterial())
        LogMessage(kLogError, "Setting the Material property is not supported for Colliders of type %s.",
                   ClassIDToString(GetClassID()).c_str());
    m_Material = materialInstanceID;
}

AABB Collider::GetBounds() const {
    const Transform* t = GetTransform();
    return AABB(t ? t->GetPosition() : Vector3f(), Vector3f());
}

bool Collider::ShouldHaveShape() const {
    const GameObject* go = GetGameObject();
    return m_Enabled && go && go->IsActiveInHierarchy();
}

// A shape whose creation failed leaves m_Shape null, so each later sync tries again.
void Collider::SyncShape() {
    if (!ShouldHaveShape()) {
        Cleanup();
        return;
    }
    if (!m_Shape) {
        Create();
        return;
    }
    // Resizing is limited to real scale changes, while the pose is written every time because
    // nothing reports a moved transform.
    if (GetTransform()->GetWorldScaleLossy() != m_PosedScale) ScaleChanged();
    Pose();
}

bool Collider::FinalizeCreate(const PxGeometry& geometry) {
    PxPhysics* physics = GetPhysics();
    PxScene* scene = GetDynamicsScene1();
    PxMaterial* material = GetDefaultMaterial();
    // All three stay null until InitializeClass has made them; a collider synced before that
    // simply has no shape.
    if (!physics || !scene || !material) return false;
    PxRigidStatic* actor = physics->createRigidStatic(PxTransform());
    if (!actor) return false;
    PxShape* shape = physics->createShape(
        geometry, *material, true,
        PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eVISUALIZATION);
    // Until m_Shape is set Cleanup can't find these objects, so this path releases them by hand.
    if (!shape || !actor->attachShape(*shape)) {
        if (shape) shape->release();
        actor->release();
        return false;
    }
    // Attaching took a second reference; dropping the creation reference makes the shape die with
    // its actor.
    shape->release();  // the actor keeps it
    shape->userData = this;
    m_Shape = shape;
    // Cleanup copes with an actor that is in no scene: it skips the removal and only releases.
    if (!scene->addActor(*actor)) {
        Cleanup();
        return false;
    }
    // Must follow the m_Shape assignment, since Pose reaches the actor through GetShape.
    Pose();
    return true;
}

void Collider::Cleanup() {
    if (!m_Shape) return;
    PxRigidActor* actor = m_Shape->getActor();
    // Cleared before the release, which destroys the shape too, so no dangling pointer remains.
    m_Shape = nullptr;
    if (!actor) return;
    if (PxScene* scene = actor->getScene()) scene->removeActor(*actor, true);
    actor->release();
}

}  // namespace rt
