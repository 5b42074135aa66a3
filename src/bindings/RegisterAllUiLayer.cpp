// The 2D engine's classes in module "ui", with the system's methods among them. None is bound yet.
#include "bindings/BindingsRegistrations.h"

int register_all_uiLayer(lua_State* L) {
    (void)L;
    return 0;
}
