#pragma once
// The 2D engine's script handler manager: the Lua functions (kept as handles of the script
// stack) that scripts register on a 2D object for one kind of its script events, at most one
// per object and kind. A handle is released when it is replaced, removed, or when its object
// goes (the object's Lua proxy is cut loose then); the script engine's end forgets them all,
// its state closing with them. Scripts reach it as the Lua class "ui.ScriptHandlerManager"
// with getInstance(), which gives the one manager. Main thread only.
#include <lua.hpp>

#include <unordered_map>
#include <utility>
#include <vector>

namespace e2d {

class ScriptHandlerManager {
public:
    // The kinds, numbered as the 2D classes' events need them. The control events take one
    // kind per event bit: CONTROL_TOUCH_DOWN + n hears the bit 1 << n (n 0 to 12).
    enum class HandlerType : int {
        CONTROL_TOUCH_DOWN = 0,
        CONTROL_TOUCH_MOVED = 12,
    };
    static constexpr int kControlEventKinds = 13;

    static ScriptHandlerManager* getInstance();

    void addObjectHandler(const void* object, int handler, HandlerType type);
    void removeObjectHandler(const void* object, HandlerType type);
    // 0 when the object has none of that kind.
    int getObjectHandler(const void* object, HandlerType type) const;
    void removeObjectAllHandlers(const void* object);
    // Forgets every handle without releasing it (their state is closing).
    void forgetAllHandlers() { m_handlers.clear(); }

    // Registers the class into L (opening tolua++ there when it is not yet); no values.
    static int luaopen_script_handler_manager(lua_State* L);

private:
    ScriptHandlerManager() = default;

    std::unordered_map<const void*, std::vector<std::pair<HandlerType, int>>> m_handlers;
};

}  // namespace e2d
