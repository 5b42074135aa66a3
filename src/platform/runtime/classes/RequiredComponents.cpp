/*
 * Holds an ordered table of class pairs, created with two entries on first use and extended by
 * insertion behind a named entry.
 */
#include "platform/runtime/classes/RequiredComponents.h"

#include <algorithm>

#include "platform/runtime/scene/ClassIDs.h"

namespace rt {

namespace {

enum : int { kClassFlareLayer = 124 };

std::vector<RequiredComponent>& table() {
    // The runtime's entries the stand-in knows of.
    static std::vector<RequiredComponent>* entries = new std::vector<RequiredComponent>{
        {kClassCollider, kClassTransform},
        {kClassFlareLayer, kClassCamera},
    };
    return *entries;
}

}  // namespace

const std::vector<RequiredComponent>& GetRequiredComponents() { return table(); }

void InsertRequiredComponent(const RequiredComponent& entry, const RequiredComponent& after) {
    std::vector<RequiredComponent>& t = table();
    if (std::find(t.begin(), t.end(), entry) != t.end()) return;
    auto at = std::find(t.begin(), t.end(), after);
    // With entries A, B and `after` equal to A, the result is A, entry, B. The end is tested first
    // because end() + 1 is not a valid position.
    t.insert(at == t.end() ? t.end() : at + 1, entry);
}

}  // namespace rt
