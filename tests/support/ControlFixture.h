#pragma once
// The base of the control tests: the 2D script engine's Lua state (the system's stack hooks,
// so function handles and object pushes work), a director drawing into a recording renderer,
// a GL view whose frame is 640 x 480 pixels over a design of 320 x 240 points (two pixels a
// point), and a running scene. Touches go in through the GL view as the player's input does,
// in frame pixels with y up; a frame ticks the scheduler and draws the scene (so controls lay
// out at their visit). Controls record the events they send with an EventLog.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/director/GLView.h"
#include "platform/engine2d/extension/Control.h"
#include "platform/engine2d/nodes/Scene.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "script/registry/ToluaFix.h"
#include "script/state/LuaStackSetup.h"
#include "support/RecordingRenderer.h"

namespace zvtest {

// A native target that writes down every event it hears, by name, in order.
class EventLog : public e2d::Ref {
public:
    EventLog() = default;
    // Listens to the bits 1 to 4096 of `control` through the target form.
    void listen(e2d::Control* control, int events = 0x1FFF) {
        control->addTargetWithActionForControlEvents(this, static_cast<e2d::Control::Handler>(&EventLog::heard), events);
    }
    void heard(e2d::Ref* sender, int event) {
        (void)sender;
        events.push_back(nameOf(event));
    }
    static std::string nameOf(int event) {
        switch (event) {
            case e2d::Control::EventTouchDown: return "down";
            case e2d::Control::EventDragInside: return "drag inside";
            case e2d::Control::EventDragOutside: return "drag outside";
            case e2d::Control::EventDragEnter: return "drag enter";
            case e2d::Control::EventDragExit: return "drag exit";
            case e2d::Control::EventTouchUpInside: return "up inside";
            case e2d::Control::EventTouchUpOutside: return "up outside";
            case e2d::Control::EventTouchCancel: return "cancel";
            case e2d::Control::EventValueChanged: return "value changed";
            case e2d::Control::EventTouchMoved: return "moved";
            default: return std::to_string(event);
        }
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    std::vector<std::string> events;
};

class ControlFixture : public ::testing::Test {
protected:
    static constexpr float kPixelsPerPoint = 2.0f;

    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        installLuaStackHooks();
        L = e2d::ScriptEngine::getInstance()->getLuaStack()->getLuaState();
        director = e2d::Director::getInstance();
        director->setRenderer(&renderer);
        view = e2d::GLView::create("test");
        view->setFrameSize(640, 480);
        director->setOpenGLView(view);
        view->setDesignResolutionSize(320, 240, e2d::ResolutionPolicy::EXACT_FIT);
        scene = e2d::Scene::create();
        director->runWithScene(scene);
        frame();  // the scene runs from here
    }
    void TearDown() override {
        for (e2d::Ref* r : kept) r->release();
        kept.clear();
        e2d::AutoreleasePool::getInstance()->clear();
        if (e2d::Director::peekInstance()) director->setRenderer(nullptr);
        e2d::Director::destroyInstance();
        e2d::ScriptEngine::destroyInstance();
        L = nullptr;
    }

    // One frame: the scheduler ticks (actions run), the scene is drawn, the pool cleared.
    void frame(float dt = 1.0f / 60.0f) {
        director->stepFrame(dt);
        director->drawScene();
        e2d::AutoreleasePool::getInstance()->clear();
    }

    // Touches at design points (x, y), sent through the GL view in frame pixels.
    void touch(int phase, int id, float x, float y) {
        const intptr_t ids[1] = {id};
        const float xs[1] = {x * kPixelsPerPoint}, ys[1] = {y * kPixelsPerPoint};
        switch (phase) {
            case 0: view->handleTouchesBegin(1, ids, xs, ys); break;
            case 1: view->handleTouchesMove(1, ids, xs, ys); break;
            case 2: view->handleTouchesEnd(1, ids, xs, ys); break;
            default: view->handleTouchesCancel(1, ids, xs, ys); break;
        }
    }
    void down(float x, float y, int id = 1) { touch(0, id, x, y); }
    void move(float x, float y, int id = 1) { touch(1, id, x, y); }
    void up(float x, float y, int id = 1) { touch(2, id, x, y); }
    void cancel(float x, float y, int id = 1) { touch(3, id, x, y); }

    // Holds `r` until the test ends.
    template <class T>
    T* keep(T* r) {
        r->retain();
        kept.push_back(r);
        return r;
    }
    // Takes over the one reference of a new object until the test ends.
    template <class T>
    T* adopt(T* r) {
        kept.push_back(r);
        return r;
    }

    // Runs Lua; "" or the error.
    std::string run(const std::string& chunk) {
        if (luaL_dostring(L, chunk.c_str()) == 0) {
            lua_settop(L, 0);
            return "";
        }
        std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, 0);
        return error;
    }
    std::string global(const char* name) {
        lua_getglobal(L, name);
        const char* text = lua_tostring(L, -1);
        std::string out = text ? text : "nil";
        lua_pop(L, 1);
        return out;
    }
    // A handle of the function the expression gives.
    int handle(const std::string& expression) {
        EXPECT_EQ(0, luaL_dostring(L, ("return " + expression).c_str())) << lua_tostring(L, -1);
        const int h = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_settop(L, 0);
        return h;
    }
    bool handleAlive(int h) {
        toluafix_get_function_by_refid(L, h);
        const bool alive = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return alive;
    }

    lua_State* L = nullptr;
    e2d::Director* director = nullptr;
    e2d::GLView* view = nullptr;
    e2d::Scene* scene = nullptr;
    RecordingRenderer renderer;
    std::vector<e2d::Ref*> kept;
};

}  // namespace zvtest
