/*
 * Makes the manager on first use; destroying it resets the pointer, so the next getInstance starts
 * with no engine installed.
 */
#include "platform/engine2d/script/ScriptEngineManager.h"

namespace e2d {

namespace {
ScriptEngineManager* s_manager = nullptr;
}

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (!s_manager) s_manager = new ScriptEngineManager();
    return s_manager;
}

void ScriptEngineManager::destroyInstance() {
    delete s_manager;
    s_manager = nullptr;
}

}  // namespace e2d
