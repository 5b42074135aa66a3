#pragma once
// The convention of the 2D side's hand-written bindings (lua_engine_<Class>_<method>, added by
// the *_manual registrations):
//   1. argument 1 must be a userdata of the class (nil passes), else tolua++'s argument error
//      with "#ferror in function '<binding>'." (shown without "#f", with the argument line)
//   2. a null native object raises "invalid 'cobj' in function '<binding>'"
//   3. a wrong count writes the wrong-number line (method form) and returns no values; an
//      argument that does not convert returns no values and calls nothing
// Rows of that convention are manualMethod<F> (the kinds of GeneratedBinding.h); a body that
// needs more than a row says checks with these helpers, and names itself from its row
// (currentBinding).
#include <lua.hpp>
#include <tolua++.h>

#include "bindings/common/BindingErrors.h"
#include "bindings/common/BindingPush.h"
#include "bindings/common/GeneratedBinding.h"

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

// A class function's argument 1 must be the class table, else the "#ferror" argument error.
inline void handWrittenClass(lua_State* L, const BindingInfo* info) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, info->type, 0, &err)) bindingTypeError(L, info->binding, &err);
}

struct UiManual : UiGenerated {
    static constexpr const char* kName = "ui hand-written";
    static constexpr const char* kErrors =
        "A receiver that is not of the class raises tolua++'s argument error, `error in function '<binding>'.` "
        "with a line naming the argument and the types; one whose object is gone raises `invalid 'cobj' in "
        "function '<binding>'`. A wrong number of arguments only logs `<member> has wrong number of arguments: "
        "<n>, was expecting <m> \\n` and returns nothing; an argument that does not convert returns nothing and "
        "calls nothing. Bodies that check more say so beside their entry.";
    template <class Self>
    static Self* self(lua_State* L, const BindingInfo* info) {
        return handWrittenSelf<Self>(L, info->type, info->binding);
    }
    static void checkClass(lua_State* L, const BindingInfo* info) { handWrittenClass(L, info); }
    static int wrongCount(lua_State*, const BindingInfo* info, int argc, int expected, bool classFn) {
        if (classFn) {
            logWrongArgsClass(info->method, argc, expected);
        } else {
            logWrongArgs(info->method, argc, expected);
        }
        return 0;
    }
    static bool countFits(lua_State* L, const BindingInfo* info, int argc, int expected, int logged, Count,
                          bool classFn) {
        if (argc == expected) return true;
        wrongCount(L, info, argc, logged < 0 ? expected : logged, classFn);
        return false;
    }
};

template <auto F>
int manualMethod(lua_State* L) {
    describeForm<&manualMethod<F>, MethodDescription<UiManual, F>>();
    return methodForm<UiManual, F>(L);
}

}  // namespace zvb
