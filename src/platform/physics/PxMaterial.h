#pragma once
// A surface material: friction and restitution. A counted reference: creation holds one and
// every shape made with it holds one. Nothing in a scene that is never stepped reads the
// values. Main thread only.
#include <cstdint>

class PxPhysics;
class PxShape;

class PxMaterial {
public:
    float getStaticFriction() const { return m_StaticFriction; }
    float getDynamicFriction() const { return m_DynamicFriction; }
    float getRestitution() const { return m_Restitution; }
    uint32_t getReferenceCount() const { return m_RefCount; }
    void release();

private:
    friend class PxPhysics;
    friend class PxShape;
    PxMaterial(float staticFriction, float dynamicFriction, float restitution)
        : m_StaticFriction(staticFriction), m_DynamicFriction(dynamicFriction), m_Restitution(restitution) {}
    ~PxMaterial() = default;

    float m_StaticFriction;
    float m_DynamicFriction;
    float m_Restitution;
    uint32_t m_RefCount = 1;
};
