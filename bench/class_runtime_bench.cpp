// Property reads and method calls through the class runtime, against the same work on a
// plain Lua table and against a bare lua_CFunction call, in one run. Each iteration runs a
// Lua loop of kOps operations; the ratios at the end are times per operation.
#include <benchmark/benchmark.h>

#include "BenchLua.h"
#include "BenchRatio.h"
#include <lua.hpp>

#include <cstdio>
#include <map>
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

struct Bench {
    lua_State* L = luaL_newstate();
    std::map<std::string, int> loops;  // name -> registry ref of the loop function

    Bench() {
        tolua_openlibs(L);
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        int ref = tolua_beginclass(L, "Vec", 0);
        lua_pushliteral(L, "Len");
        lua_pushcfunction(L, vecLen);
        lua_rawset(L, -3);
        tolua_variable1(L, "x", vecGetX, vecSetX);
        tolua_endclass(L);
        lua_pop(L, 1);
        tolua_pushnewudata(L, ref, 2);
        lua_setglobal(L, "obj");
        lua_register(L, "bare", vecLen);
        luaL_dostring(L, "plain = {x = 1.5, Len = function(self) return self.x end}");

        add("ReadClassRuntime", "local o = obj local s = 0 for i = 1, N do s = s + o.x end return s");
        add("ReadPlainTable", "local o = plain local s = 0 for i = 1, N do s = s + o.x end return s");
        add("ReadBareCFunction", "local o, f = obj, bare local s = 0 for i = 1, N do s = s + f(o) end return s");
        add("CallClassRuntime", "local o = obj local s = 0 for i = 1, N do s = s + o:Len() end return s");
        add("CallPlainTable", "local o = plain local s = 0 for i = 1, N do s = s + o:Len() end return s");
        add("WriteClassRuntime", "local o = obj for i = 1, N do o.x = i end return o.x");
        add("WritePlainTable", "local o = plain for i = 1, N do o.x = i end return o.x");
    }
    ~Bench() { lua_close(L); }

    void add(const std::string& name, const std::string& body) {
        std::string chunk = "local N = " + std::to_string(kOps) + " return function() " + body + " end";
        int ref = bench::refLuaLoop(L, name, chunk);
        if (ref != LUA_NOREF) loops[name] = ref;
    }

    void run(benchmark::State& state, const std::string& name) { bench::runLuaLoop(state, L, loops.at(name), kOps); }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_Loop(benchmark::State& state, const char* name) { bench().run(state, name); }

BENCHMARK_CAPTURE(BM_Loop, ReadClassRuntime, "ReadClassRuntime");
BENCHMARK_CAPTURE(BM_Loop, ReadPlainTable, "ReadPlainTable");
BENCHMARK_CAPTURE(BM_Loop, ReadBareCFunction, "ReadBareCFunction");
BENCHMARK_CAPTURE(BM_Loop, CallClassRuntime, "CallClassRuntime");
BENCHMARK_CAPTURE(BM_Loop, CallPlainTable, "CallPlainTable");
BENCHMARK_CAPTURE(BM_Loop, WriteClassRuntime, "WriteClassRuntime");
BENCHMARK_CAPTURE(BM_Loop, WritePlainTable, "WritePlainTable");

}  // namespace

int main(int argc, char** argv) {
    bench::RatioReporter r;
    if (!bench::runWithRatios(&argc, argv, &r)) return 1;
    r.printRatio("property read / plain table field read", "BM_Loop/ReadClassRuntime", "BM_Loop/ReadPlainTable");
    r.printRatio("property read / bare lua_CFunction call", "BM_Loop/ReadClassRuntime", "BM_Loop/ReadBareCFunction");
    r.printRatio("method call / plain table Lua method call", "BM_Loop/CallClassRuntime", "BM_Loop/CallPlainTable");
    r.printRatio("method call / bare lua_CFunction call", "BM_Loop/CallClassRuntime", "BM_Loop/ReadBareCFunction");
    r.printRatio("property write / plain table field write", "BM_Loop/WriteClassRuntime", "BM_Loop/WritePlainTable");
    benchmark::Shutdown();
    return 0;
}
