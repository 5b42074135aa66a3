// The UI-control classes in module "ui". None is bound yet.
#include "ui/UiRegistrations.h"

int register_all_uiLayer_extension(lua_State* L) {
    (void)L;
    return 0;
}
