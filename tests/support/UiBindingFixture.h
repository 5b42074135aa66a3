#pragma once
// The main Lua state with every registration of the shipped library, over a 2D director with
// its services (the resource service, the texture decoder and the zsprite manager running), a
// GL view of 1024 x 640 design points and a recording graphics device. Frames are stepped on the director's clock, without drawing.
// Scripts keep objects alive with keep(object), which retains it until the test ends.
// Everything is torn down after each test.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "support/LuaTestState.h"

namespace zvtest {

class UiBindingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // "" when the chunk ran, else its error text.
    std::string run(const std::string& chunk) { return luaRunError(L, chunk); }
    std::string eval(const std::string& expression) { return luaEval(L, expression); }
    // One frame of the director (scheduler tick, autorelease pool cleared).
    void frame(float dt = 1.0f / 60.0f);
    // Frames a millisecond apart (so worker threads get to run) until `done` says so or
    // `limit` frames passed; true when it did.
    template <class F>
    bool frameUntil(F done, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame();
        }
        return done();
    }
    // Log lines of the 2D debug channel written since SetUp (or the last clearLog).
    std::vector<std::string> debugLines() const;
    bool logged(const std::string& needle) const;
    void clearLog();

    lua_State* L = nullptr;
    // Textures are made on a recording graphics device.
    rt::RecordingGfxDevice device{nullptr};
};

}  // namespace zvtest
