/*
 * Keeps two process-wide name tables, each built on first use and searched linearly by name: a
 * fixed array of 32 layers and an ordered map of tags. Lookups by number hand out references into
 * the tables, so a later rename or reset affects a reference the caller still holds.
 */
#include "platform/runtime/scene/TagManager.h"

#include <map>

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
    // Unnamed layers hold "", so without this test an empty name would match the first of them.
    if (name.empty()) return -1;
    const std::string* names = table();
    // Names may repeat across layers; the lowest number wins.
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
    // Clears every slot first so that names given through SetLayerName go too.
    for (int i = 0; i < 32; ++i) names[i].clear();
    names[0] = "Default";
    names[kUIElementLayerDefault] = "UIElement";
}

namespace {
struct TagTable {
    std::map<int, std::string> names;
    int nextUserTag = kFirstUserTag;
};

void builtinTags(TagTable& t) {
    t.names = {{0, "Untagged"}, {1, "Respawn"},    {2, "Finish"},        {3, "EditorOnly"},
               {5, "MainCamera"}, {6, "Player"}, {7, "GameController"}};
    t.nextUserTag = kFirstUserTag;
}

TagTable& tags() {
    static TagTable table = [] {
        TagTable t;
        builtinTags(t);
        return t;
    }();
    return table;
}
}  // namespace

int StringToTag(const std::string& name) {
    if (name.empty()) return -1;
    for (const auto& entry : tags().names)
        if (entry.second == name) return entry.first;
    return -1;
}

const std::string& TagToString(int tag) {
    static const std::string empty;
    const TagTable& t = tags();
    auto it = t.names.find(tag);
    return it == t.names.end() ? empty : it->second;
}

int AddTag(const std::string& name) {
    if (name.empty()) return -1;
    const int existing = StringToTag(name);
    // Built-in tags count as well: with the starting table AddTag("Player") gives 6 and uses up no
    // index. New names get 20000, then 20001.
    if (existing >= 0) return existing;
    TagTable& t = tags();
    const int tag = t.nextUserTag++;
    t.names[tag] = name;
    return tag;
}

void ResetTagTable() { builtinTags(tags()); }

}  // namespace rt
