// The 2D engine's classes in module "ui", with the system's methods among them.
#include "bindings/BindingsRegistrations.h"

#include <tolua++.h>

#include "bindings/ui2d/Ui2dClasses.h"
#include "bindings/uilayer/LuaUiUserDefault.h"
#include "bindings/uilayer/UiLayerClasses.h"

int register_all_uiLayer(lua_State* L) {
    tolua_open(L);
    // Creates "ui" in the table on top of the stack, or finds it there if it exists, so several
    // registrations can fill the same module.
    tolua_module(L, "ui", 0);
    tolua_beginmodule(L, "ui");
    zvb::registerUiLayerNodes(L);
    zvb::registerUiLayerSprites(L);
    zvb::registerUiLayerLabelArtFont(L);
    zvb::registerUiLayerLabels(L);
    zvb::registerUiLayerClipping(L);
    zvb::registerUiLayerActions(L);
    zvb::registerUiLayerDirector(L);
    zvb::registerUiLayerEvents(L);
    zvb::registerUiLayerTexture(L);
    zvb::registerUiLayerFileUtils(L);
    zvb::registerUiLayerUserDefault(L);
    zvb::registerUiLayerApplication(L);
    tolua_endmodule(L);
    // Called after tolua_endmodule, when the "ui" table is no longer on top of the stack.
    zvb::registerImagePicker(L);
    return 0;
}
