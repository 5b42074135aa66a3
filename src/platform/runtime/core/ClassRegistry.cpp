/*
 * Stores class records by id, with a second map from name to id, and answers lookups, derivation
 * tests and requests for new objects. Access goes through registry(), which fills the maps with
 * the built-in classes first; only AreBuiltinClassesRegistered reads the flags without causing
 * that.
 */
#include "platform/runtime/core/ClassRegistry.h"

#include <map>

#include "platform/runtime/core/LogFrontEnd.h"

namespace rt {

namespace {

struct Registry {
    std::map<int, ClassInfo> byID;
    std::map<std::string, int> byName;
    bool builtinsRegistered = false;
    bool registeringBuiltins = false;
};

Registry& rawRegistry() {
    static Registry registry;
    return registry;
}

Registry& registry() {
    Registry& r = rawRegistry();
    if (!r.builtinsRegistered && !r.registeringBuiltins) {
        // Set before the call because the built-in callbacks come back here through RegisterClass;
        // without it they would recurse without end.
        r.registeringBuiltins = true;
        RegisterBuiltinClasses();
        r.registeringBuiltins = false;
        r.builtinsRegistered = true;
    }
    return r;
}

}  // namespace

void RegisterClass(int classID, int baseClassID, const char* name, ObjectProducer producer, bool isAbstract,
                   int instanceSize) {
    Registry& r = registry();
    auto old = r.byID.find(classID);
    if (old != r.byID.end()) {
        LogMessage(kLogWarning, "ClassID %d (%s) was registered again as %s", classID, old->second.name.c_str(),
                   name ? name : "");
        // Drops the old name, so that it no longer leads to this id after a change of name.
        r.byName.erase(old->second.name);
    }
    ClassInfo info{classID, baseClassID, name ? name : "", producer, isAbstract, instanceSize};
    r.byName[info.name] = classID;
    r.byID[classID] = std::move(info);
}

const ClassInfo* FindClassInfo(int classID) {
    Registry& r = registry();
    auto it = r.byID.find(classID);
    return it == r.byID.end() ? nullptr : &it->second;
}

int StringToClassID(const std::string& name) {
    Registry& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() || name.empty() ? -1 : it->second;
}

const std::string& ClassIDToString(int classID) {
    static const std::string empty;
    const ClassInfo* info = FindClassInfo(classID);
    return info ? info->name : empty;
}

bool IsDerivedFromClassID(int classID, int baseClassID) {
    // Bounded walk: a registration mistake that makes a cycle must not hang the caller.
    for (int steps = 0; steps < 64; ++steps) {
        // Looked up before the comparison, so an unknown id does not even derive from itself. For
        // (5, 9) the walk goes 5, 6, 9 and returns true; past the root, -1 has no record and ends
        // it.
        const ClassInfo* info = FindClassInfo(classID);
        if (!info) return false;
        if (classID == baseClassID) return true;
        classID = info->baseClassID;
    }
    return false;
}

Object* ProduceObject(int classID, MemLabelId label, ObjectCreationMode mode) {
    const ClassInfo* info = FindClassInfo(classID);
    if (!info || info->isAbstract || !info->producer) return nullptr;
    return info->producer(label, mode);
}

bool AreBuiltinClassesRegistered() {
    const Registry& r = rawRegistry();
    return r.builtinsRegistered || r.registeringBuiltins;
}

}  // namespace rt
