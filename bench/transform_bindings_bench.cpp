// The per-frame road of scripts that move objects: reading `transform.position`, writing it,
// moving by an offset the way scripts write it (`t.position = t.position + d`, there being
// no Translate member) and calling a Transform method that takes and returns a Vector3
// (TransformPoint), each through the ZVNEngine module in the full Lua state, against the
// bare native calls doing the same runtime work from the same Lua loop: plain C functions
// that take the object's pointer out of its proxy without any check and push or read the
// value with the same Vector3.New / Vector3.Get. The ratio is the cost of the binding's
// dispatch and checks; the value push itself is on both sides. A C++ loop of the runtime
// calls alone shows what the Lua side costs in all.
#include <benchmark/benchmark.h>

#include "BenchLua.h"
#include "BenchRatio.h"
#include <lua.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bindings/BindingsRegistrations.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "platform/runtime/scene/GameObject.h"
#include "script/state/LuaStackSetup.h"
#include "script/values/ValueTypes.h"

namespace {

constexpr int kOps = 10000;

rt::Transform* transformOf(lua_State* L, int lo) {
    // A tolua++ proxy is a block holding the object's pointer (pushed as rt::Object*).
    void** block = static_cast<void**>(lua_touserdata(L, lo));
    return static_cast<rt::Transform*>(static_cast<rt::Object*>(*block));
}

int barePositionGet(lua_State* L) {
    const rt::Vector3f p = transformOf(L, 1)->GetPosition();
    tolua_pushvec3(L, p.x, p.y, p.z);
    return 1;
}

int barePositionSet(lua_State* L) {
    rt::Vector3f p;
    tolua_getvec3(L, 2, &p.x, &p.y, &p.z);
    transformOf(L, 1)->SetPosition(p);
    return 0;
}

int bareTransformPoint(lua_State* L) {
    rt::Vector3f v;
    tolua_getvec3(L, 2, &v.x, &v.y, &v.z);
    const rt::Vector3f p = transformOf(L, 1)->TransformPoint(v);
    tolua_pushvec3(L, p.x, p.y, p.z);
    return 1;
}

// Pairs of loops: the module's road and its bare baseline. `t` is a transform below a parent,
// `d` a small offset.
const bench::LuaLoops kLoops = {
    {"PositionRead", "local t = t local s = 0 for i = 1, N do s = s + t.position.x end return s"},
    {"PositionReadBare", "local t, get = t, barePositionGet local s = 0 for i = 1, N do s = s + get(t).x end return s"},
    {"PositionWrite", "local t, v = t, Vector3.New(1, 2, 3) for i = 1, N do t.position = v end return 0"},
    {"PositionWriteBare",
     "local t, set, v = t, barePositionSet, Vector3.New(1, 2, 3) for i = 1, N do set(t, v) end return 0"},
    {"MoveBy", "local t, d = t, d for i = 1, N do t.position = t.position + d end return t.position.x"},
    {"MoveByBare",
     "local t, d, get, set = t, d, barePositionGet, barePositionSet "
     "for i = 1, N do set(t, get(t) + d) end return get(t).x"},
    {"TransformPoint", "local t, v = t, Vector3.New(1, 2, 3) local s = 0 for i = 1, N do s = s + t:TransformPoint(v).x end return s"},
    {"TransformPointBare",
     "local t, f, v = t, bareTransformPoint, Vector3.New(1, 2, 3) local s = 0 "
     "for i = 1, N do s = s + f(t, v).x end return s"},
};

struct Bench {
    lua_State* L = nullptr;
    std::map<std::string, int> loops;
    rt::Transform* transform = nullptr;

    Bench() {
        installBindingsRegistrations();
        installLuaStackHooks();
        L = e2d::ScriptEngine::getInstance()->getLuaStack()->getLuaState();
        const char* setup =
            "Vector3 = {} Vector3.__index = Vector3 "
            "function Vector3.New(x, y, z) return setmetatable({x = x, y = y, z = z}, Vector3) end "
            "function Vector3.Get(v) return v.x, v.y, v.z end "
            "function Vector3.__add(a, b) return Vector3.New(a.x + b.x, a.y + b.y, a.z + b.z) end "
            "Quaternion = {} Quaternion.__index = Quaternion "
            "function Quaternion.New(x, y, z, w) return setmetatable({x = x, y = y, z = z, w = w}, Quaternion) end "
            "function Quaternion.Get(q) return q.x, q.y, q.z, q.w end "
            "for _, name in ipairs({'Vector2', 'Vector4', 'Color', 'Ray', 'Bounds', 'LayerMask', 'RaycastHit'}) do "
            "_G[name] = {New = Vector3.New, Get = Vector3.Get} end "
            "function GetLuaValueType() return 0 end "
            "function Update() end function LateUpdate() end function FixedUpdate() end "
            "opentolualibs() "
            "local parent = GameObject.New('parent') parent.transform.position = Vector3.New(1, 0, 0) "
            "t = GameObject.New('moving').transform t.parent = parent.transform "
            "d = Vector3.New(0, 0, 0)";
        if (luaL_dostring(L, setup) != 0) std::fprintf(stderr, "setup: %s\n", lua_tostring(L, -1));
        lua_register(L, "barePositionGet", barePositionGet);
        lua_register(L, "barePositionSet", barePositionSet);
        lua_register(L, "bareTransformPoint", bareTransformPoint);
        bench::refLuaLoops(L, kOps, kLoops, &loops);
        rt::GameObject* moving = rt::GameObject::Find("moving");
        transform = moving ? &moving->GetTransform() : nullptr;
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

void nativePositionRead(benchmark::State& state) {
    rt::Transform* t = theBench().transform;
    if (!t) {
        state.SkipWithError("no transform");
        return;
    }
    for (auto _ : state) {
        float s = 0;
        for (int i = 0; i < kOps; ++i) s += t->GetPosition().x;
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * kOps);
}

}  // namespace

int main(int argc, char** argv) {
    for (const auto& l : kLoops) {
        const std::string name = l.first;
        benchmark::RegisterBenchmark(("BM_Lua/" + name).c_str(), [name](benchmark::State& s) {
            auto it = theBench().loops.find(name);
            if (it == theBench().loops.end()) {
                s.SkipWithError("loop did not compile");
                return;
            }
            bench::runLuaLoop(s, theBench().L, it->second, kOps);
        });
    }
    benchmark::RegisterBenchmark("BM_Native/PositionRead", nativePositionRead);
    bench::RatioReporter reporter;
    if (!bench::runWithRatios(&argc, argv, &reporter)) return 1;
    for (const char* name : {"PositionRead", "PositionWrite", "MoveBy", "TransformPoint"}) {
        const std::string ours = std::string("BM_Lua/") + name;
        reporter.printRatio((std::string(name) + " through the module / bare native call (target <= 3x)").c_str(),
                            ours, ours + "Bare");
    }
    reporter.printRatio("PositionRead through the module / the C++ call alone", "BM_Lua/PositionRead",
                        "BM_Native/PositionRead");
    return 0;
}
