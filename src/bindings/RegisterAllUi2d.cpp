// The system's 2D classes and their g_luaType entries, in module "ui".
#include "bindings/BindingsRegistrations.h"

#include <tolua++.h>

#include "bindings/ui2d/Ui2dClasses.h"

int register_all_ui2d(lua_State* L) {
    tolua_open(L);
    tolua_module(L, "ui", 0);
    tolua_beginmodule(L, "ui");
    zvb::registerUi2dResObj(L);
    zvb::registerUi2dArtFontBatchNode(L);
    if (lua_CFunction particles = zvb::particleBindings().registerClass) particles(L);
    zvb::registerUi2dCamera(L);
    zvb::registerUi2dResService(L);
    zvb::registerUi2dResSpriteAnimate(L);
    zvb::registerUi2dSpriteUI(L);
    zvb::registerUi2dLabelArtFont(L);
    zvb::registerUi2dGameScene(L);
    tolua_endmodule(L);
    return 0;
}
