// Vectors crossing the boundary: a binding that reads a Vector3 and pushes a new one,
// through tolua_getvec3 / tolua_pushvec3 against the same work done with a bare
// lua_rawgeti + lua_call of the captured functions, in one run. Also the road from native
// code outside any Lua call, where the helpers run protected, and the road the bindings built
// on the class runtime take: a Vector3 property of a class-runtime object (read and
// written, as a transform's position is) and a static class's number getter (as the time
// class's delta time is), against the same bindings called as bare lua_CFunctions.
#include <benchmark/benchmark.h>

#include "BenchLua.h"
#include "BenchRatio.h"
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "script/classes/ClassRuntime.h"
#include "script/values/ValueTypes.h"

namespace {

constexpr int kOps = 10000;

int scaleWithHelpers(lua_State* L) {
    float x, y, z;
    tolua_getvec3(L, 1, &x, &y, &z);
    tolua_pushvec3(L, x * 2, y * 2, z * 2);
    return 1;
}

int scaleBare(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kVector3Get);
    lua_pushvalue(L, 1);
    lua_call(L, 1, 3);
    float x = static_cast<float>(lua_tonumber(L, -3));
    float y = static_cast<float>(lua_tonumber(L, -2));
    float z = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 3);
    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kVector3New);
    lua_pushnumber(L, x * 2);
    lua_pushnumber(L, y * 2);
    lua_pushnumber(L, z * 2);
    lua_call(L, 3, 1);
    return 1;
}

float g_position[3] = {1, 2, 3};
float g_deltaTime = 0.016f;

int getPosition(lua_State* L) {
    tolua_pushvec3(L, g_position[0], g_position[1], g_position[2]);
    return 1;
}

int setPosition(lua_State* L) {
    tolua_getvec3(L, 2, &g_position[0], &g_position[1], &g_position[2]);
    return 0;
}

int getDeltaTime(lua_State* L) {
    lua_pushnumber(L, g_deltaTime);
    return 1;
}

// Loops over the bindings built on the class runtime, each with its bare baseline. "node" is
// an object of a class with the property position; "Clock" a static class with deltaTime.
const bench::LuaLoops kBindingLoops = {
    {"PropertyRead", "local o = node local s = 0 for i = 1, N do s = s + o.position.x end return s"},
    {"PropertyReadBare", "local o, f = node, getPosition local s = 0 for i = 1, N do s = s + f(o).x end return s"},
    {"PropertyWrite", "local o, v = node, Vector3.New(1, 2, 3) for i = 1, N do o.position = v end return 0"},
    {"PropertyWriteBare",
     "local o, f, v = node, setPosition, Vector3.New(1, 2, 3) for i = 1, N do f(o, v) end return 0"},
    {"StaticRead", "local c = Clock local s = 0 for i = 1, N do s = s + c.deltaTime end return s"},
    {"StaticReadBare", "local f = getDeltaTime local s = 0 for i = 1, N do s = s + f() end return s"},
};

struct Bench {
    lua_State* L = luaL_newstate();
    int loopHelpers = LUA_NOREF;
    int loopBare = LUA_NOREF;
    std::map<std::string, int> bindingLoops;  // name -> registry ref of the loop function

    Bench() {
        tolua_openlibs(L);
        toluaopen_opentolualibs(L);
        const char* setup =
            "Vector3 = {} Vector3.__index = Vector3 "
            "function Vector3.New(x, y, z) return setmetatable({x = x, y = y, z = z}, Vector3) end "
            "function Vector3.Get(v) return v.x, v.y, v.z end "
            // The other classes and frame functions only need to exist for the capture.
            "for _, name in ipairs({'Vector2', 'Vector4', 'Color', 'Quaternion', 'Ray', 'Bounds', 'LayerMask', "
            "'RaycastHit'}) do _G[name] = {New = Vector3.New, Get = Vector3.Get} end "
            "function Update() end function LateUpdate() end function FixedUpdate() end "
            "opentolualibs()";
        if (luaL_dostring(L, setup) != 0) std::fprintf(stderr, "setup: %s\n", lua_tostring(L, -1));
        lua_register(L, "scaleWithHelpers", scaleWithHelpers);
        lua_register(L, "scaleBare", scaleBare);
        loopHelpers = loop("scaleWithHelpers");
        loopBare = loop("scaleBare");
        registerBindings();
        bench::refLuaLoops(L, kOps, kBindingLoops, &bindingLoops);
    }

    void registerBindings() {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        int node = tolua_beginclass(L, "Node", 0);
        tolua_variable1(L, "position", getPosition, setPosition);
        tolua_endclass(L);
        tolua_beginstaticclass(L, "Clock");
        tolua_variable1(L, "deltaTime", getDeltaTime, nullptr);
        tolua_endstaticclass(L);
        lua_pop(L, 1);
        tolua_pushnewudata(L, node, 2);
        lua_setglobal(L, "node");
        lua_register(L, "getPosition", getPosition);
        lua_register(L, "setPosition", setPosition);
        lua_register(L, "getDeltaTime", getDeltaTime);
    }
    ~Bench() { lua_close(L); }

    int loop(const std::string& function) {
        std::string chunk = "local N, f = " + std::to_string(kOps) + ", " + function +
                            " return function() local v = Vector3.New(1, 2, 3) "
                            "for i = 1, N do v = f(v) if v.x > 1e6 then v = Vector3.New(1, 2, 3) end end "
                            "return v.x end";
        return bench::refLuaLoop(L, function, chunk);
    }

    void runLoop(benchmark::State& state, int ref) { bench::runLuaLoop(state, L, ref, kOps); }

    // Push and read back from native code with no Lua call running.
    void runNative(benchmark::State& state, bool helpers) {
        for (auto _ : state) {
            float x = 1, y = 2, z = 3;
            for (int i = 0; i < kOps; ++i) {
                if (helpers) {
                    tolua_pushvec3(L, x, y, z);
                    tolua_getvec3(L, -1, &x, &y, &z);
                } else {
                    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kVector3New);
                    lua_pushnumber(L, x);
                    lua_pushnumber(L, y);
                    lua_pushnumber(L, z);
                    lua_call(L, 3, 1);
                    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kVector3Get);
                    lua_pushvalue(L, -2);
                    lua_call(L, 1, 3);
                    x = static_cast<float>(lua_tonumber(L, -3));
                    y = static_cast<float>(lua_tonumber(L, -2));
                    z = static_cast<float>(lua_tonumber(L, -1));
                    lua_pop(L, 3);
                }
                lua_pop(L, 1);
            }
            benchmark::DoNotOptimize(x);
        }
        state.SetItemsProcessed(state.iterations() * kOps);
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void registerBenchmarks(int iterations) {
    std::vector<benchmark::internal::Benchmark*> all = {
        benchmark::RegisterBenchmark("BM_BindingHelpers",
                                     [](benchmark::State& s) { bench().runLoop(s, bench().loopHelpers); }),
        benchmark::RegisterBenchmark("BM_BindingBare", [](benchmark::State& s) { bench().runLoop(s, bench().loopBare); }),
        benchmark::RegisterBenchmark("BM_NativeHelpers", [](benchmark::State& s) { bench().runNative(s, true); }),
        benchmark::RegisterBenchmark("BM_NativeBare", [](benchmark::State& s) { bench().runNative(s, false); }),
    };
    for (const auto& l : kBindingLoops) {
        std::string name = l.first;
        all.push_back(benchmark::RegisterBenchmark(("BM_Binding/" + name).c_str(), [name](benchmark::State& s) {
            bench().runLoop(s, bench().bindingLoops.at(name));
        }));
    }
    if (iterations > 0)
        for (auto* b : all) b->Iterations(iterations);
}

}  // namespace

int main(int argc, char** argv) {
    registerBenchmarks(bench::fixedIterations(&argc, argv));
    bench::RatioReporter r;
    if (!bench::runWithRatios(&argc, argv, &r)) return 1;
    r.printRatio("binding read + push / bare rawgeti + lua_call", "BM_BindingHelpers", "BM_BindingBare");
    r.printRatio("native push + read (protected) / bare rawgeti + lua_call", "BM_NativeHelpers", "BM_NativeBare");
    r.printRatio("Vector3 property read / bare lua_CFunction call", "BM_Binding/PropertyRead",
                 "BM_Binding/PropertyReadBare");
    r.printRatio("Vector3 property write / bare lua_CFunction call", "BM_Binding/PropertyWrite",
                 "BM_Binding/PropertyWriteBare");
    r.printRatio("static class getter / bare lua_CFunction call", "BM_Binding/StaticRead",
                 "BM_Binding/StaticReadBare");
    benchmark::Shutdown();
    return 0;
}
