#pragma once
// Shader keywords: each distinct name gets a number for the process, the runtime's built-in
// keywords first in a fixed order ("SPOT" 0 ... "SHADOWS_SHADOWMASK" 13), later names in the
// order they are first met. The global keyword set is one 64-bit mask: keyword k is bit
// (k modulo 64). Main thread only.
#include <cstdint>
#include <string>

namespace rt {

// The keyword's number; a new name is registered.
int GetShaderKeywordIndex(const std::string& name);
// The name of a registered number, "" for any other.
const std::string& GetShaderKeywordName(int index);

void EnableGlobalShaderKeyword(const std::string& name);
void DisableGlobalShaderKeyword(const std::string& name);
bool IsGlobalShaderKeywordEnabled(const std::string& name);
uint64_t GetGlobalShaderKeywordMask();
// Every keyword off (tests; the numbers stay).
void ResetGlobalShaderKeywords();

}  // namespace rt
