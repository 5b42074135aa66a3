// The hand-written methods of the UI-control classes. None is bound yet.
#include "ui/UiRegistrations.h"

int register_all_uiLayer_extension_manual(lua_State* L) {
    (void)L;
    return 0;
}
