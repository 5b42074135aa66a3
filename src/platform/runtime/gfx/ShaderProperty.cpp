/*
 * Hands out property ids as indexes into a list of names, with a map for the way back from name to
 * id. Entry 0 is reserved, so the first name gets 1.
 */
#include "platform/runtime/gfx/ShaderProperty.h"

#include <unordered_map>
#include <vector>

namespace rt {
namespace {

struct Names {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names{std::string()};  // id 0: no property
};

Names& names() {
    static auto* n = new Names();  // outlives static teardown
    return *n;
}

}  // namespace

int PropertyToID(const std::string& name) {
    Names& n = names();
    auto it = n.ids.find(name);
    if (it != n.ids.end()) return it->second;
    const int id = static_cast<int>(n.names.size());
    n.names.push_back(name);
    n.ids.emplace(name, id);
    return id;
}

// The reference points into a vector that PropertyToID may reallocate, so copy the name before
// registering others.
const std::string& PropertyName(int id) {
    Names& n = names();
    if (id <= 0 || id >= static_cast<int>(n.names.size())) return n.names[0];
    return n.names[static_cast<size_t>(id)];
}

}  // namespace rt
