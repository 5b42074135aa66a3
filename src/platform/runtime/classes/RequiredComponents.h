#pragma once
// The runtime's table of required components: entries "a class requires another class", in
// the table's order. The runtime's own entries come first; a part of the system adds its
// entry at the place it belongs. Adding a component in this stand-in adds nothing it
// requires: every game object has its Transform, and the other required classes have no
// code here. Main thread only.
#include <vector>

namespace rt {

struct RequiredComponent {
    int classID;
    int requiredClassID;
    bool operator==(const RequiredComponent& o) const {
        return classID == o.classID && requiredClassID == o.requiredClassID;
    }
};

const std::vector<RequiredComponent>& GetRequiredComponents();
// Puts `entry` right after `after` (at the end when the table has no such entry); an entry
// the table has already is not added again.
void InsertRequiredComponent(const RequiredComponent& entry, const RequiredComponent& after);

}  // namespace rt
