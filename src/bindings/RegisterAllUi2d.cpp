// The system's 2D classes and their g_luaType entries, in module "ui".
#include "bindings/BindingsRegistrations.h"

#include <tolua++.h>

#include "bindings/ui2d/Ui2dClasses.h"

int register_all_ui2d(lua_State* L) {
    tolua_open(L);
    tolua_module(L, "ui", 0);
    // Leaves the module table on top of the stack for the registrations up to tolua_endmodule.
    tolua_beginmodule(L, "ui");
    lua_register_ui2d_ResObj(L);
    lua_register_ui2d_ArtFontBatchNode(L);
    // registerClass may be null; the particle classes are then left out and the rest still
    // register.
    if (lua_CFunction particles = zvb::particleBindings().registerClass) particles(L);
    lua_register_ui2d_Camera(L);
    lua_register_ui2d_ResService(L);
    lua_register_ui2d_ResSpriteAnimate(L);
    lua_register_ui2d_SpriteUI(L);
    lua_register_ui2d_LabelArtFont(L);
    lua_register_ui2d_GameScene(L);
    tolua_endmodule(L);
    return 0;
}
