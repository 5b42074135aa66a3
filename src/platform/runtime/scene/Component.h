#pragma once
// A part of a game object. The game object owns its components and destroys them with it.
// A component's name is its game object's name.
#include "platform/runtime/core/Object.h"

namespace rt {

class GameObject;
class Transform;

class Component : public Object {
public:
    explicit Component(int classID) : Object(classID) {}
    GameObject* GetGameObject() const { return m_GameObject; }
    // The transform of the component's game object; null while it has none.
    Transform* GetTransform() const;

    const std::string& GetName() const override;
    void SetName(const std::string& name) override;

    // A clone takes the source's settings (the game object is the clone's own).
    virtual void CopyPropertiesFrom(const Component& source) { (void)source; }

private:
    friend class GameObject;
    GameObject* m_GameObject = nullptr;
};

}  // namespace rt
