// Property reads, method calls and property writes through the class runtime, against the
// same work on a plain Lua table and against a bare lua_CFunction call, in one run. Each
// iteration runs a Lua loop of kOps operations; the ratios at the end are times per
// operation.
//
// Every loop runs twice, in a state with the JIT compiler on and in one with it off
// (`jit.off()`, as games on phones often run), so both roads show. A second class ("VecC")
// keeps the C index events the class runtime falls back to, as a reference.
//
// On a shared machine one sample says little, so each benchmark is warmed up first (the JIT
// has compiled its loop before timing starts) and then timed in kRepetitions repetitions,
// all of them interleaved in random order with every other benchmark's: a ratio is of the
// medians. Where valgrind is installed the program then runs itself once more under callgrind
// and prints the instruction-count ratio beside each time ratio (--no-instructions skips it).
#include <benchmark/benchmark.h>

#include "BenchInstructions.h"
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
constexpr int kRepetitions = 15;
// The counted run: calls of each loop before counting (the JIT compiles it), and counted.
constexpr int kCountedWarmUpCalls = 5;
constexpr int kCountedCalls = 2;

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
        if (!jit && luaL_dostring(L, "jit.off()") != 0) std::fprintf(stderr, "jit.off() failed\n");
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

    // One call of the loop (kOps operations).
    void call(const std::string& name) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, loops.at(name));
        if (lua_pcall(L, 0, 1, 0) != 0) std::fprintf(stderr, "%s: %s\n", name.c_str(), lua_tostring(L, -1));
        lua_pop(L, 1);
    }
};

Bench& benchFor(bool jit) {
    static Bench on(true);
    static Bench off(false);
    return jit ? on : off;
}

std::string benchName(bool jit, const std::string& loop) { return std::string(jit ? "JitOn/" : "JitOff/") + loop; }

// What a ratio line compares, and its target (0: none).
struct RatioLine {
    const char* what;
    const char* ours;
    const char* base;
    double targetJitOn, targetJitOff;
};

const RatioLine kRatios[] = {
    {"property read / bare lua_CFunction call", "ReadClassRuntime", "ReadBareCFunction", 1.5, 2.5},
    {"method call / bare lua_CFunction call", "CallClassRuntime", "ReadBareCFunction", 1.2, 2.0},
    {"property write / bare lua_CFunction call", "WriteClassRuntime", "WriteBareCFunction", 1.8, 2.5},
    {"C event read / bare lua_CFunction call", "ReadCEvent", "ReadBareCFunction", 0, 0},
    {"C event method call / bare lua_CFunction call", "CallCEvent", "ReadBareCFunction", 0, 0},
    {"C event write / bare lua_CFunction call", "WriteCEvent", "WriteBareCFunction", 0, 0},
    {"property read / plain table field read", "ReadClassRuntime", "ReadPlainTable", 0, 0},
    {"method call / plain table Lua method call", "CallClassRuntime", "CallPlainTable", 0, 0},
    {"property write / plain table field write", "WriteClassRuntime", "WritePlainTable", 0, 0},
};

// "<what>  <time ratio>x  <instruction ratio>x  (target <= t)".
void printLine(const bench::RatioReporter& r, const std::map<std::string, double>& counts, const std::string& what,
               const std::string& ours, const std::string& base, double target) {
    const double t = r.ratio(ours, base);
    if (t < 0) return;
    std::printf("  %-56s %6.2fx", what.c_str(), t);
    auto a = counts.find(ours), b = counts.find(base);
    if (a != counts.end() && b != counts.end() && b->second > 0) std::printf("  %6.2fx", a->second / b->second);
    if (target > 0) std::printf("   (target <= %.1fx)", target);
    std::printf("\n");
}

void printRatios(const bench::RatioReporter& r, const std::map<std::string, double>& counts, bool jit) {
    std::printf("JIT %s:%s\n", jit ? "on" : "off", counts.empty() ? "" : "  time, instructions");
    for (const RatioLine& line : kRatios)
        printLine(r, counts, line.what, benchName(jit, line.ours), benchName(jit, line.base),
                  jit ? line.targetJitOn : line.targetJitOff);
}

// Under callgrind: each loop warmed up, then its calls counted under its benchmark's name.
void countedRun() {
    for (bool jit : {true, false}) {
        Bench& b = benchFor(jit);
        for (const auto& loop : kLoops) {
            for (int i = 0; i < kCountedWarmUpCalls; ++i) b.call(loop.first);
            bench::countSection(benchName(jit, loop.first), [&] {
                for (int i = 0; i < kCountedCalls; ++i) b.call(loop.first);
            });
        }
    }
}


}  // namespace

int main(int argc, char** argv) {
    if (bench::inCountedRun()) {
        countedRun();
        return 0;
    }
    const bool counted = !bench::takeFlag(&argc, argv, "--no-instructions");
    std::vector<char*> args = bench::withRandomInterleaving(argc, argv);
    int n = static_cast<int>(args.size());
    for (bool jit : {true, false}) {
        for (const auto& loop : kLoops) {
            std::string name = loop.first;
            benchmark::RegisterBenchmark(benchName(jit, name).c_str(),
                                         [jit, name](benchmark::State& state) { benchFor(jit).run(state, name); })
                ->Repetitions(kRepetitions)
                ->MinWarmUpTime(0.05)
                ->MinTime(0.05)
                ->DisplayAggregatesOnly(true);
        }
    }
    bench::RatioReporter r(bench::RatioReporter::Statistic::Median);
    if (!bench::runWithRatios(&n, args.data(), &r)) return 1;
    std::map<std::string, double> counts;
    std::string why;
    if (counted) {
        counts = bench::countedRun(argv[0], {}, &why);
        if (counts.empty()) std::printf("(no instruction counts: %s)\n", why.c_str());
    }
    printRatios(r, counts, true);
    printRatios(r, counts, false);
    std::printf("JIT off / JIT on:\n");
    for (const char* loop : {"ReadClassRuntime", "CallClassRuntime", "WriteClassRuntime", "ReadBareCFunction"})
        printLine(r, counts, loop, benchName(false, loop), benchName(true, loop), 0);
    benchmark::Shutdown();
    return 0;
}
