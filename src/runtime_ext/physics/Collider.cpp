/*
 * Manages the life of the one query shape a collider may have. AwakeFromLoad and SetEnabled call
 * the derived class's Create, which supplies the geometry to FinalizeCreate; SyncAllShapes later
 * walks the process-wide list and lets each live shape be resized and posed through the virtual
 * hooks. Failures and deactivation end in Cleanup, which does nothing when there is no shape.
 * m_Shape owns nothing: the actor holds the shape's reference, so releasing the actor ends both.
 */
#include "runtime_ext/physics/Collider.h"

#include <algorithm>
#include <vector>

#include "platform/physics/PxPhysics.h"
#include "platform/runtime/classes/ClassCallbacks.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/serialize/Transfer.h"
#include "runtime_ext/physics/PhysicsManager.h"

namespace {

// Every collider of the process, for the shapes' follow-up.
std::vector<Collider*>& colliders() {
    static std::vector<Collider*>* list = new std::vector<Collider*>();  // colliders may outlive statics
    return *list;
}

}  // namespace

Collider::Collider(int classID) : Component(classID) { colliders().push_back(this); }

Collider::~Collider() {
    // Cleanup is not virtual and calls no hook, which matters here because the derived part is
    // already destroyed.
    Cleanup();
    std::vector<Collider*>& list = colliders();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Collider::RegisterClass() { rt::RegisterClass(kClassID, rt::kClassComponent, "Collider", nullptr, true); }

void RegisterClass_Collider() { rt::RegisterClassCallbacks(Collider::kClassID, &Collider::RegisterClass, nullptr, nullptr, nullptr); }

void Collider::SetEnabled(bool enabled) {
    if (enabled == m_Enabled) return;
    m_Enabled = enabled;
    // m_Enabled is written first because ShouldHaveShape reads it, and the old shape goes first
    // because FinalizeCreate would overwrite m_Shape and lose its actor.
    Cleanup();
    if (ShouldHaveShape()) Create();
}

void Collider::SetMaterial(int materialInstanceID) {
    if (!SupportsMaterial())
        rt::LogMessage(rt::kLogError, "Setting the Material property is not supported for Colliders of type %s.",
                       rt::ClassIDToString(GetClassID()).c_str());
    m_Material.SetInstanceID(materialInstanceID);
}

rt::AABB Collider::GetBounds() const {
    const rt::Transform* t = GetTransform();
    return rt::AABB(t ? t->GetPosition() : rt::Vector3f(), rt::Vector3f());
}

bool Collider::ShouldHaveShape() const {
    const rt::GameObject* go = GetGameObject();
    return m_Enabled && go && go->IsActiveInHierarchy();
}

void Collider::AwakeFromLoad(rt::AwakeFromLoadMode mode) {
    rt::Component::AwakeFromLoad(mode);
    if (ShouldHaveShape()) {
        if (!m_Shape) Create();
    } else {
        Cleanup();
    }
}

void Collider::Deactivate(rt::DeactivateOperation operation) {
    rt::Component::Deactivate(operation);
    Cleanup();
}

void Collider::CopyPropertiesFrom(const rt::Component& source) {
    // The stored fields differ between classes, so a source of another class is ignored.
    if (source.GetClassID() == GetClassID()) rt::CopySerializedFields(const_cast<rt::Component&>(source), *this);
}

void Collider::SyncShape() {
    if (!m_Shape) return;
    if (!ShouldHaveShape()) {
        Cleanup();
        return;
    }
    bool ok = true;
    // ScaleChanged records the new scale, so an unchanged scale costs only this comparison on
    // later passes; the pose is set every time.
    if (GetTransform()->GetWorldScaleLossy() != m_PosedScale) ok = ScaleChanged();
    if (ok) ok = Pose();
    if (!ok) Cleanup();
}

void Collider::SyncAllShapes() {
    // A copy: bringing a shape up to date never adds or removes colliders, but stay safe.
    const std::vector<Collider*> list = colliders();
    for (Collider* c : list) c->SyncShape();
}

bool Collider::FinalizeCreate(const PxGeometry& geometry) {
    PxPhysics* physics = GetPhysics();
    PxScene* scene = GetDynamicsScene1();
    PxMaterial* material = GetDefaultMaterial();
    if (!physics || !scene || !material) return false;
    PxRigidStatic* actor = physics->createRigidStatic(PxTransform());
    if (!actor) return false;
    // The true asks for an exclusive shape. PhysX reports an actor from getActor only for such
    // shapes, and Pose and Cleanup both depend on it.
    PxShape* shape = physics->createShape(
        geometry, *material, true,
        PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eVISUALIZATION);
    if (!shape || !actor->attachShape(*shape)) {
        // m_Shape is not set yet, so Cleanup would do nothing and both objects are released by
        // hand.
        if (shape) shape->release();
        actor->release();
        return false;
    }
    shape->release();  // the actor keeps it
    shape->userData = this;
    // Must be set before Pose, which starts from GetShape, and before Cleanup, which returns early
    // without it.
    m_Shape = shape;
    if (!scene->addActor(*actor) || !Pose()) {
        Cleanup();
        return false;
    }
    return true;
}

void Collider::Cleanup() {
    if (!m_Shape) return;
    PxRigidActor* actor = m_Shape->getActor();
    m_Shape = nullptr;
    if (!actor) return;
    // The actor has no scene when addActor failed; then it is only released.
    if (PxScene* scene = actor->getScene()) scene->removeActor(*actor, true);
    actor->release();
}
