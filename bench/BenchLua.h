#pragma once
// Lua loops for the benchmarks that time script-side work: each benchmark iteration calls one
// Lua function that runs a fixed number of operations, so times per operation compare.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Runs `chunk`, which returns the loop function, and keeps that function in the registry;
// LUA_NOREF (with the error on stderr under `what`) when the chunk fails.
inline int refLuaLoop(lua_State* L, const std::string& what, const std::string& chunk) {
    if (luaL_dostring(L, chunk.c_str()) != 0) {
        std::fprintf(stderr, "%s: %s\n", what.c_str(), lua_tostring(L, -1));
        lua_pop(L, 1);
        return LUA_NOREF;
    }
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Named loop bodies, each run inside a function where N is `ops`.
using LuaLoops = std::vector<std::pair<std::string, std::string>>;

// Keeps the loop function of each body in the registry and its ref in `refs` under its name;
// a body whose chunk fails is left out (its error on stderr).
inline void refLuaLoops(lua_State* L, int ops, const LuaLoops& loops, std::map<std::string, int>* refs) {
    for (const auto& loop : loops) {
        const std::string chunk = "local N = " + std::to_string(ops) + " return function() " + loop.second + " end";
        const int ref = refLuaLoop(L, loop.first, chunk);
        if (ref != LUA_NOREF) (*refs)[loop.first] = ref;
    }
}

// Calls the loop function kept at `ref` once per iteration; each call does `opsPerCall`
// operations. A Lua error ends the benchmark with that error.
inline void runLuaLoop(benchmark::State& state, lua_State* L, int ref, int opsPerCall) {
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_pcall(L, 0, 1, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            break;
        }
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    state.SetItemsProcessed(state.iterations() * opsPerCall);
}

}  // namespace bench
