/*
 * Turns the Lua value at lo into a reference-registry handle, and reports success unconditionally.
 */
#include "bindings/common/GeneratedBinding.h"

#include "script/registry/ToluaFix.h"

namespace zvb {

bool Arg<FunctionHandle>::get(lua_State* L, int lo, Storage* out, const char* fn) {
    (void)fn;
    out->handle = toluafix_ref_function(L, lo, 0);
    return true;
}

}  // namespace zvb
