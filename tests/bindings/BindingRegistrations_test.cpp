// The 2D-side registrations in the main Lua state's set-up: which classes and members exist
// after each step, and the native type records the reference registry pushes by.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>

#include "library/Subsystems.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/events/Event.h"
#include "platform/engine2d/nodes/Layer.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "script/registry/LuaTypeMaps.h"
#include "script/state/LuaStackSetup.h"
#include "storage/res/ResService.h"
#include "support/LuaTestState.h"
#include "ui2d/scene/GameScene.h"
#include "ui2d/scene/UiCamera.h"

namespace {

// What exists after each step, one word each.
std::map<int, std::string>* g_after = nullptr;

// Tries each probe in the live state and joins the words of those that hold, with one space
// between them. The words keep the table's order, so the expected strings in the test must follow
// it too. Each probe starts at ui and walks down with "and", so before a table exists it gives nil
// instead of raising an index error. The rawget probes look in the class table itself, so a member
// found only through a metatable doesn't count.
std::string present(lua_State* L) {
    const char* probes[][2] = {
        {"Node", "ui and ui.Node and ui.Node.getChildByTag ~= nil"},
        {"GameScene", "ui and ui.GameScene and ui.GameScene.addToRenderGroup ~= nil"},
        {"ResService", "ui and ui.ResService and ui.ResService.getInstance ~= nil"},
        {"loadFileAsync", "ui and ui.ResService and rawget(ui.ResService, 'loadFileAsync') ~= nil"},
        {"setCullMask", "ui and ui.GameScene and rawget(ui.GameScene, 'setCullMask') ~= nil"},
        {"Data", "ui and ui.Data and ui.Data.pcmToAmrEndode ~= nil"},
        {"touchHandler", "ui and ui.EventListenerTouchOneByOne and "
                         "rawget(ui.EventListenerTouchOneByOne, 'registerScriptHandler') ~= nil"},
    };
    std::string out;
    for (const auto& p : probes) {
        // The outer "and true or false" turns a nil from a broken chain into false, so the
        // comparison has just two outcomes.
        if (zvtest::luaEval(L, std::string("(") + p[1] + ") and true or false") != "true") continue;
        if (!out.empty()) out += " ";
        out += p[0];
    }
    return out;
}

void observe(int step, lua_State* L) {
    // Null g_after makes this a no-op, which keeps a call outside the test's window harmless. Only
    // steps 6 to 13 are probed.
    if (g_after && L && step >= 6 && step <= 13) (*g_after)[step] = present(L);
}

// Gives the Lua class name recorded for a native type, and tells a map that was never made, "(no
// map)", from a type without an entry, "(none)".
std::string typeOf(const std::type_info& type) {
    if (!g_luaType) return "(no map)";
    auto it = g_luaType->find(getLuaTypeKey(type.name()));
    return it == g_luaType->end() ? "(none)" : std::string(it->second.c_str());
}

TEST(BindingRegistrations, EachStepAddsItsClassesInOrder) {
    android::setLogEcho(false);
    installSubsystems();
    std::map<int, std::string> after;
    g_after = &after;
    setLuaStackSetupObserver(observe);
    // The first getInstance builds the Lua state and runs the set-up steps, so the observer and
    // g_after have to be in place before it.
    lua_State* L = e2d::ScriptEngine::getInstance()->getLuaStack()->getLuaState();
    // The observer writes into a local map, so both pointers are cleared before that map can go
    // out of scope.
    setLuaStackSetupObserver(nullptr);
    g_after = nullptr;
    ASSERT_NE(L, nullptr);

    EXPECT_EQ("", after[6]);
    EXPECT_EQ("Node", after[7]);  // register_all_uiLayer
    EXPECT_EQ("Node GameScene ResService", after[8]);  // register_all_ui2d
    EXPECT_EQ("Node GameScene ResService loadFileAsync setCullMask", after[9]);  // register_all_ui2d_manual
    EXPECT_EQ("Node GameScene ResService loadFileAsync setCullMask Data touchHandler", after[12]);  // *_uiLayer_manual

    // The native type records: the most derived class of an object finds its Lua type.
    EXPECT_EQ("ui.Node", typeOf(typeid(e2d::Node)));
    EXPECT_EQ("ui.LayerColor", typeOf(typeid(e2d::LayerColor)));
    EXPECT_EQ("ui.EventTouch", typeOf(typeid(e2d::EventTouch)));
    EXPECT_EQ("ui.Camera", typeOf(typeid(UiCamera)));
    EXPECT_EQ("ui.GameScene", typeOf(typeid(GameScene)));
    EXPECT_EQ("ui.ResService", typeOf(typeid(ResService)));

    e2d::ScriptEngine::destroyInstance();
    e2d::Director::destroyInstance();
}

}  // namespace
