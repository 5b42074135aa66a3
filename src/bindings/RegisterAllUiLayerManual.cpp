// The hand-written bindings of the 2D engine's classes. None is bound yet.
#include "bindings/BindingsRegistrations.h"

int register_all_uiLayer_manual(lua_State* L) {
    (void)L;
    return 0;
}
