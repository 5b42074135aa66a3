#pragma once
// The runtime's class registry: every class by its runtime class id, with its base class,
// its name, whether it is abstract, and a producer that makes a new object of it. Scripts
// reach classes by name through it (a component added by class name), and component
// queries use its derivation test. The built-in list (RegisterBuiltinClasses,
// classes/ClassCallbacks.h) is registered on first use; other parts of the system add theirs
// with RegisterClass. Main thread only.
#include <string>

#include "platform/runtime/core/Object.h"

namespace rt {

// A new object of the class, owned by the caller; null when it cannot be made.
typedef Object* (*ObjectProducer)(MemLabelId label, ObjectCreationMode mode);

struct ClassInfo {
    int classID;
    int baseClassID;  // -1 for the root class (Object)
    std::string name;
    ObjectProducer producer;  // null: not made by class id (a game object, an asset)
    bool isAbstract;
    int size;  // bytes of an instance; 0 where the stand-in does not record it
};

// Registers a class, or replaces the record of an id already registered (logged).
void RegisterClass(int classID, int baseClassID, const char* name, ObjectProducer producer, bool isAbstract,
                   int instanceSize = 0);
// Null for an id no class has.
const ClassInfo* FindClassInfo(int classID);
// -1 for a name no class has.
int StringToClassID(const std::string& name);
// "" for an id no class has.
const std::string& ClassIDToString(int classID);
// True when the class is `baseClassID` or derives from it; false when either is unknown.
bool IsDerivedFromClassID(int classID, int baseClassID);
// A new object of the class; null for an unknown or abstract class or one without a producer.
Object* ProduceObject(int classID, MemLabelId label = MemLabelId(), ObjectCreationMode mode = kCreateObjectDefault);

// The runtime's built-in class list (classes/BuiltinClassList.cpp); the registry runs it
// once, before its first answer.
void RegisterBuiltinClasses();
// True once that has begun (later registrations land after the built-in ones).
bool AreBuiltinClassesRegistered();

}  // namespace rt
