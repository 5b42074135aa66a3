/*
 * Maps an object's address to its Lua handler ids, at most one for each event type. The map does
 * not own the objects, so their entries must be removed when they die. Ids that are replaced or
 * removed go back to the script engine through releaseHandle, after the map is already up to date.
 * Scripts reach the manager through ui.ScriptHandlerManager.getInstance.
 */
#include "platform/engine2d/script/ScriptHandlerManager.h"

#include <tolua++.h>

#include "platform/engine2d/script/ScriptEngine.h"

namespace e2d {

namespace {

const char kTypeName[] = "ui.ScriptHandlerManager";

// Pushed without handing over ownership, so Lua's garbage collector does not delete the shared
// manager.
int getInstanceLua(lua_State* L) {
    tolua_pushusertype(L, ScriptHandlerManager::getInstance(), kTypeName);
    return 1;
}

}  // namespace

ScriptHandlerManager* ScriptHandlerManager::getInstance() {
    static ScriptHandlerManager* manager = new ScriptHandlerManager();  // lives for the process
    return manager;
}

namespace {

// While ScriptEngine::destroyInstance runs, peekInstance already returns null, so nothing is
// released into a closing state.
void releaseHandle(int handler) {
    if (ScriptEngine* engine = ScriptEngine::peekInstance()) engine->removeScriptHandler(handler);
}

}  // namespace

void ScriptHandlerManager::addObjectHandler(const void* object, int handler, HandlerType type) {
    if (!object || handler == 0) return;
    std::vector<std::pair<HandlerType, int>>& kinds = m_handlers[object];
    for (auto& entry : kinds) {
        if (entry.first != type) continue;
        const int old = entry.second;
        entry.second = handler;
        // Registering the same id again must not release it, or the handler just stored would be
        // dead. The return follows at once because a release may change the map under kinds.
        if (old != handler) releaseHandle(old);
        return;
    }
    kinds.emplace_back(type, handler);
}

void ScriptHandlerManager::removeObjectHandler(const void* object, HandlerType type) {
    auto it = m_handlers.find(object);
    if (it == m_handlers.end()) return;
    std::vector<std::pair<HandlerType, int>>& kinds = it->second;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i].first != type) continue;
        const int handler = kinds[i].second;
        kinds.erase(kinds.begin() + static_cast<long>(i));
        // Erasing the map entry ends the life of the list kinds refers to, which is why the id was
        // copied out first.
        if (kinds.empty()) m_handlers.erase(it);
        releaseHandle(handler);  // last: a release may reach this manager again
        return;
    }
}

int ScriptHandlerManager::getObjectHandler(const void* object, HandlerType type) const {
    auto it = m_handlers.find(object);
    if (it == m_handlers.end()) return 0;
    for (const auto& entry : it->second)
        if (entry.first == type) return entry.second;
    return 0;
}

void ScriptHandlerManager::removeObjectAllHandlers(const void* object) {
    auto it = m_handlers.find(object);
    if (it == m_handlers.end()) return;
    std::vector<std::pair<HandlerType, int>> kinds;
    // The list is moved out and the entry erased before the first release, so a release that
    // reaches this manager cannot disturb the loop.
    kinds.swap(it->second);
    m_handlers.erase(it);
    for (const auto& entry : kinds) releaseHandle(entry.second);
}

int ScriptHandlerManager::luaopen_script_handler_manager(lua_State* L) {
    tolua_open(L);
    // The type name is registered before tolua_cclass uses it. The begin and end calls nest as
    // globals, ui, class, and each begin needs its matching end to keep the Lua stack balanced.
    tolua_usertype(L, kTypeName);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "ui", 0);
    tolua_beginmodule(L, "ui");
    tolua_cclass(L, "ScriptHandlerManager", kTypeName, "", nullptr);
    tolua_beginmodule(L, "ScriptHandlerManager");
    tolua_function(L, "getInstance", getInstanceLua);
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 0;
}

}  // namespace e2d
