#pragma once
// The 2D engine's script handler manager, in the form scripts reach it so far: the Lua class
// "ui.ScriptHandlerManager" with getInstance(), which gives the one manager. The handler
// kinds it will keep belong to the 2D classes whose events carry them, which come with
// their bindings. Main thread only.
#include <lua.hpp>

namespace e2d {

class ScriptHandlerManager {
public:
    static ScriptHandlerManager* getInstance();

    // Registers the class into L (opening tolua++ there when it is not yet); no values.
    static int luaopen_script_handler_manager(lua_State* L);

private:
    ScriptHandlerManager() = default;
};

}  // namespace e2d
