// The hand-written methods of the system's 2D classes. None is bound yet.
#include "bindings/BindingsRegistrations.h"

int register_all_ui2d_manual(lua_State* L) {
    (void)L;
    return 0;
}
