/*
 * Keeps a process-wide table from a holder type and current field name to that field's older
 * names, filled by registration and read by lookup.
 */
#include "platform/runtime/serialize/NameConversion.h"

#include <algorithm>
#include <map>
#include <utility>

namespace rt {

namespace {

typedef std::map<std::pair<std::string, std::string>, std::vector<std::string>> Conversions;

Conversions& conversions() {
    // Allocated once and never deleted, so it stays usable during static destruction.
    static Conversions* table = new Conversions();
    return *table;
}

}  // namespace

void RegisterAllowNameConversion(const char* holderType, const char* oldName, const char* newName) {
    std::vector<std::string>& names = conversions()[{holderType, newName}];
    // Declaring the same old name twice keeps one entry.
    if (std::find(names.begin(), names.end(), oldName) == names.end()) names.push_back(oldName);
}

std::vector<std::string> GetAllowedOldNames(const std::string& holderType, const std::string& newName) {
    const Conversions& table = conversions();
    const auto it = table.find({holderType, newName});
    return it == table.end() ? std::vector<std::string>() : it->second;
}

}  // namespace rt
