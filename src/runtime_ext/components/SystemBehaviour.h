#pragma once
// What every one of the system's component classes shares: it is a Behaviour (class id 8)
// that the runtime makes by class id, serializes, awakens, runs and destroys as its own.
//
// A class derives from SystemBehaviour<Class>, names its id and name, declares its fields'
// transfer and registers with one function:
//
//   class alignas(16) GPointLight : public SystemBehaviour<GPointLight> {
//   public:
//       static constexpr int kClassID = 400;
//       static constexpr const char* kClassName = "GPointLight";
//       DECLARE_OBJECT_SERIALIZE()
//       void AddToManager() override;      // joins GetBehaviourManager() with its node
//       void RemoveFromManager() override; // and leaves it
//       ...
//   };
//   // in the .cpp: the Transfer template (Behaviour::Transfer first), then
//   IMPLEMENT_OBJECT_SERIALIZE(GPointLight)
//   void RegisterClass_GPointLight() { RegisterSystemClass<GPointLight>(); }
//
// and its registration function goes into the list of SystemClasses.cpp (the built-in
// class list's entries 76-88). The base gives:
// - PRODUCE(label, mode): a new default instance, 16-byte aligned (the classes are alignas(16),
//   so their own new and delete take the alignment); the Component part is made first, then
//   Behaviour's defaults (m_Enabled true, not added), then the class's own;
// - RegisterClass(): Behaviour first when it is missing, then the class with base 8, its name,
//   size and producer, not abstract;
// - GetClassIDVirtualInternal(): the class id;
// - CopyPropertiesFrom: a clone's copy takes the serialized fields (written, then read back).
#include "platform/runtime/behaviour/Behaviour.h"
#include "platform/runtime/classes/ClassCallbacks.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/serialize/Transfer.h"

template <class Derived>
class SystemBehaviour : public rt::Behaviour {
public:
    SystemBehaviour() : rt::Behaviour(Derived::kClassID) {}

    static rt::Object* PRODUCE(rt::MemLabelId label, rt::ObjectCreationMode mode) {
        (void)label;
        (void)mode;
        static_assert(alignof(Derived) >= 16, "the system's classes are made 16-byte aligned");
        return new Derived();
    }
    static void RegisterClass() {
        rt::EnsureBehaviourClassRegistered();
        rt::RegisterClass(Derived::kClassID, rt::kClassBehaviour, Derived::kClassName, &PRODUCE, false,
                          static_cast<int>(sizeof(Derived)));
    }

    int GetClassIDVirtualInternal() const override { return Derived::kClassID; }

    void CopyPropertiesFrom(const rt::Component& source) override {
        if (source.GetClassID() == Derived::kClassID)
            rt::CopySerializedFields(const_cast<rt::Component&>(source), *this);
    }
};

// A class's registration function: its id and its registration callback to the registrar.
template <class Derived>
void RegisterSystemClass() {
    rt::RegisterClassCallbacks(Derived::kClassID, &Derived::RegisterClass, nullptr, nullptr, nullptr);
}
