// The system's 2D classes and their g_luaType entries. None is bound yet.
#include "bindings/BindingsRegistrations.h"

int register_all_ui2d(lua_State* L) {
    (void)L;
    return 0;
}
