#pragma once
// ui.UserDefault: the 2D engine's user defaults, kept by the system's defaults store.
#include <lua.hpp>

namespace zvb {

// Inside the open module "ui".
void registerUiLayerUserDefault(lua_State* L);

}  // namespace zvb
