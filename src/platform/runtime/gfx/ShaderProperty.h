#pragma once
// Shader property names as numbers: each distinct name gets one id for the process, so
// materials, property blocks and programs compare properties by integer.
#include <string>

namespace rt {

// The id of a property name; the same name always gives the same id (ids start at 1).
int PropertyToID(const std::string& name);
// The name of an id handed out by PropertyToID; empty for any other number.
const std::string& PropertyName(int id);

}  // namespace rt
