#pragma once
// The collider base: a component (not a behaviour: it has its own enabled switch) that puts
// one shape into the physics module's query scene so that ray queries find its game object.
// A collider has a shape exactly while it is enabled on a game object active in its
// hierarchy and its class builds one; the shape's user data is the collider, which the ray
// query hands back. Every shape uses the module's default material; a collider's material
// reference is only kept. Main thread only.
#include "platform/runtime/math/AABB.h"
#include "platform/runtime/math/Vector.h"
#include "platform/runtime/scene/Component.h"

class PxGeometry;
class PxShape;

namespace rt {

enum : int { kClassCollider = 56 };

class Collider : public Component {
public:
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
    int GetMaterial() const { return m_Material; }
    void SetMaterial(int materialInstanceID);

    // The world bounds: the game object's world position as centre, zero extents.
    AABB GetBounds() const;

    // The query scene's shape, null while there is none.
    PxShape* GetShape() const { return m_Shape; }

    // Brings the shape to how the collider, its game object and its transform stand: made
    // when it should exist and does not, removed when it should not, else posed again (and
    // resized when the world scale changed). The physics manager runs it before each query.
    void SyncShape();

protected:
    explicit Collider(int classID);
    virtual bool SupportsMaterial() const { return true; }
    // Builds the class's shape (through FinalizeCreate); false when it has none.
    virtual bool Create() = 0;
    // Places the shape's actor as the transform stands.
    virtual void Pose() = 0;
    // The world scale changed: the shape's size follows.
    virtual void ScaleChanged() = 0;

    // The physics SDK side of a collider: a static actor at the identity pose with one
    // exclusive shape of `geometry` (default material; simulation, scene-query and
    // visualisation flags), the collider as the shape's user data, the actor in the query
    // scene; then Pose. False, and no shape, when the SDK refuses any part.
    bool FinalizeCreate(const PxGeometry& geometry);
    // Takes the actor out of the scene, releases it (and with it the shape), forgets the shape.
    void Cleanup();
    bool ShouldHaveShape() const;

    Vector3f m_PosedScale;  // the world scale the shape was last sized for

private:
    int m_Material = 0;
    PxShape* m_Shape = nullptr;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
};

}  // namespace rt
