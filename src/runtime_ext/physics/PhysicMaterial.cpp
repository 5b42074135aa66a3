/*
 * Holds the friction and bounce values of a surface asset and keeps them in range. Transfer reads
 * the stored numbers as they are; AwakeFromLoad then sends the frictions and the bounciness
 * through their setters, so loaded data and callers meet the same limits. A value out of range is
 * logged and replaced, not refused. The combine modes and the second friction direction are kept
 * as given.
 */
#include "runtime_ext/physics/PhysicMaterial.h"

#include "platform/runtime/classes/ClassCallbacks.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/serialize/MathSerializeTraits.h"
#include "platform/runtime/serialize/NameConversion.h"

template <class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer) {
    // The names and order of these calls are the stored form; a renamed field needs an entry like
    // the one in RegisterClass for older data to load.
    rt::NamedObject::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction", 2048);
    transfer.Transfer(m_StaticFriction, "staticFriction", 2048);
    transfer.Transfer(m_Bounciness, "bounciness", 2048);
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)

PhysicMaterial::PhysicMaterial() : NamedObject(kClassID) {}

rt::Object* PhysicMaterial::PRODUCE(rt::MemLabelId, rt::ObjectCreationMode) { return new PhysicMaterial(); }

void PhysicMaterial::RegisterClass() {
    rt::RegisterClass(kClassID, rt::kClassNamedObject, "PhysicMaterial", &PRODUCE, false,
                      static_cast<int>(sizeof(PhysicMaterial)));
    // Lets data stored under the older spelling reach the field that Transfer calls "bounciness".
    rt::RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness");
}

void RegisterClass_PhysicMaterial() {
    rt::RegisterClassCallbacks(PhysicMaterial::kClassID, &PhysicMaterial::RegisterClass, nullptr, nullptr, nullptr);
}

void PhysicMaterial::Reset() {
    // The same values as the member initialisers in the header; the two sets have to be changed
    // together.
    m_DynamicFriction = 0.4f;
    m_StaticFriction = 0.4f;
    m_Bounciness = 0.0f;
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_FrictionDirection2 = rt::Vector3f();
    m_DynamicFriction2 = 0.0f;
    m_StaticFriction2 = 0.0f;
}

void PhysicMaterial::AwakeFromLoad(rt::AwakeFromLoadMode mode) {
    rt::NamedObject::AwakeFromLoad(mode);
    // Each field is passed to its own setter: a loaded -0.2 is logged once and becomes 0, a valid
    // value is stored back unchanged.
    SetDynamicFriction(m_DynamicFriction);
    SetStaticFriction(m_StaticFriction);
    SetBounciness(m_Bounciness);
    SetDynamicFriction2(m_DynamicFriction2);
    SetStaticFriction2(m_StaticFriction2);
}

float PhysicMaterial::CheckFriction(const char* field, float value) const {
    // Written as "at least 0" so that a value that is not a number fails and ends as 0. There is
    // no upper limit.
    if (value >= 0.0f) return value;
    rt::LogMessage(rt::kLogError, "Physics material %s cannot have %s = %f", GetName().c_str(), field, value);
    return 0.0f;
}

void PhysicMaterial::SetDynamicFriction(float value) { m_DynamicFriction = CheckFriction("dynamicFriction", value); }
void PhysicMaterial::SetStaticFriction(float value) { m_StaticFriction = CheckFriction("staticFriction", value); }
void PhysicMaterial::SetDynamicFriction2(float value) { m_DynamicFriction2 = CheckFriction("dynamicFriction2", value); }
void PhysicMaterial::SetStaticFriction2(float value) { m_StaticFriction2 = CheckFriction("staticFriction2", value); }

void PhysicMaterial::SetBounciness(float value) {
    if (value >= 0.0f && value <= 1.0f) {
        m_Bounciness = value;
        return;
    }
    rt::LogMessage(rt::kLogError, "Physics material %s cannot have bounciness = %f", GetName().c_str(), value);
    // 1.5 becomes 1; -0.2 becomes 0, and so does a value that is not a number, since its
    // comparison with 1 is false.
    m_Bounciness = value > 1.0f ? 1.0f : 0.0f;
}
