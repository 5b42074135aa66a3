#pragma once
// A part of a game object. The game object owns its components and destroys them with it.
#include "platform/runtime/core/Object.h"

namespace rt {

class GameObject;

class Component : public Object {
public:
    explicit Component(int classID) : Object(classID) {}
    GameObject* GetGameObject() const { return m_GameObject; }

private:
    friend class GameObject;
    GameObject* m_GameObject = nullptr;
};

}  // namespace rt
