#pragma once
// Shared by the registry's files.
#include <lua.hpp>

namespace toluafix {

constexpr const char* kPtrMapping = "toluafix_refid_ptr_mapping";
constexpr const char* kTypeMapping = "toluafix_refid_type_mapping";
constexpr const char* kFunctionMapping = "toluafix_refid_function_mapping";
constexpr const char* kValueRoot = "tolua_value_root";
constexpr const char* kUbox = "tolua_ubox";

// Pushes the registry's value under key; true when it is a table.
bool pushRegistryTable(lua_State* L, const char* key);

}  // namespace toluafix
