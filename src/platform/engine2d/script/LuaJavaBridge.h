#pragma once
// The 2D engine's Lua-Java bridge.
//
// As scripts see it: the table "javabridge" with callStaticMethod(className, methodName
// [, args [, signature]]). On the device that calls a static method of a Java class, and each
// Lua function among the arguments reaches Java as the integer id of a retained function.
// There is no Java side to call on this desktop: the functions are retained as on the device,
// the call is recorded (so tests can read it), logged, and answered with false and the error
// code kNoJavaSide, as a call the bridge cannot make is answered on the device.
//
// As Java sees it: retained Lua functions by id (numbered from 1 in the order they are first
// retained; a function retained again keeps its id and counts one more), called with one text
// argument, retained and released; and Lua globals called by name with one text argument.
//
// Main thread only, like the Lua state: the calls go to the script engine's main state.
#include <lua.hpp>

#include <string>
#include <vector>

namespace e2d {

class LuaJavaBridge {
public:
    static constexpr int kNoJavaSide = -1;

    // Opens the table into L (as the global "javabridge"); returns no values.
    static int luaopen_javabridge(lua_State* L);

    // The calls made so far, each as "<class>.<method><signature>", oldest first.
    static std::vector<std::string> recordedCalls();
    static void clearRecordedCalls();

    // The function at `index` of L gets an id (its old one when it has one) and one more
    // retain; the id, or 0 when the value is not a function.
    static int retainLuaFunction(lua_State* L, int index);

    // Calls the function with that id with `arg` (null passes nil): the number it returns,
    // truncated toward zero (0 for any other value); -1 when no function has the id (or there
    // is no Lua state); the negated Lua error status when it raises.
    static int callLuaFunctionById(int functionId, const char* arg);
    // The same for the global function of that name; -1 when the global is not a function.
    static int callLuaGlobalFunction(const char* functionName, const char* arg);
    // The new retain count; 0 when no function has the id.
    static int retainLuaFunctionById(int functionId);
    // The count left; at zero the function is forgotten (and 0 returned), as for an unknown id.
    static int releaseLuaFunctionById(int functionId);
};

}  // namespace e2d
