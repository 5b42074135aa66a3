/*
 * Keeps three process-wide stores that share property ids as keys: uniform values, texture
 * generation modes and texture matrix names. The getters for modes and matrix names search without
 * inserting, so asking about an unset property leaves the tables unchanged.
 */
#include "platform/runtime/gfx/ShaderGlobals.h"

#include <unordered_map>

namespace rt {
namespace {

struct Globals {
    MaterialPropertyBlock values;
    std::unordered_map<int, int> texGenModes;
    std::unordered_map<int, std::string> matrixNames;
};

Globals& globals() {
    static auto* g = new Globals();  // outlives static teardown
    return *g;
}

}  // namespace

// Hands out the live block, so callers set global values by writing to it directly.
MaterialPropertyBlock& GetGlobalShaderProperties() { return globals().values; }

void SetGlobalTexGenMode(int nameID, int mode) { globals().texGenModes[nameID] = mode; }

int GetGlobalTexGenMode(int nameID) {
    const auto& modes = globals().texGenModes;
    auto it = modes.find(nameID);
    return it == modes.end() ? 0 : it->second;
}

void SetGlobalTextureMatrixName(int nameID, const std::string& matrixName) {
    globals().matrixNames[nameID] = matrixName;
}

const std::string& GetGlobalTextureMatrixName(int nameID) {
    // Gives unset properties something lasting to refer to, since the function returns a
    // reference.
    static const std::string none;
    const auto& names = globals().matrixNames;
    auto it = names.find(nameID);
    return it == names.end() ? none : it->second;
}

void ResetGlobalShaderProperties() {
    Globals& g = globals();
    g.values.Clear();
    g.texGenModes.clear();
    g.matrixNames.clear();
}

}  // namespace rt
