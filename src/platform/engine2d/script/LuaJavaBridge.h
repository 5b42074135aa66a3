#pragma once
// The 2D engine's Lua-Java bridge as scripts see it: the table "javabridge" with
// callStaticMethod(className, methodName [, args [, signature]]). On the device that calls a
// static method of a Java class. There is no Java side on this desktop: each call is
// recorded (so tests can read it), logged, and answered with false and the error code
// kNoJavaSide, as a call the bridge cannot make is answered on the device.
// Main thread only, like the Lua state.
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
};

}  // namespace e2d
