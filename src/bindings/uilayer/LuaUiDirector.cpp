// ui.Director, ui.Scheduler and ui.GLViewProtocol.
#include <map>
#include <memory>

#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/ScriptHandle.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/uilayer/UiLayerClasses.h"
#include "platform/engine2d/actions/ActionManager.h"
#include "platform/engine2d/base/Scheduler.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/events/EventDispatcher.h"
#include "platform/engine2d/nodes/Scene.h"
#include "script/registry/ToluaFix.h"

namespace zvb {

namespace {

using e2d::Director;

// Binds the director, the scheduler and the GL view to Lua, mostly through thin functions that
// forward to the engine object the script calls on. The part with state of its own is the script
// timer. Scheduling wraps a Lua function in a shared entry, hands that entry to the scheduler
// inside a callback, and files the entry's address under a new id. Unscheduling turns the id back
// into the address, which is the key the scheduler knows the timer by. The registration function
// at the end ties these functions, and a set of direct engine methods, to their Lua names.
Director* Director_getInstance() { return Director::getInstance(); }
e2d::Scene* Director_getRunningScene(Director* d) { return d->getRunningScene(); }
e2d::Scheduler* Director_getScheduler(Director* d) { return d->getScheduler(); }
e2d::ActionManager* Director_getActionManager(Director* d) { return d->getActionManager(); }
e2d::EventDispatcher* Director_getEventDispatcher(Director* d) { return d->getEventDispatcher(); }
e2d::GLView* Director_getOpenGLView(Director* d) { return d->getOpenGLView(); }
void Director_runWithScene(Director* d, e2d::Scene* s) { d->runWithScene(s); }
void Director_replaceScene(Director* d, e2d::Scene* s) { d->replaceScene(s); }
void Director_setLastTouchPoint(Director* d, e2d::Vec2 p) { d->setLastTouchPoint(p); }
e2d::Vec2 Director_getLastTouchPoint(Director* d) { return d->getLastTouchPoint(); }

// Script functions the scheduler calls every `interval` seconds (every frame for 0). The
// scheduler's callback owns the entry (and so the function's handle); the ids only find the
// entry's address, the scheduler's key for it.
struct ScriptEntry {
    SharedScriptHandle handle;
    float interval = 0.0f;
    // Seconds gathered since the last call; it goes back to 0 when the function is due, so it is
    // not a running total.
    float elapsed = 0.0f;
};
// Maps entry ids to raw entry addresses. The map owns nothing: an address stays good as long as
// the scheduler still holds the callback. As a function-local static it is built on first use and
// shared by the schedule and unschedule paths.
std::map<int, void*>& scriptEntryKeys() {
    static std::map<int, void*> keys;
    return keys;
}
// Incremented before use, so the first id is 1 and 0 is not handed out as a first id. Ids count up
// across schedulers and are not taken back when an entry is removed.
int s_nextScriptEntry = 0;

// scheduleScriptFunc(function, interval, paused) -> entry id; the function gets the seconds
// since its last call.
int Scheduler_scheduleScriptFunc(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    auto* scheduler = detail::checkSelf<e2d::Scheduler>(L, info);
    // Slot 1 holds the scheduler itself, so it is not counted as an argument.
    const int argc = lua_gettop(L) - 1;
    if (argc != 3) {
        logWrongArgs(info->method, argc, 3);
        return bindingFerror(L, info->binding);
    }
    float interval = 0.0f;
    bool paused = false;
    // A wrong type ends the call with no results, while a wrong count goes through bindingFerror.
    // A nil for paused is accepted, but it must be passed explicitly because the count has to be
    // 3.
    if (!lua_isfunction(L, 2) || !luaval_to_float(L, 3, &interval, info->binding) ||
        !luaval_to_boolean_or_nil(L, 4, &paused, info->binding))
        return 0;
    // Shared, so that copies of the callback work on one elapsed counter and one function handle.
    auto entry = std::make_shared<ScriptEntry>();
    // The function is referenced after the checks have passed, so a refused call leaves no
    // reference behind in the registry.
    entry->handle = makeScriptHandle(toluafix_ref_function(L, 2, 0));
    // A negative interval, or a NaN, fails the comparison and becomes 0, which means a call on
    // each tick.
    entry->interval = interval > 0.0f ? interval : 0.0f;
    const int id = ++s_nextScriptEntry;
    scriptEntryKeys()[id] = entry.get();
    // Example with an interval of 0.5 and ticks of 0.2: elapsed goes 0.2, 0.4, 0.6, and on the
    // third tick the function gets 0.6. The 0.1 of overshoot is not carried over, so the next wait
    // starts at 0 again.
    scheduler->schedulePerFrame(
        [entry](float dt) {
            entry->elapsed += dt;
            if (entry->elapsed < entry->interval) return;
            // Saved before the reset, because the script is given the real time passed and not the
            // nominal interval.
            const float passed = entry->elapsed;
            entry->elapsed = 0.0f;
            lua_State* S = scriptState();
            // Without a script state the tick is dropped; elapsed is already cleared, so the
            // function waits a full interval before it is due again.
            if (!S) return;
            lua_pushnumber(S, passed);
            // The 1 is the number of values pushed just above. What the function returns is
            // ignored, so a script cannot stop its timer through the return value.
            callHandle(entry->handle->get(), 1);
        },
        entry.get(), 0, paused);
    lua_pushinteger(L, id);
    return 1;
}

// Stops a script timer by id. An unknown id, or one already removed, does nothing. The ids are
// shared between schedulers, so an id belongs with the scheduler that issued it.
void Scheduler_unscheduleScriptEntry(e2d::Scheduler* scheduler, int id) {
    auto& keys = scriptEntryKeys();
    auto it = keys.find(id);
    if (it == keys.end()) return;
    // The address must be read from the map before the erase below invalidates the iterator.
    scheduler->unscheduleUpdate(it->second);
    keys.erase(it);
}

e2d::Size GLView_getVisibleSize(e2d::GLView* v) { return v->getVisibleSize(); }
e2d::Vec2 GLView_getVisibleOrigin(e2d::GLView* v) { return v->getVisibleOrigin(); }
std::string GLView_getViewName(e2d::GLView* v) { return v->getViewName(); }

}  // namespace

void registerUiLayerDirector(lua_State* L) {
    registerClass(L, classSpec<e2d::Director>("Director", "lua_uiLayer_Director_", nullptr, false),
                  {
                      {"getInstance", classFn<&Director_getInstance>},
                      {"getRunningScene", method<&Director_getRunningScene>},
                      {"runWithScene", method<&Director_runWithScene>},
                      {"replaceScene", method<&Director_replaceScene>},
                      {"getWinSize", method<&Director::getWinSize>},
                      {"getWinSizeInPixels", method<&Director::getWinSizeInPixels>},
                      {"getVisibleSize", method<&Director::getVisibleSize>},
                      {"getVisibleOrigin", method<&Director::getVisibleOrigin>},
                      {"getScheduler", method<&Director_getScheduler>},
                      {"getActionManager", method<&Director_getActionManager>},
                      {"getEventDispatcher", method<&Director_getEventDispatcher>},
                      {"getOpenGLView", method<&Director_getOpenGLView>},
                      {"getTotalFrames", method<&Director::getTotalFrames>},
                      {"getAnimationInterval", method<&Director::getAnimationInterval>},
                      {"setAnimationInterval", method<&Director::setAnimationInterval>},
                      {"pause", method<&Director::pause>},
                      {"resume", method<&Director::resume>},
                      {"isPaused", method<&Director::isPaused>},
                      {"getZEye", method<&Director::getZEye>},
                      {"getContentScaleFactor", method<&Director::getContentScaleFactor>},
                      {"purgeCachedData", method<&Director::purgeCachedData>},
                      {"end", method<&Director::end>},
                      // The system's additions.
                      {"getEngTime", method<&Director::getEngTime>},
                      {"setUi2tbx", method<&Director::setUi2tbx>},
                      {"RecycleCache", method<&Director::RecycleCache>},
                      {"getDrawnBatches", method<&Director::getDrawnBatches>},
                      {"setLastTouchPoint", method<&Director_setLastTouchPoint>},
                      {"getLastTouchPoint", method<&Director_getLastTouchPoint>},
                  });

    // scheduleScriptFunc is a hand-written Lua function that reads the stack itself, so it comes
    // with a signature text; unscheduleScriptEntry takes a plain integer and goes through the
    // method template.
    registerClass(L, classSpec<e2d::Scheduler, e2d::Ref>("Scheduler", "lua_uiLayer_Scheduler_"),
                  {
                      {"scheduleScriptFunc", Scheduler_scheduleScriptFunc, nullptr,
                       "method (fn: function, interval: number, paused: boolean) -> integer (an entry id); ui"},
                      {"unscheduleScriptEntry", method<&Scheduler_unscheduleScriptEntry>},
                  });

    // The Lua class name differs from the C++ type: scripts see e2d::GLView as GLViewProtocol.
    registerClass(L, classSpec<e2d::GLView, e2d::Ref>("GLViewProtocol", "lua_uiLayer_GLViewProtocol_"),
                  {
                      {"getViewName", method<&GLView_getViewName>},
                      {"isOpenGLReady", method<&e2d::GLView::isOpenGLReady>},
                      {"getFrameSize", method<&e2d::GLView::getFrameSize>},
                      {"setFrameSize", method<&e2d::GLView::setFrameSize>},
                      {"getDesignResolutionSize", method<&e2d::GLView::getDesignResolutionSize>},
                      {"setDesignResolutionSize", method<&e2d::GLView::setDesignResolutionSize>},
                      {"getResolutionPolicy", method<&e2d::GLView::getResolutionPolicy>},
                      {"getVisibleSize", method<&GLView_getVisibleSize>},
                      {"getVisibleOrigin", method<&GLView_getVisibleOrigin>},
                      {"getScaleX", method<&e2d::GLView::getScaleX>},
                      {"getScaleY", method<&e2d::GLView::getScaleY>},
                      {"getViewPortRect", method<&e2d::GLView::getViewPortRect>},
                      // The system's addition.
                      {"getResolutionScale", method<&e2d::GLView::getResolutionScale>},
                  });
}

}  // namespace zvb
