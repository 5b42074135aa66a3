#pragma once
// The zsprite fixture with the 2D script engine's Lua state (its stack hooks installed), for
// the tests whose handlers are Lua functions kept under handles.
#include <tolua++.h>

#include "platform/engine2d/script/ScriptEngine.h"
#include "script/registry/ToluaFix.h"
#include "script/state/LuaStackSetup.h"
#include "support/ZspriteFixture.h"

namespace zvtest {

class ZspriteLuaFixture : public ZspriteFixture {
protected:
    void SetUp() override {
        ZspriteFixture::SetUp();
        installLuaStackHooks();
        L = e2d::ScriptEngine::getInstance()->getLuaStack()->getLuaState();
    }
    void TearDown() override {
        ZspriteFixture::TearDown();
        e2d::ScriptEngine::destroyInstance();
    }

    // True while the handle still names a function.
    bool handleAlive(int h) {
        toluafix_get_function_by_refid(L, h);
        const bool alive = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return alive;
    }

    lua_State* L = nullptr;
};

}  // namespace zvtest
