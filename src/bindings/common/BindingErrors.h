#pragma once
// The error texts of the Lua bindings, one helper per convention, so no binding retypes them.
// The raising helpers never return (they raise a Lua error); they are typed int so a binding
// can write `return bindingFerror(L, name);`.
//
//   bindingFerror          "ferror in function '<name>'."        (luaL_error, verbatim)
//   bindingTypeError       "#ferror in function '<name>'."       through tolua++, which shows it
//                          without "#f" and adds a line with the argument number and the
//                          provided and expected types
//   bindingInvalidCobj     "invalid 'cobj' in function '<name>'"
//   bindingUnmatchedRelease "release without a matching retain in function '<name>'" (a script
//                          giving back a reference it never took)
//   bindingRaise           any exact text
//   logWrongArgs           "%s has wrong number of arguments: %d, was expecting %d \n" (methods)
//   logWrongArgsClass      "%s has wrong number of arguments: %d, was expecting %d\n " (class
//                          functions)
//   raiseWrongArgs         the methods' line raised as the error (without a position)
// The forms the ZVNEngine module shares are raised by its helpers (bindings/tbx/TbxBinding.h),
// so each text exists once. tolua_error rewrites messages that begin with "#": the texts that
// must stay exact are raised with luaL_error.
#include <lua.hpp>
#include <tolua++.h>

namespace zvb {

int bindingFerror(lua_State* L, const char* name);
int bindingTypeError(lua_State* L, const char* name, tolua_Error* err);
int bindingInvalidCobj(lua_State* L, const char* name);
int bindingUnmatchedRelease(lua_State* L, const char* name);
int bindingRaise(lua_State* L, const char* text);

void logWrongArgs(const char* method, int argc, int expected);
int raiseWrongArgs(lua_State* L, const char* method, int argc, int expected);
void logWrongArgsClass(const char* method, int argc, int expected);

}  // namespace zvb
