#include "platform/runtime/scene/TagManager.h"

namespace rt {

namespace {
std::string* table() {
    static std::string names[32];
    static bool initialized = false;
    if (!initialized) {
        initialized = true;
        names[0] = "Default";
        names[kUIElementLayerDefault] = "UIElement";
    }
    return names;
}
}  // namespace

int NameToLayer(const std::string& name) {
    if (name.empty()) return -1;
    const std::string* names = table();
    for (int i = 0; i < 32; ++i)
        if (names[i] == name) return i;
    return -1;
}

const std::string& LayerToName(int layer) {
    static const std::string empty;
    if (layer < 0 || layer >= 32) return empty;
    return table()[layer];
}

bool SetLayerName(int layer, const std::string& name) {
    if (layer < 0 || layer >= 32) return false;
    table()[layer] = name;
    return true;
}

void ResetLayerTable() {
    std::string* names = table();
    for (int i = 0; i < 32; ++i) names[i].clear();
    names[0] = "Default";
    names[kUIElementLayerDefault] = "UIElement";
}

}  // namespace rt
