// The UI-control classes in module "ui". None is bound yet.
#include "script/state/LuaRegistrations.h"

int register_all_uiLayer_extension(lua_State* L) {
    (void)L;
    return 0;
}
