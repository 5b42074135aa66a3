// The runtime's global facilities as tables outside the module, with unprefixed type names
// and no base: Resources, SystemInfo, AsyncOperation, Application and Screen as tolua++ class
// tables, Time and Input as static classes of the class runtime. Their members come with the
// application, time and input bindings. (QualitySettings, RenderSettings, LightmapSettings
// and Graphics are registered with the rendering bindings.)
#include "bindings/tbx/TbxBinding.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "script/classes/ClassRuntime.h"

namespace {

// A class table into the globals: the type, the class, its members (none yet).
void globalClass(lua_State* L, const char* name) { tbx_registerClass(L, name, name, "", -1); }

void staticClass(lua_State* L, const char* name) {
    tolua_beginstaticclass(L, name);
    tolua_endstaticclass(L);
}

}  // namespace

int register_all_BaseClass(lua_State* L) {
    tolua_open(L);
    globalClass(L, "Resources");
    globalClass(L, "SystemInfo");
    return 1;
}

int lua_register_zvn_AsyncOperation(lua_State* L) {
    globalClass(L, "AsyncOperation");
    return 1;
}

int lua_register_zvn_Application(lua_State* L) {
    globalClass(L, "Application");
    return 1;
}

int lua_register_zvn_Time(lua_State* L) {
    staticClass(L, "Time");
    return 1;
}

int lua_register_zvn_Input(lua_State* L) {
    staticClass(L, "Input");
    return 1;
}

int lua_register_zvn_Screen(lua_State* L) {
    globalClass(L, "Screen");
    return 1;
}
