#pragma once
// The runtime's class-callback registrar and the built-in class list it is filled from.
//
// Every class of the runtime has a registration function (RegisterClass_<Class>) that hands
// the registrar its class id and its callbacks: the registration callback (it enters the
// class into the class registry, core/ClassRegistry.h) and optional initialise,
// post-initialise and clean-up callbacks. The registrar keeps one record per class id, in the
// order the ids first came; a second registration of an id logs "ClassID: %d is already
// registered. ClassID's have to be unique" and overwrites that record.
//
// RegisterBuiltinClasses runs the built-in list once, before the registry's first answer:
//   entries 1-75    the runtime's own classes,
//   entries 76-88   the system's, from the registration functions installed with
//                   SetExtensionClassRegistrations (in the order given),
//   entries 89-91   SpriteRenderer (212), Sprite (213), SparseTexture (171),
// then the module registration callbacks (AddModuleRegistration: the system adds the physics
// module's), then every record's registration callback in record order, then
// the initialise and post-initialise callbacks.
//
// A class of the system registers like this:
//
//   void RegisterClass_LuaBehaviour() {
//       RegisterClassCallbacks(LuaBehaviour::kClassID, &LuaBehaviour::RegisterClass, nullptr, nullptr, nullptr);
//   }
//   void LuaBehaviour::RegisterClass() {
//       EnsureBehaviourClassRegistered();
//       rt::RegisterClass(kClassID, kClassBehaviour, "LuaBehaviour", &LuaBehaviour::PRODUCE, false);
//   }
// Main thread only.
#include <vector>

namespace rt {

typedef void (*ClassCallback)();

struct ClassCallbackRecord {
    int classID;
    ClassCallback registerClass;
    ClassCallback initClass;
    ClassCallback postInitClass;
    ClassCallback cleanupClass;
};

void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback initClass,
                            ClassCallback postInitClass, ClassCallback cleanupClass);
// The records in order (the built-in list's first).
const std::vector<ClassCallbackRecord>& GetClassCallbackRecords();

// The system's registration functions for entries 76-88. Installed before the registry's first
// use; installed later, they run at once (their classes then come after the built-in ones).
typedef void (*ClassRegistrationFunction)();
void SetExtensionClassRegistrations(const ClassRegistrationFunction* functions, int count);
// A module's registration callback, run after the built-in list (before, when it is added
// once the list has run: then at once).
void AddModuleRegistration(ClassRegistrationFunction callback);

// Registers Behaviour (8) when it is not registered yet: what each system class's
// registration callback does first.
void EnsureBehaviourClassRegistered();

}  // namespace rt
