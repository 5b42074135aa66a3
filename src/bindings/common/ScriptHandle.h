#pragma once
// A Lua function kept by native code as a handle, released when its last holder goes. Native
// callbacks (std::function) hold it by shared pointer, so copies of a callback share one
// handle and the handle is released exactly once. Releasing after the script engine is gone
// does nothing: no call reaches a closed state. Main thread only.
#include <lua.hpp>

#include <memory>

namespace zvb {

class ScriptHandle {
public:
    explicit ScriptHandle(int handle) : m_handle(handle) {}
    ~ScriptHandle();
    ScriptHandle(const ScriptHandle&) = delete;
    ScriptHandle& operator=(const ScriptHandle&) = delete;
    int get() const { return m_handle; }

private:
    int m_handle;
};
using SharedScriptHandle = std::shared_ptr<ScriptHandle>;
inline SharedScriptHandle makeScriptHandle(int handle) { return std::make_shared<ScriptHandle>(handle); }

// The main Lua state while the script engine has one, else null: callers push their
// arguments there before callHandle.
lua_State* scriptState();
// Calls the function under the handle with the `nargs` values pushed on the script state; its
// result as an int (0 when there is no engine or function). The stack is emptied.
int callHandle(int handle, int nargs);
// Releases a handle now (nothing for 0 or without an engine).
void releaseHandle(int handle);

}  // namespace zvb
