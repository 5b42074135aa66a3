// Property reads, method calls and property writes through the class runtime, against the
// same work on a plain Lua table and against a bare lua_CFunction call, in one run. Each
// iteration runs a Lua loop of kOps operations; the ratios at the end are times per
// operation.
//
// Every loop runs twice, in a state with the JIT compiler on and in one with it off, so the
// compiled road shows. A second class ("VecC") keeps the C index events the class runtime
// falls back to, as a reference for the road every lookup took before its events were
// written in Lua.
#include <benchmark/benchmark.h>

#include "BenchLua.h"
#include "BenchRatio.h"
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/classes/ClassRuntime.h"

namespace {

constexpr int kOps = 10000;

struct Vec {
    double x = 1.5;
};
std::vector<Vec> g_objects(4);

Vec& self(lua_State* L) {
    int32_t index = tolua_rawnetobj(L, 1);
    if (index < 2 || index >= static_cast<int32_t>(g_objects.size())) {
        tolua_argerror(L, 1, "Vec expected");
        lua_error(L);
    }
    return g_objects[index];
}

int vecGetX(lua_State* L) {
    lua_pushnumber(L, self(L).x);
    return 1;
}

int vecSetX(lua_State* L) {
    self(L).x = luaL_checknumber(L, 2);
    return 0;
}

int vecLen(lua_State* L) {
    lua_pushnumber(L, self(L).x);
    return 1;
}

// The loops, by name. "obj" is a Vec, "objc" a VecC; "bare" and "bareSet" are the plain
// lua_CFunctions vecLen and vecSetX.
const bench::LuaLoops kLoops = {
    {"ReadClassRuntime", "local o = obj local s = 0 for i = 1, N do s = s + o.x end return s"},
    {"ReadCEvent", "local o = objc local s = 0 for i = 1, N do s = s + o.x end return s"},
    {"ReadPlainTable", "local o = plain local s = 0 for i = 1, N do s = s + o.x end return s"},
    {"ReadBareCFunction", "local o, f = obj, bare local s = 0 for i = 1, N do s = s + f(o) end return s"},
    {"CallClassRuntime", "local o = obj local s = 0 for i = 1, N do s = s + o:Len() end return s"},
    {"CallCEvent", "local o = objc local s = 0 for i = 1, N do s = s + o:Len() end return s"},
    {"CallPlainTable", "local o = plain local s = 0 for i = 1, N do s = s + o:Len() end return s"},
    {"WriteClassRuntime", "local o = obj for i = 1, N do o.x = i end return o.x"},
    {"WriteCEvent", "local o = objc for i = 1, N do o.x = i end return o.x"},
    {"WritePlainTable", "local o = plain for i = 1, N do o.x = i end return o.x"},
    {"WriteBareCFunction", "local o, f = obj, bareSet for i = 1, N do f(o, i) end return o.x"},
};

struct Bench {
    lua_State* L = luaL_newstate();
    std::map<std::string, int> loops;  // name -> registry ref of the loop function

    explicit Bench(bool jit) {
        tolua_openlibs(L);
        if (!jit) luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        int ref = defineClass("Vec");
        int refC = defineClass("VecC");
        lua_pop(L, 1);
        // The reference class: its metatable keeps the C events.
        lua_rawgeti(L, LUA_REGISTRYINDEX, refC);
        lua_pushcfunction(L, tolua_class_index);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, tolua_class_newindex);
        lua_setfield(L, -2, "__newindex");
        lua_pop(L, 1);
        tolua_pushnewudata(L, ref, 2);
        lua_setglobal(L, "obj");
        tolua_pushnewudata(L, refC, 3);
        lua_setglobal(L, "objc");
        lua_register(L, "bare", vecLen);
        lua_register(L, "bareSet", vecSetX);
        luaL_dostring(L, "plain = {x = 1.5, Len = function(self) return self.x end}");
        bench::refLuaLoops(L, kOps, kLoops, &loops);
    }
    ~Bench() { lua_close(L); }

    int defineClass(const char* name) {
        int ref = tolua_beginclass(L, name, 0);
        lua_pushliteral(L, "Len");
        lua_pushcfunction(L, vecLen);
        lua_rawset(L, -3);
        tolua_variable1(L, "x", vecGetX, vecSetX);
        tolua_endclass(L);
        return ref;
    }

    void run(benchmark::State& state, const std::string& name) { bench::runLuaLoop(state, L, loops.at(name), kOps); }
};

Bench& benchFor(bool jit) {
    static Bench on(true);
    static Bench off(false);
    return jit ? on : off;
}

std::string benchName(bool jit, const std::string& loop) { return std::string(jit ? "JitOn/" : "JitOff/") + loop; }

void printRatios(const bench::RatioReporter& r, bool jit) {
    auto n = [jit](const char* loop) { return benchName(jit, loop); };
    std::printf("JIT %s:\n", jit ? "on" : "off");
    r.printRatio("  property read / bare lua_CFunction call", n("ReadClassRuntime"), n("ReadBareCFunction"));
    r.printRatio("  method call / bare lua_CFunction call", n("CallClassRuntime"), n("ReadBareCFunction"));
    r.printRatio("  property write / bare lua_CFunction call", n("WriteClassRuntime"), n("WriteBareCFunction"));
    r.printRatio("  C event read / bare lua_CFunction call", n("ReadCEvent"), n("ReadBareCFunction"));
    r.printRatio("  C event method call / bare lua_CFunction call", n("CallCEvent"), n("ReadBareCFunction"));
    r.printRatio("  C event write / bare lua_CFunction call", n("WriteCEvent"), n("WriteBareCFunction"));
    r.printRatio("  property read / plain table field read", n("ReadClassRuntime"), n("ReadPlainTable"));
    r.printRatio("  method call / plain table Lua method call", n("CallClassRuntime"), n("CallPlainTable"));
    r.printRatio("  property write / plain table field write", n("WriteClassRuntime"), n("WritePlainTable"));
}

}  // namespace

int main(int argc, char** argv) {
    int iterations = bench::fixedIterations(&argc, argv);
    for (bool jit : {true, false}) {
        for (const auto& loop : kLoops) {
            std::string name = loop.first;
            auto* b = benchmark::RegisterBenchmark(
                benchName(jit, name).c_str(), [jit, name](benchmark::State& state) { benchFor(jit).run(state, name); });
            if (iterations > 0) b->Iterations(iterations);
        }
    }
    bench::RatioReporter r;
    if (!bench::runWithRatios(&argc, argv, &r)) return 1;
    printRatios(r, true);
    printRatios(r, false);
    std::printf("JIT off / JIT on:\n");
    for (const char* loop : {"ReadClassRuntime", "CallClassRuntime", "WriteClassRuntime", "ReadBareCFunction"}) {
        r.printRatio((std::string("  ") + loop).c_str(), benchName(false, loop), benchName(true, loop));
    }
    benchmark::Shutdown();
    return 0;
}
