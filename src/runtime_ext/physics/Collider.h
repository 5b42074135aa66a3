#pragma once
// `Collider` (class id 56, abstract): a component (not a behaviour: it has its own enabled
// switch) that puts one shape into the physics module's query scene so that ray queries find
// its game object. A collider has a shape exactly while it is enabled on a game object active
// in its hierarchy and its class builds one; the shape's user data is the collider, which the
// ray query hands back. Every shape uses the module's default material; a collider's material
// reference is only kept.
//
// The shape is made by the awake step (after loading, on activation, when added) and by
// SetEnabled, and goes with Deactivate, SetEnabled(false) and the destructor. The runtime
// here sends no transform messages, so the shapes follow their transforms another way: before
// each query and on the module's per-frame and fixed-step calls every shape is posed again
// as its transform stands (and resized when the world scale changed).
//
// Stored form after the component part (its game object): `m_Material` (only for classes
// that take a material: "PPtr<PhysicMaterial>", meta flags 2048), `m_IsTrigger` ("bool",
// 2048), `m_Enabled` ("bool", 257), then padding to four bytes.
//
// A shape the physics SDK refuses (a size or pose that is not finite: the SDK reports it) is
// not kept: the collider is then without a shape, which no query hits, until it is made
// again (enabled, activated or awakened). Main thread only.
#include "platform/runtime/math/AABB.h"
#include "platform/runtime/math/Vector.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/Component.h"
#include "platform/runtime/serialize/PPtr.h"
#include "runtime_ext/physics/PhysicMaterial.h"

class PxGeometry;
class PxShape;

class Collider : public rt::Component {
public:
    static constexpr int kClassID = rt::kClassCollider;
    ~Collider() override;

    bool GetEnabled() const { return m_Enabled; }
    // Unchanged: nothing. Otherwise the shape goes, and a new one is made when the game
    // object is active and the collider enabled.
    void SetEnabled(bool enabled);
    bool GetIsTrigger() const { return m_IsTrigger; }
    // Stored only: triggers are ordinary query shapes here.
    void SetIsTrigger(bool trigger) { m_IsTrigger = trigger; }
    // The physic material by instance id (0 for none). A class without materials logs
    // "Setting the Material property is not supported for Colliders of type <name>." and
    // stores it all the same.
    int GetMaterial() const { return m_Material.GetInstanceID(); }
    void SetMaterial(int materialInstanceID);

    // The world bounds: the game object's world position as centre, zero extents.
    rt::AABB GetBounds() const;

    // The query scene's shape, null while there is none.
    PxShape* GetShape() const { return m_Shape; }

    // Brings an existing shape to how its transform stands (posed again, resized when the
    // world scale changed); a shape that should not exist any more goes.
    void SyncShape();
    // SyncShape on every collider of the process.
    static void SyncAllShapes();

    void AwakeFromLoad(rt::AwakeFromLoadMode mode) override;
    void Deactivate(rt::DeactivateOperation operation) override;
    // A clone's collider takes the stored fields of the original's (its size, centre,
    // direction, switches and material); its shape follows at the clone's awake step.
    void CopyPropertiesFrom(const rt::Component& source) override;

    static void RegisterClass();

protected:
    explicit Collider(int classID);
    virtual bool SupportsMaterial() const { return true; }
    // Builds the class's shape (through FinalizeCreate); false when it has none.
    virtual bool Create() = 0;
    // Places the shape's actor as the transform stands; false when the SDK refuses the pose.
    virtual bool Pose() = 0;
    // The world scale changed: the shape's size follows; false when the SDK refuses it.
    virtual bool ScaleChanged() = 0;

    // The physics SDK side of a collider: a static actor at the identity pose with one
    // exclusive shape of `geometry` (default material; simulation, scene-query and
    // visualisation flags), the collider as the shape's user data, the actor in the query
    // scene; then Pose. False, and no shape, when the SDK refuses any part.
    bool FinalizeCreate(const PxGeometry& geometry);
    // Takes the actor out of the scene, releases it (and with it the shape), forgets the shape.
    void Cleanup();
    bool ShouldHaveShape() const;

    // The Collider part of the stored form; the class's own fields follow.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    rt::Vector3f m_PosedScale;  // the world scale the shape was last sized for

private:
    rt::PPtr<PhysicMaterial> m_Material;
    PxShape* m_Shape = nullptr;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
};

template <class TransferFunction>
void Collider::Transfer(TransferFunction& transfer) {
    rt::Component::Transfer(transfer);
    if (SupportsMaterial()) transfer.Transfer(m_Material, "m_Material", 2048);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", 2048);
    transfer.Transfer(m_Enabled, "m_Enabled", 257);
    transfer.Align();
}

void RegisterClass_Collider();
