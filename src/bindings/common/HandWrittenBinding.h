#pragma once
// The convention of the hand-written 2D-side bindings (lua_engine_<Class>_<method>):
//   1. argument 1 must be a userdata of the class (nil passes), else tolua++'s argument error
//      with "#ferror in function '<binding>'." (shown without "#f", with the argument line)
//   2. a null native object raises "invalid 'cobj' in function '<binding>'"
//   3. a wrong count or an argument that does not convert writes the wrong-number line
//      (method form) and returns no values, unless the member says otherwise
// Arguments use the 2D script layer's basic conversions.
#include <lua.hpp>
#include <tolua++.h>

#include "bindings/common/BindingErrors.h"
#include "bindings/common/BindingPush.h"

namespace zvb {

// Steps 1 and 2: the object, or a raised error.
template <class T>
T* handWrittenSelf(lua_State* L, const char* type, const char* binding) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, type, 0, &err)) bindingTypeError(L, binding, &err);
    void* p = tolua_tousertype(L, 1, nullptr);
    if (!p) bindingInvalidCobj(L, binding);
    return toSelf<T>(p);
}

// Raises the "#ferror" argument error for argument lo, expected to be of `expected` type.
inline int handWrittenArgError(lua_State* L, const char* binding, int lo, const char* expected) {
    tolua_Error err;
    err.index = lo;
    err.array = 0;
    err.type = expected;
    return bindingTypeError(L, binding, &err);
}

}  // namespace zvb
