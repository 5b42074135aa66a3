// The runtime's settings as tables outside the module, with unprefixed type names and no
// base: QualitySettings, RenderSettings, Graphics and LightmapSettings as tolua++ class
// tables. Their members come with the settings bindings. (Resources, SystemInfo,
// AsyncOperation, Application, Time, Input and Screen have files of their own.)
#include "bindings/tbx/TbxBinding.h"
#include "bindings/tbx/TbxRegistrations.h"

namespace {

// A class table into the globals: the type, the class, its members (none yet).
void globalClass(lua_State* L, const char* name) { tbx_registerClass(L, name, name, "", -1); }

}  // namespace

int lua_register_zvn_QualitySettings(lua_State* L) {
    globalClass(L, "QualitySettings");
    return 1;
}

int lua_register_zvn_RenderSettings(lua_State* L) {
    globalClass(L, "RenderSettings");
    return 1;
}

int lua_register_zvn_Graphics(lua_State* L) {
    globalClass(L, "Graphics");
    return 1;
}

int lua_register_zvn_LightmapSettings(lua_State* L) {
    globalClass(L, "LightmapSettings");
    return 1;
}
