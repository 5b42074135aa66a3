#pragma once
// The 2D engine's script stack: it holds the one Lua state of the process (the main Lua
// state) and makes the calls native code makes into it: pushing arguments, calling a global
// function, a chunk or a Lua function kept as an integer handle, emptying the stack.
//
// Two things are not the engine's own and reach it through hooks that the system installs
// before the first stack is made: how the state is built (the set-up hook runs when a stack
// is created), and the registry that maps native objects to Lua values and keeps Lua
// functions under handles. Without hooks a stack gets a state with the standard libraries
// only, and handler calls find no function.
//
// Main thread only: the Lua state has no lock, and neither have the hooks.
#include <lua.hpp>

#include <cstddef>

namespace e2d {

class Ref;
class ScriptStack;

struct ScriptStackHooks {
    // Builds the main state of a new stack and hands it over with setLuaState.
    bool (*initStack)(ScriptStack* stack) = nullptr;
    // Runs just before the stack closes its state.
    void (*closeStack)(ScriptStack* stack) = nullptr;
    // The registry: push the value kept under a handle (nil when none), drop a handle, cut
    // the Lua proxy of a reference id loose, push a 2D object under its Lua type.
    void (*pushFunctionByHandler)(lua_State* L, int handler) = nullptr;
    void (*removeFunctionByHandler)(lua_State* L, int handler) = nullptr;
    int (*removeObjectByRefId)(lua_State* L, int refId) = nullptr;
    int (*pushObject)(lua_State* L, Ref* object, const char* type) = nullptr;
};
void setScriptStackHooks(const ScriptStackHooks& hooks);

class ScriptStack {
public:
    // A new stack whose state the set-up hook builds.
    static ScriptStack* create();
    // A stack over an existing state: the state is only stored (and closed with the stack).
    static ScriptStack* attach(lua_State* L);
    ~ScriptStack();
    ScriptStack(const ScriptStack&) = delete;
    ScriptStack& operator=(const ScriptStack&) = delete;

    lua_State* getLuaState() const { return m_state; }
    // For the set-up hook: the state it built. The stack owns it from then on.
    void setLuaState(lua_State* L) { m_state = L; }

    void pushInt(int value);
    void pushFloat(float value);
    // A null text is pushed as the empty string.
    void pushString(const char* text);
    void pushString(const char* text, std::size_t length);
    void pushBoolean(bool value);
    // Pushes a 2D object through the registry under the Lua type of its class (`type` when
    // its class has none); nil for a null object or without a registry.
    void pushUiObject(Ref* object, const char* type);
    // Empties the Lua stack.
    void clean();

    // Runs a chunk. Returns the number the chunk returns (see callFunctionByHandler), 0 on
    // an error, which is logged. The stack is left as found.
    int executeString(const char* code);
    // Calls the global function of that name with no arguments; a global the scripts never
    // set is skipped quietly, one that holds something other than a function is logged, and
    // nothing is called. The stack is left as found.
    int executeGlobalFunction(const char* name);
    // Calls the function kept under `handler` with the `numArgs` values on top of the
    // stack. The whole stack is emptied afterwards, on every path: callers must not keep
    // stack indices across this call.
    int executeFunctionByHandler(int handler, int numArgs);
    // Releases a handle.
    void removeScriptHandler(int handler);
    // Cuts the Lua proxy of a 2D object loose (the object is going away).
    void removeScriptObjectByObject(Ref* object);

    // executeFunctionByHandler on any state:
    //   1. the value under the handle is pushed; when it is not a function,
    //      "[LUA ERROR] function refid '%d' does not reference a Lua function" is logged;
    //   2. the function goes below the arguments;
    //   3. it is called protected, for one result, with the global "__G__TRACKBACK__" as
    //      the message handler when the scripts define one; without one the error is logged
    //      as "[LUA ERROR] %s";
    //   4. the result: a number (or a numeric string) truncated toward zero, true 1, any
    //      other value 0; errors give 0;
    //   5. the stack is emptied.
    static int callFunctionByHandler(lua_State* L, int handler, int numArgs);

    // Calls into Lua that failed since the start of the process (or the last reset): chunks
    // that did not compile and calls that raised an error, whether the scripts' message
    // handler reported it or the stack logged it. A global or handle that names no function
    // is not counted: nothing ran. Other native callers into Lua count theirs with
    // noteFailedCall. The desktop player's exit status comes from it.
    static unsigned failedCallCount();
    static void noteFailedCall();
    static void resetFailedCallCount();

private:
    ScriptStack() = default;
    lua_State* m_state = nullptr;
};

}  // namespace e2d
