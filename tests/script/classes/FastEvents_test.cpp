// The index events written in Lua against the C events they fall back to: every lookup the
// class runtime resolves gives the same results and error texts through both, the Lua events
// settle the common lookups without the C events, the JIT compiles loops over them, and the
// peer mirror never keeps an object alive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/classes/ClassRuntime.h"
#include "support/LuaSampleClasses.h"
#include "support/LuaTestState.h"

namespace {

using zvtest::LuaTestState;

// ---- counting the C events the Lua events hand over to ---------------------------------

int g_fallbacks = 0;

int countedClassIndex(lua_State* L) {
    ++g_fallbacks;
    return tolua_class_index(L);
}
int countedClassNewindex(lua_State* L) {
    ++g_fallbacks;
    return tolua_class_newindex(L);
}
int countedStaticIndex(lua_State* L) {
    ++g_fallbacks;
    return tolua_static_index(L);
}
int countedStaticNewindex(lua_State* L) {
    ++g_fallbacks;
    return tolua_static_newindex(L);
}
int countedVptrIndex(lua_State* L) {
    ++g_fallbacks;
    return tolua_vptr_index(L);
}

struct EventPair {
    lua_CFunction event;
    lua_CFunction counted;
};
const EventPair kEvents[] = {
    {tolua_class_index, countedClassIndex},       {tolua_class_newindex, countedClassNewindex},
    {tolua_static_index, countedStaticIndex},     {tolua_static_newindex, countedStaticNewindex},
    {tolua_vptr_index, countedVptrIndex},
};

// The Lua events share their fallbacks as upvalues: replacing them in one event replaces them
// in all. Returns how many were replaced.
int countFallbacksOf(lua_State* L, int function) {
    int replaced = 0;
    for (int n = 1; lua_getupvalue(L, function, n) != nullptr; ++n) {
        lua_CFunction f = lua_tocfunction(L, -1);
        lua_pop(L, 1);
        for (const EventPair& e : kEvents) {
            if (f && f == e.event) {
                lua_pushcfunction(L, e.counted);
                lua_setupvalue(L, function, n);
                ++replaced;
            }
        }
    }
    return replaced;
}

// ---- the classes and objects every case starts from ------------------------------------

int deepRoot(lua_State* L) {
    lua_pushliteral(L, "root method");
    return 1;
}

int deepRootValue(lua_State* L) {
    lua_pushliteral(L, "root value");
    return 1;
}

int releaseObject(lua_State* L) {
    zvtest::releaseSampleObject(L, tolua_rawnetobj(L, 1));
    return 0;
}

int setStrict(lua_State* L) {
    tolua_setflag(kToluaFlagStrict, lua_toboolean(L, 1) != 0);
    return 0;
}

// Deep0 <- Deep1 <- ... <- Deep11, with a method and a property on Deep0; `mid` is a Deep5
// (six levels, within what the Lua events unroll), `deep` a Deep11 (beyond it).
void registerDeepChain(lua_State* L) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    int ref = 0;
    for (int i = 0; i < 12; ++i) {
        ref = tolua_beginclass(L, ("Deep" + std::to_string(i)).c_str(), ref);
        if (i == 0) {
            lua_pushliteral(L, "Root");
            lua_pushcfunction(L, deepRoot);
            lua_rawset(L, -3);
            tolua_variable1(L, "rootValue", deepRootValue, nullptr);
        }
        tolua_endclass(L);
        if (i == 5) {
            tolua_pushnewudata(L, ref, 1005);
            lua_setglobal(L, "mid");
        }
    }
    lua_pop(L, 1);
    tolua_pushnewudata(L, ref, 1011);
    lua_setglobal(L, "deep");
}

const char* const kPrelude = R"(
    c = Circle(2)
    g = Grid()
    p = Circle(3)
    Script = {shared = 'old'}
    Script.__index = Script
    function Script:Hello() return 'hello ' .. self.kind end
    peer = setmetatable({field = 'peer field'}, Script)
    tolua.initget(peer).double = function(self) return self.radius * 2 end
    tolua.setpeer(p, peer)
    rawset(getmetatable(Circle), 'unit', 'cm')
    package.preload['Game.UI.Button'] = function(name) return 'loaded ' .. name end
    package.preload['Circle.Style'] = function(name) return 'loaded ' .. name end
    package.preload['Clock.Zone'] = function(name) return 'loaded ' .. name end
)";

enum class Events { Lua, C };

// A fresh state with the sample classes, the deep chain, a lazy module "Game.UI", a userdata
// the runtime did not make ("odd", a Circle whose environment is the globals table), and
// the prelude's objects. With Events::C every class, static class and base table gets the C
// events back, as before they were written in Lua.
struct CaseState {
    LuaTestState lua{LuaTestState::Open::ClassRuntime};
    lua_State* L = lua.L();

    explicit CaseState(Events events) {
        toluaflags = kToluaFlagStrict;
        zvtest::registerSampleClasses(L);
        registerDeepChain(L);
        tolua_addpreload(L, "Game.UI");
        lua_register(L, "release", releaseObject);
        lua_register(L, "strict", setStrict);
        lua_newuserdata(L, 8);
        lua_rawgeti(L, LUA_REGISTRYINDEX, zvtest::sampleClassRef("Circle"));
        lua_setmetatable(L, -2);
        lua_setglobal(L, "odd");
        EXPECT_TRUE(lua.run(kPrelude)) << lua.lastError();
        if (events == Events::C) {
            useCEvents();
        } else {
            countFallbacks();
        }
    }
    ~CaseState() { toluaflags = kToluaFlagStrict; }

    void setEvents(const char* table, lua_CFunction index, lua_CFunction newindex) {
        std::string chunk = std::string("return ") + table;
        EXPECT_EQ(luaL_loadstring(L, chunk.c_str()), 0);
        lua_call(L, 0, 1);
        if (index) {
            lua_pushcfunction(L, index);
            lua_setfield(L, -2, "__index");
        }
        if (newindex) {
            lua_pushcfunction(L, newindex);
            lua_setfield(L, -2, "__newindex");
        }
        lua_pop(L, 1);
    }

    void useCEvents() {
        for (std::string name : {"Shape", "Circle", "Grid", "Abstract"}) {
            setEvents(("getmetatable(" + name + ")").c_str(), tolua_class_index, tolua_class_newindex);
        }
        for (int i = 0; i < 12; ++i) {
            setEvents(("getmetatable(Deep" + std::to_string(i) + ")").c_str(), tolua_class_index,
                      tolua_class_newindex);
        }
        setEvents("Clock", tolua_static_index, tolua_static_newindex);
        setEvents("getmetatable(tolua.getpeer(p).base)", tolua_vptr_index, nullptr);
    }

    void countFallbacks() {
        int replaced = 0;
        for (const char* event : {"getmetatable(Circle).__index", "getmetatable(Circle).__newindex", "Clock.__index",
                                  "Clock.__newindex", "getmetatable(tolua.getpeer(p).base).__index"}) {
            std::string chunk = std::string("return ") + event;
            EXPECT_EQ(luaL_loadstring(L, chunk.c_str()), 0);
            lua_call(L, 0, 1);
            replaced += countFallbacksOf(L, lua_gettop(L));
            lua_pop(L, 1);
        }
        EXPECT_EQ(replaced, 5) << "every Lua event has its C fallback as an upvalue";
        g_fallbacks = 0;
    }

    // "<statements' error or ok> | <expression's values or error>".
    std::string run(const std::string& statements, const std::string& expression) {
        std::string done = statements.empty() || lua.run(statements) ? "ok" : lua.lastError();
        return done + " | " + lua.eval(expression);
    }
};

struct LookupCase {
    const char* what;
    const char* statements;  // run first; its error (or "ok") is part of the result
    const char* expression;  // then evaluated
    bool fallsBack;          // whether the Lua events hand this case to the C events
};

const LookupCase kLookups[] = {
    // Objects of a class.
    {"own field", "", "c.unit", false},
    {"method", "", "c:Area()", false},
    {"getter", "", "c.radius", false},
    {"base class getters", "", "c.kind, c.tag", false},
    {"base class method", "", "c:Describe()", false},
    {"indexer of the base class", "", "c[4], c[2.5]", false},
    {"own indexer", "g[3] = 1.5", "g[3], g[7]", false},
    {"numeric write without an indexer", "c[4] = 99", "c[4]", false},
    {"setter", "c.radius = 5", "c.radius, c:Area()", false},
    {"setter of the base class", "c.tag = 7", "c.tag", false},
    {"getter raising through its guard", "", "c.failing", false},
    {"deep chain within the unrolled levels", "", "mid:Root(), mid.rootValue", false},
    {"deep chain beyond them", "", "deep:Root(), deep.rootValue", true},
    {"missing name", "", "c.nothing", true},
    {"missing name, loose lookup", "strict(false)", "c.nothing, Circle.Nothing, Clock.nothing", true},
    {"missing name written", "c.nothing = 1", "c.radius", true},
    {"read-only property written", "c.kind = 'x'", "c.kind", true},
    {"released object, member", "release(c)", "type(c.Area)", false},
    {"released object, miss", "release(c)", "c.missing", true},
    {"released object, write", "release(c) c.missing = 1", "1", true},
    // Peers and base tables.
    {"peer field", "", "p.field", false},
    {"peer getter", "", "p.double", false},
    {"method of the peer's metatable", "", "p:Hello()", false},
    {"through the peer to the class", "", "p.radius, p:Area(), p[2]", false},
    {"numeric peer field", "peer[1] = 'one'", "p[1], p[2]", false},
    {"peer field written", "p.field = 'changed'", "rawget(peer, 'field'), p.field", false},
    {"field of the peer's metatable written", "p.shared = 'new'", "rawget(Script, 'shared'), rawget(peer, 'shared')",
     false},
    {"setter behind a peer", "p.radius = 4", "p.radius, rawget(peer, 'radius')", false},
    {"new peer field", "p.fresh = 1", "rawget(peer, 'fresh'), p.fresh", true},
    {"peer cleared", "tolua.setpeer(p, nil)", "p.radius, tolua.getpeer(p)", false},
    {"peer cleared, its field gone", "tolua.setpeer(p, nil)", "p.field", true},
    {"peer replaced", "tolua.setpeer(p, {field = 'second'})", "p.field, p.radius", false},
    {"base table", "", "p.base.radius, p.base:Area(), p.base.kind, p.base.missing", false},
    {"base table written", "p.base.radius = 6", "p.radius", false},
    {"userdata the runtime did not make", "", "odd.print == print, type(odd.Area)", true},
    // Class tables, static classes, enumerations and modules.
    {"class table method", "", "Circle.Area == getmetatable(Circle).Area, rawget(Circle, 'Area') ~= nil", true},
    {"class table falling back to preload", "", "Circle.Style", true},
    {"static class getters", "", "Clock.frame, Clock.frame, Clock.scale", false},
    {"static class method", "Clock.Reset()", "Clock.frame", false},
    {"static class setter", "Clock.scale = 0.5", "Clock.scale", false},
    {"static class miss", "", "Clock.missing", true},
    {"static class read-only property written", "Clock.frame = 1", "Clock.frame", true},
    {"static class falling back to preload", "", "Clock.Zone", true},
    {"enumeration", "", "Mode.Fast, Mode.Dynamic, Mode.Dynamic, Mode.Missing, rawget(getmetatable(Mode), 'Dynamic')",
     false},
    {"enumeration written", "Mode.Fast = 3", "Mode.Fast", false},
    {"lazy module", "", "Game.UI.Button, rawget(Game.UI, 'Button'), Game.UI.Missing", false},
    // The events called as functions, on values they were not made for.
    {"event called with another class's object", "", "getmetatable(c).__index(g, 3), getmetatable(c).__index(c, 'unit')",
     true},
    {"event called with a plain table", "", "getmetatable(c).__index({}, 'x')", true},
};

TEST(FastEvents, EveryLookupGivesWhatTheCEventsGive) {
    for (const LookupCase& k : kLookups) {
        std::string before, now;
        {
            CaseState state(Events::C);
            before = state.run(k.statements, k.expression);
        }
        {
            CaseState state(Events::Lua);
            now = state.run(k.statements, k.expression);
            if (k.fallsBack) {
                EXPECT_GT(g_fallbacks, 0) << k.what;
            } else {
                EXPECT_EQ(g_fallbacks, 0) << k.what;
            }
        }
        EXPECT_EQ(now, before) << k.what;
        // Guard against a case that fails for an unrelated reason in both states alike.
        EXPECT_EQ(now.find("attempt to call"), std::string::npos) << k.what << ": " << now;
    }
}

TEST(FastEvents, ClassesTakeTheLuaEvents) {
    CaseState state(Events::Lua);
    EXPECT_EQ(state.lua.eval("debug.getinfo(getmetatable(c).__index, 'S').what, "
                             "debug.getinfo(getmetatable(c).__newindex, 'S').what, "
                             "debug.getinfo(Clock.__index, 'S').what, debug.getinfo(Clock.__newindex, 'S').what, "
                             "debug.getinfo(getmetatable(p.base).__index, 'S').what"),
              "Lua,Lua,Lua,Lua,Lua");
    // Each class has its own pair, made for its metatable.
    EXPECT_EQ(state.lua.eval("getmetatable(c).__index ~= getmetatable(g).__index"), "true");
}

// A getter or setter runs in the frame the event had, so an error it raises with luaL_error
// names the script line, as a method's error does; under the C events it named none.
TEST(FastEvents, AccessorErrorsNameTheScriptLine) {
    const char* chunk = "local x = 1\nc.radius = 'wide'";
    {
        CaseState state(Events::C);
        EXPECT_EQ(state.lua.errorOf(chunk), "bad argument #2 to '?' (number expected, got string)");
    }
    {
        CaseState state(Events::Lua);
        EXPECT_EQ(state.lua.errorOf(chunk), "test:2: bad argument #2 to '__newindex' (number expected, got string)");
    }
}

// ---- the compiled road -----------------------------------------------------------------

struct TraceLog {
    int stops = 0;
    int aborts = 0;
    std::string firstAbort;
    bool eventRecorded = false;  // the event function was recorded into a trace
};

TraceLog* g_traces = nullptr;

// jit.attach handler for "trace" events: (what, trace, function, pc, error number, error info).
int onTrace(lua_State* L) {
    const char* what = lua_tostring(L, 1);
    if (!g_traces || !what) return 0;
    if (std::string(what) == "stop") ++g_traces->stops;
    if (std::string(what) == "abort" && g_traces->aborts++ == 0) {
        g_traces->firstAbort =
            std::to_string(lua_tointeger(L, 5)) + " " + (lua_isstring(L, 6) ? lua_tostring(L, 6) : "");
    }
    return 0;
}

// jit.attach handler for "record" events: (trace, function, pc, depth), one per bytecode.
int onRecord(lua_State* L) {
    if (!g_traces) return 0;
    lua_getglobal(L, "traceTarget");
    if (lua_rawequal(L, 2, -1)) g_traces->eventRecorded = true;
    lua_pop(L, 1);
    return 0;
}

// Runs `body` 300 times in a loop with the JIT watching; `event` is the event function the
// loop goes through.
TraceLog traceLoop(CaseState& state, const std::string& body, const std::string& event) {
    TraceLog log;
    g_traces = &log;
    lua_register(state.L, "onTrace", onTrace);
    lua_register(state.L, "onRecord", onRecord);
    std::string chunk = "traceTarget = " + event +
                        " jit.flush() jit.attach(onTrace, 'trace') jit.attach(onRecord, 'record') "
                        "local ok, e = pcall(function() for i = 1, 300 do " +
                        body + " end end) jit.attach(onTrace) jit.attach(onRecord) assert(ok, e)";
    EXPECT_TRUE(state.lua.run(chunk)) << state.lua.lastError();
    g_traces = nullptr;
    return log;
}

// Under the C events a trace ends where the lookup starts. The Lua events are recorded into
// the trace, which runs compiled up to the native getter, setter or method itself.
TEST(FastEvents, TheJitCompilesTheLookups) {
    struct Loop {
        const char* body;
        const char* event;
    } loops[] = {
        {"local v = c.radius", "getmetatable(c).__index"},
        {"local v = c.kind", "getmetatable(c).__index"},
        {"local v = c:Area()", "getmetatable(c).__index"},
        {"local v = c:Describe()", "getmetatable(c).__index"},
        {"c.radius = i", "getmetatable(c).__newindex"},
        {"local v = g[i]", "getmetatable(g).__index"},
        {"local v, w = p.field, p.radius", "getmetatable(p).__index"},
        {"local v = p.base.radius", "getmetatable(p.base).__index"},
        {"local v = Clock.scale", "Clock.__index"},
    };
    for (const Loop& loop : loops) {
        CaseState state(Events::Lua);
        TraceLog log = traceLoop(state, loop.body, loop.event);
        EXPECT_GT(log.stops, 0) << loop.body;
        EXPECT_EQ(log.aborts, 0) << loop.body << ": " << log.firstAbort;
        EXPECT_TRUE(log.eventRecorded) << loop.body;
    }
}

// ---- the peer mirror -------------------------------------------------------------------

// A peer's "base" points back at its object; the mirror must not turn that into a cycle the
// collector cannot break.
TEST(FastEvents, ObjectsWithPeersAreCollected) {
    CaseState state(Events::Lua);
    ASSERT_TRUE(state.lua.run(R"(
        box = debug.getregistry()[4]
        local function count() local n = 0 for _ in pairs(box) do n = n + 1 end return n end
        collectgarbage() collectgarbage()
        before = count()
        for i = 1, 50 do
            local o = Circle(i)
            local t = {}
            tolua.setpeer(o, t)
            t.me = o
            local u = Circle(i)
        end
        collectgarbage() collectgarbage()
        after = count()
    )")) << state.lua.lastError();
    EXPECT_EQ(state.lua.eval("after - before"), "0");
    // Those still referenced keep their peers.
    EXPECT_EQ(state.lua.eval("p.field"), "peer field");
}

// Opened a second time, a state keeps the mirror its events read.
TEST(FastEvents, ReopenedStateKeepsItsPeers) {
    CaseState state(Events::Lua);
    tolua_openlibs(state.L);
    ASSERT_TRUE(state.lua.run("tolua.setpeer(c, {extra = 'x'})")) << state.lua.lastError();
    EXPECT_EQ(state.lua.eval("c.extra"), "x");
}

}  // namespace
