#pragma once
// A navigation obstacle (component class 208): a cylinder (centre, radius, height) standing
// where its owner puts it, with the velocity agents steering around it would read. Sizes are
// not negative. Main thread only.
#include "platform/runtime/math/Vector.h"
#include "platform/runtime/navigation/NavMeshTypes.h"
#include "platform/runtime/behaviour/Behaviour.h"

namespace rt {

class NavMeshObstacle : public Behaviour {
public:
    NavMeshObstacle() : Behaviour(kClassNavMeshObstacle) {}

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius > 0.0f ? radius : 0.0f; }
    float GetHeight() const { return m_Height; }
    void SetHeight(float height) { m_Height = height > 0.0f ? height : 0.0f; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    const Vector3f& GetPosition() const { return m_Position; }
    void SetPosition(const Vector3f& position) { m_Position = position; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    void CopyPropertiesFrom(const Component& source) override {
        Behaviour::CopyPropertiesFrom(source);
        if (const NavMeshObstacle* o = dynamic_cast<const NavMeshObstacle*>(&source)) {
            m_Radius = o->m_Radius;
            m_Height = o->m_Height;
            m_Center = o->m_Center;
        }
    }

private:
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    Vector3f m_Center;
    Vector3f m_Position;
    Vector3f m_Velocity;
};

}  // namespace rt
