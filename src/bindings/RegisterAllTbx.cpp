// Module ZVNEngine: the 3D runtime's classes, its global facilities and aliases. None is bound yet.
#include "bindings/BindingsRegistrations.h"

int register_all_tbx(lua_State* L) {
    (void)L;
    return 0;
}
