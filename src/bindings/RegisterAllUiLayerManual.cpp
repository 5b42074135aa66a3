// The hand-written bindings of the 2D engine's classes: the data buffer and the script
// handlers of the touch listeners and the text field.
#include "bindings/BindingsRegistrations.h"

#include <tolua++.h>

#include "bindings/uilayer/UiLayerClasses.h"

int register_all_uiLayer_manual(lua_State* L) {
    tolua_open(L);
    tolua_module(L, "ui", 0);
    tolua_beginmodule(L, "ui");
    zvb::registerUiLayerData(L);
    tolua_endmodule(L);
    zvb::registerUiLayerManualEvents(L);
    zvb::registerUiLayerManualLabels(L);
    return 0;
}
