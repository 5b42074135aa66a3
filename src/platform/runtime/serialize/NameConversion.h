#pragma once
// Field names that older data used: a class (or compound type) declares that a field it now
// transfers as `newName` was stored as `oldName` before, so data written under the old name
// is still taken for that field. The type tree carries the old names on the field's node.
// Declared at class set-up; main thread only.
#include <string>
#include <vector>

namespace rt {

// `holderType` is the class name (or the compound's type name) whose field it is.
void RegisterAllowNameConversion(const char* holderType, const char* oldName, const char* newName);
// The old names of a field, in the order they were declared; empty for none.
std::vector<std::string> GetAllowedOldNames(const std::string& holderType, const std::string& newName);

}  // namespace rt
