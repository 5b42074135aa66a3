/*
 * Keeps the ordered list of class records that the built-in registration fills and then runs;
 * storing a record calls none of its callbacks.
 */
#include "platform/runtime/classes/ClassCallbacks.h"

#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/scene/ClassIDs.h"

namespace rt {

namespace {

std::vector<ClassCallbackRecord>& records() {
    static std::vector<ClassCallbackRecord>* list = new std::vector<ClassCallbackRecord>();
    return *list;
}

}  // namespace

void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback initClass,
                            ClassCallback postInitClass, ClassCallback cleanupClass) {
    const ClassCallbackRecord record{classID, registerClass, initClass, postInitClass, cleanupClass};
    for (ClassCallbackRecord& r : records()) {
        if (r.classID != classID) continue;
        LogMessage(kLogError, "ClassID: %d is already registered. ClassID's have to be unique", classID);
        // Overwritten in place, so the id keeps its first position and the list does not grow.
        r = record;
        return;
    }
    records().push_back(record);
}

const std::vector<ClassCallbackRecord>& GetClassCallbackRecords() { return records(); }

void EnsureBehaviourClassRegistered() {
    // The lookup goes through the registry, so on first use it runs the built-in list before
    // answering.
    if (FindClassInfo(kClassBehaviour)) return;
    RegisterClass(kClassBehaviour, kClassComponent, "Behaviour", nullptr, true);
}

}  // namespace rt
