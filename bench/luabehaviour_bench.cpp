// The per-frame road of Lua-scripted components: 1,000 LuaBehaviour components, each with its
// own Lua "Update" function, updated by BehaviourManager's walk as the player loop does once
// a frame, against the same 1,000 Lua functions called from one C loop the way the system
// calls every Lua function it keeps: through the reference registry's handle call (its
// function table, the traceback handler, the stack emptied). That ratio is what the manager
// and the component add. A second baseline calls the same functions with a bare lua_pcall
// each (lua_rawgeti of the function, no handler), which shows what the handle call itself
// costs. Each is timed over 9 repetitions (unless --benchmark_repetitions says otherwise) and
// compared by the median.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "platform/runtime/behaviour/BehaviourManager.h"
#include "platform/runtime/scene/GameObject.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/components/LuaBehaviour.h"
#include "script/registry/ToluaFix.h"
#include "script/state/LuaStackSetup.h"

namespace {

constexpr int kComponents = 1000;

struct Bench {
    lua_State* L = nullptr;
    std::vector<int> refs;     // the functions in the Lua registry (luaL_ref)
    std::vector<int> handles;  // the components' handles of the same functions
    bool ok = false;

    Bench() {
        installRuntimeExtensions();
        installLuaStackHooks();
        L = e2d::ScriptEngine::getInstance()->getLuaStack()->getLuaState();
        // Each component its own closure, as each script table brings its own functions.
        const char* setup =
            "updates = 0 "
            "functions = {} "
            "for i = 1, 1000 do "
            "  local go = GameObject.New('c' .. i) "
            "  go:SetActive(false) "
            "  local f = function() updates = updates + 1 end "
            "  functions[i] = f "
            "  go:AddComponent('LuaBehaviour'):SetScript({Update = f}) "
            "  go:SetActive(true) "
            "end";
        if (luaL_dostring(L, setup) != 0) {
            std::fprintf(stderr, "setup: %s\n", lua_tostring(L, -1));
            return;
        }
        lua_getglobal(L, "functions");
        for (int i = 1; i <= kComponents; ++i) {
            lua_rawgeti(L, -1, i);
            refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
        }
        lua_pop(L, 1);
        for (rt::Behaviour* b : rt::GetBehaviourManager().GetMembers())
            handles.push_back(static_cast<LuaBehaviour*>(b)->GetHandle(LuaBehaviour::kUpdate));
        ok = handles.size() == static_cast<size_t>(kComponents);
        if (!ok) std::fprintf(stderr, "setup: %zu components in the manager\n", handles.size());
    }
    ~Bench() {
        rt::GameObject::DestroyAll();
        e2d::ScriptEngine::destroyInstance();
        e2d::Director::destroyInstance();
        e2d::FileUtils::destroyInstance();
    }
};

Bench& theBench() {
    static Bench b;
    return b;
}

void BM_ManagerUpdate(benchmark::State& state) {
    if (!theBench().ok) return state.SkipWithError("no components");
    rt::BaseBehaviourManager& manager = rt::GetBehaviourManager();
    for (auto _ : state) manager.Update();
    state.SetItemsProcessed(state.iterations() * kComponents);
}

void BM_CLoopPcall(benchmark::State& state) {
    Bench& b = theBench();
    if (!b.ok) return state.SkipWithError("no components");
    lua_State* L = b.L;
    for (auto _ : state) {
        for (int ref : b.refs) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            if (lua_pcall(L, 0, 0, 0) != 0) lua_pop(L, 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}

void BM_CLoopHandles(benchmark::State& state) {
    Bench& b = theBench();
    if (!b.ok) return state.SkipWithError("no components");
    for (auto _ : state)
        for (int handle : b.handles) toluafix_call_funtion_by_handle(handle, 0);
    state.SetItemsProcessed(state.iterations() * kComponents);
}

// Every repetition's time per iteration, and their medians.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                times_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    double median(const std::string& name) const {
        auto it = times_.find(name);
        if (it == times_.end() || it->second.empty()) return -1;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        const size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }
    void printRatio(const char* what, const std::string& ours, const std::string& base) const {
        const double a = median(ours), b = median(base);
        if (a > 0 && b > 0) std::printf("%-88s %6.2fx\n", what, a / b);
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_ManagerUpdate", BM_ManagerUpdate);
    benchmark::RegisterBenchmark("BM_CLoopPcall", BM_CLoopPcall);
    benchmark::RegisterBenchmark("BM_CLoopHandles", BM_CLoopHandles);
    std::vector<char*> args(argv, argv + argc);
    bool repetitions = false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) repetitions = true;
    static char kRepetitions[] = "--benchmark_repetitions=9";
    if (!repetitions) args.push_back(kRepetitions);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ntime ratios (ours / baseline, medians of the same run):\n");
    reporter.printRatio("1,000 LuaBehaviour Updates through the manager / a C loop of handle calls (target <= 1.5x)",
                        "BM_ManagerUpdate", "BM_CLoopHandles");
    reporter.printRatio("1,000 LuaBehaviour Updates through the manager / a C loop of bare lua_pcall",
                        "BM_ManagerUpdate", "BM_CLoopPcall");
    reporter.printRatio("a C loop of handle calls / a C loop of bare lua_pcall", "BM_CLoopHandles", "BM_CLoopPcall");
    return 0;
}
