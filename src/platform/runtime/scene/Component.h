#pragma once
// A part of a game object. The game object owns its components and destroys them with it.
// A component's name is its game object's name.
//
// Its serialized part is the reference to its game object ("m_GameObject"). The game object's
// component list is what attaches a component, so a read or a remap of that reference never
// moves the component to another object: the stand-in makes scenes in code, never from files.
#include "platform/runtime/core/Object.h"
#include "platform/runtime/serialize/PPtr.h"

namespace rt {

class GameObject;
class Transform;

// Why a component is deactivated.
enum DeactivateOperation {
    kNormalDeactivate = 0,                      // its game object became inactive in its hierarchy
    kWillDestroySingleComponentDeactivate = 1,  // it is destroyed on its own
};

class Component : public Object {
public:
    explicit Component(int classID) : Object(classID) {}
    GameObject* GetGameObject() const { return m_GameObject; }
    // 0 while it has none.
    int GetGameObjectInstanceID() const;
    // The transform of the component's game object; null while it has none.
    Transform* GetTransform() const;

    const std::string& GetName() const override;
    void SetName(const std::string& name) override;

    // A clone takes the source's settings (the game object is the clone's own).
    virtual void CopyPropertiesFrom(const Component& source) { (void)source; }
    // Called when a script adds the component by class name, once it is on its game object:
    // a class may fit its settings to the object (a collider to the renderer's bounds).
    virtual void SmartReset() {}
    // Its game object became inactive, or the component is about to go on its own.
    virtual void Deactivate(DeactivateOperation operation) { (void)operation; }

    // Set once its destruction has begun (its notices may be running): a second request to
    // destroy it is refused.
    bool IsBeingDestroyed() const { return m_BeingDestroyed; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    friend class GameObject;
    friend void DestroyDetachedComponent(Component* component);
    GameObject* m_GameObject = nullptr;
    bool m_BeingDestroyed = false;
};

template <class TransferFunction>
void Component::Transfer(TransferFunction& transfer) {
    PPtr<GameObject> gameObject(GetGameObjectInstanceID());
    transfer.Transfer(gameObject, "m_GameObject");
}

}  // namespace rt
