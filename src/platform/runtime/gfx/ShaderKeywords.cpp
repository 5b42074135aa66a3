/*
 * Numbers keywords by their position in one growing list and keeps the enabled set as a 64-bit
 * mask. The name-based mask functions go through bitOf and GetShaderKeywordIndex, so even asking
 * whether an unknown keyword is enabled registers it.
 */
#include "platform/runtime/gfx/ShaderKeywords.h"

#include <unordered_map>
#include <vector>

namespace rt {
namespace {

// The position in this array is the keyword's number, so reordering or inserting names renumbers
// the ones after it.
const char* const kBuiltinKeywords[] = {
    "SPOT",           "DIRECTIONAL",   "POINT",          "SHADOWS_OFF",   "SHADOWS_DEPTH",
    "SHADOWS_SCREEN", "SHADOWS_CUBE",  "SHADOWS_SOFT",   "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_NATIVE", "LIGHTMAP_OFF",  "LIGHTMAP_ON",    "VERTEXLIGHT_ON", "SHADOWS_SHADOWMASK",
};

struct Keywords {
    std::unordered_map<std::string, int> byName;
    std::vector<std::string> names;
    uint64_t mask = 0;
    // Uses Add directly: GetShaderKeywordIndex would call keywords() again while its static is
    // still being initialised.
    Keywords() {
        for (const char* name : kBuiltinKeywords) Add(name);
    }
    int Add(const std::string& name) {
        const int index = static_cast<int>(names.size());
        names.push_back(name);
        byName.emplace(name, index);
        return index;
    }
};

Keywords& keywords() {
    static auto* k = new Keywords();  // outlives static teardown
    return *k;
}

// The 64-bit 1 is needed for shifts of 32 and more. Keyword 14, the first after the built-ins,
// gets bit 14; keyword 70 gets bit 6.
uint64_t bitOf(const std::string& name) { return uint64_t(1) << (GetShaderKeywordIndex(name) % 64); }

}  // namespace

int GetShaderKeywordIndex(const std::string& name) {
    Keywords& k = keywords();
    auto it = k.byName.find(name);
    return it != k.byName.end() ? it->second : k.Add(name);
}

const std::string& GetShaderKeywordName(int index) {
    static const std::string none;
    const Keywords& k = keywords();
    return index >= 0 && index < static_cast<int>(k.names.size()) ? k.names[static_cast<size_t>(index)] : none;
}

void EnableGlobalShaderKeyword(const std::string& name) { keywords().mask |= bitOf(name); }
void DisableGlobalShaderKeyword(const std::string& name) { keywords().mask &= ~bitOf(name); }
bool IsGlobalShaderKeywordEnabled(const std::string& name) { return (keywords().mask & bitOf(name)) != 0; }
uint64_t GetGlobalShaderKeywordMask() { return keywords().mask; }
void ResetGlobalShaderKeywords() { keywords().mask = 0; }

}  // namespace rt
