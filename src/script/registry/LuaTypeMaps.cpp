#include "script/registry/LuaTypeMaps.h"

#include <functional>
#include <string_view>

LuaTypeMap* g_luaType = nullptr;
Lua3dTypeMap* g_lua3dType = nullptr;

uint64_t getLuaTypeKey(const char* runtimeTypeName) {
    if (!runtimeTypeName) return 0;
    if (*runtimeTypeName == '*') ++runtimeTypeName;
    // std::hash of a string_view equals that of the std::string with the same characters.
    return static_cast<uint64_t>(std::hash<std::string_view>()(std::string_view(runtimeTypeName)));
}
