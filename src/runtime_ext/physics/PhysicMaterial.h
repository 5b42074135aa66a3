#pragma once
// `PhysicMaterial` (class id 134): the friction and bounce settings of a surface, kept as an
// asset. Nothing here hands them to the physics SDK: every shape uses the module's default
// material. The setters (and the awake step after a load, which passes the stored values
// through them) keep the values in range: a friction that is negative (or not a number)
// becomes 0, a bounciness outside 0 to 1 is clamped, each logged as "Physics material <name>
// cannot have <field> = <value>".
//
// Stored form after the name (`m_Name` and padding): `dynamicFriction`, `staticFriction`,
// `bounciness` (older data: "bouncyness"), each "float" with meta flags 2048,
// `frictionCombine` and `bounceCombine` ("int"), `frictionDirection2` ("Vector3f"),
// `dynamicFriction2` and `staticFriction2` ("float"): 40 bytes. Main thread only.
#include "platform/runtime/core/NamedObject.h"
#include "platform/runtime/math/Vector.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/serialize/PPtr.h"
#include "platform/runtime/serialize/Transfer.h"

class PhysicMaterial : public rt::NamedObject {
public:
    static constexpr int kClassID = rt::kClassPhysicMaterial;
    PhysicMaterial();
    static rt::Object* PRODUCE(rt::MemLabelId label, rt::ObjectCreationMode mode);
    // Also declares the older name of `bounciness`.
    static void RegisterClass();

    float GetDynamicFriction() const { return m_DynamicFriction; }
    void SetDynamicFriction(float value);
    float GetStaticFriction() const { return m_StaticFriction; }
    void SetStaticFriction(float value);
    float GetBounciness() const { return m_Bounciness; }
    void SetBounciness(float value);
    float GetDynamicFriction2() const { return m_DynamicFriction2; }
    void SetDynamicFriction2(float value);
    float GetStaticFriction2() const { return m_StaticFriction2; }
    void SetStaticFriction2(float value);
    int GetFrictionCombine() const { return m_FrictionCombine; }
    void SetFrictionCombine(int mode) { m_FrictionCombine = mode; }
    int GetBounceCombine() const { return m_BounceCombine; }
    void SetBounceCombine(int mode) { m_BounceCombine = mode; }
    const rt::Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    void SetFrictionDirection2(const rt::Vector3f& direction) { m_FrictionDirection2 = direction; }

    void Reset() override;
    void AwakeFromLoad(rt::AwakeFromLoadMode mode) override;

    DECLARE_OBJECT_SERIALIZE()

private:
    // A friction: at least 0.
    float CheckFriction(const char* field, float value) const;

    float m_DynamicFriction = 0.4f;
    float m_StaticFriction = 0.4f;
    float m_Bounciness = 0.0f;
    int m_FrictionCombine = 0;
    int m_BounceCombine = 0;
    rt::Vector3f m_FrictionDirection2;
    float m_DynamicFriction2 = 0.0f;
    float m_StaticFriction2 = 0.0f;
};

namespace rt {
template <>
struct PPtrTypeName<::PhysicMaterial> {
    static constexpr const char* value = "PPtr<PhysicMaterial>";
};
}  // namespace rt

void RegisterClass_PhysicMaterial();
