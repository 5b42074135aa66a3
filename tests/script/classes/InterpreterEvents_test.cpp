// The class runtime's events with the JIT compiler off: their C twins give every lookup the
// results and error texts (positions and the metamethod names included) that the Lua events
// give with the compiler on, whether the classes were made with the compiler off or it was
// turned off later. jit.off() and jit.on() swap the events of every class, static class and
// base table; forms of them for one function do not, an event put in by hand stays, and
// jit.on and jit.off keep their own error texts.
#include <gtest/gtest.h>

#include <string>

#include "script/classes/ClassRuntime.h"
#include "support/LuaSampleClasses.h"
#include "support/LuaTestState.h"

namespace {

using zvtest::LuaTestState;

int releaseObject(lua_State* L) {
    zvtest::releaseSampleObject(L, tolua_rawnetobj(L, 1));
    return 0;
}

int setStrict(lua_State* L) {
    tolua_setflag(kToluaFlagStrict, lua_toboolean(L, 1) != 0);
    return 0;
}

int deepRoot(lua_State* L) {
    lua_pushliteral(L, "root method");
    return 1;
}

int deepRootValue(lua_State* L) {
    lua_pushliteral(L, "root value");
    return 1;
}

// Deep0 <- ... <- Deep11 with a method and a property on Deep0: `mid` is a Deep5 (within the
// levels the events walk themselves), `deep` a Deep11 (beyond them).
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

// When the compiler goes off: never, before the classes are made, or once they are.
enum class JitOff { Never, Before, After };

struct CaseState {
    LuaTestState lua{LuaTestState::Open::ClassRuntime};
    lua_State* L = lua.L();

    explicit CaseState(JitOff off) {
        toluaflags = kToluaFlagStrict;
        if (off == JitOff::Before) {
            EXPECT_TRUE(lua.run("jit.off()")) << lua.lastError();
        }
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
        if (off == JitOff::After) {
            EXPECT_TRUE(lua.run("jit.off()")) << lua.lastError();
        }
    }
    ~CaseState() {
        toluaflags = kToluaFlagStrict;
        lua.run("jit.on()");
    }

    // "<statements' error or ok> | <expression's values or error>".
    std::string run(const std::string& statements, const std::string& expression) {
        std::string done = statements.empty() || lua.run(statements) ? "ok" : lua.lastError();
        return done + " | " + lua.eval(expression);
    }

    // What kind of function each event is ("Lua" or "C"), for the class, static class and
    // base table events.
    std::string eventKinds() {
        return lua.eval(
            "debug.getinfo(getmetatable(c).__index, 'S').what, debug.getinfo(getmetatable(c).__newindex, 'S').what, "
            "debug.getinfo(Clock.__index, 'S').what, debug.getinfo(Clock.__newindex, 'S').what, "
            "debug.getinfo(getmetatable(p.base).__index, 'S').what");
    }
};

struct LookupCase {
    const char* what;
    const char* statements;
    const char* expression;
};

const LookupCase kLookups[] = {
    {"own field", "", "c.unit"},
    {"method", "", "c:Area()"},
    {"getter", "", "c.radius"},
    {"base class getters and method", "", "c.kind, c.tag, c:Describe()"},
    {"indexers", "g[3] = 1.5", "c[4], c[2.5], g[3], g[7]"},
    {"numeric write without an indexer", "c[4] = 99", "c[4]"},
    {"setters", "c.radius = 5 c.tag = 7", "c.radius, c:Area(), c.tag"},
    {"getter raising through its guard", "local x = 1\nlocal v = c.failing", "1"},
    {"getter raising, called as a value", "", "c.failing"},
    {"setter raising", "local x = 1\nc.radius = 'wide'", "1"},
    {"indexer raising", "local x = 1\ng[2] = 'x'", "1"},
    {"static setter raising", "local x = 1\nClock.scale = {}", "1"},
    {"deep chain within the walked levels", "", "mid:Root(), mid.rootValue"},
    {"deep chain beyond them", "", "deep:Root(), deep.rootValue"},
    {"missing name", "local x = 1\nlocal v = c.nothing", "1"},
    {"missing name, loose lookup", "strict(false)", "c.nothing, Circle.Nothing, Clock.nothing"},
    {"missing name written", "c.nothing = 1", "c.radius"},
    {"read-only property written", "c.kind = 'x'", "c.kind"},
    {"released object", "release(c)", "type(c.Area)"},
    {"released object, miss", "release(c)", "c.missing"},
    {"released object, write", "release(c) c.missing = 1", "1"},
    {"peer field and getter", "", "p.field, p.double"},
    {"method of the peer's metatable", "", "p:Hello()"},
    {"through the peer to the class", "", "p.radius, p:Area(), p[2]"},
    {"numeric peer field", "peer[1] = 'one'", "p[1], p[2]"},
    {"peer field written", "p.field = 'changed'", "rawget(peer, 'field'), p.field"},
    {"field of the peer's metatable written", "p.shared = 'new'", "rawget(Script, 'shared'), rawget(peer, 'shared')"},
    {"setter behind a peer", "p.radius = 4", "p.radius, rawget(peer, 'radius')"},
    {"new peer field", "p.fresh = 1", "rawget(peer, 'fresh'), p.fresh"},
    {"peer cleared", "tolua.setpeer(p, nil)", "p.radius, tolua.getpeer(p)"},
    {"peer cleared, its field gone", "tolua.setpeer(p, nil)", "p.field"},
    {"peer replaced", "tolua.setpeer(p, {field = 'second'})", "p.field, p.radius"},
    {"base table", "", "p.base.radius, p.base:Area(), p.base.kind, p.base.missing"},
    {"base table written", "p.base.radius = 6", "p.radius"},
    {"userdata the runtime did not make", "", "odd.print == print, type(odd.Area)"},
    {"class table method", "", "Circle.Area == getmetatable(Circle).Area, rawget(Circle, 'Area') ~= nil"},
    {"class table falling back to preload", "", "Circle.Style"},
    {"static class", "Clock.Reset() Clock.scale = 0.5", "Clock.frame, Clock.frame, Clock.scale"},
    {"static class miss", "", "Clock.missing"},
    {"static class read-only property written", "Clock.frame = 1", "Clock.frame"},
    {"static class falling back to preload", "", "Clock.Zone"},
    {"enumeration", "", "Mode.Fast, Mode.Dynamic, Mode.Dynamic, Mode.Missing"},
    {"lazy module", "", "Game.UI.Button, Game.UI.Missing"},
    {"event called with another class's object", "", "getmetatable(c).__index(g, 3), getmetatable(c).__index(c, 'unit')"},
    {"event called with a plain table", "", "getmetatable(c).__index({}, 'x')"},
    {"event called with a released object", "release(g)", "getmetatable(c).__index(g, 3)"},
    {"events called with nothing", "", "pcall(getmetatable(c).__index), pcall(getmetatable(c).__newindex)"},
    {"events called with too little", "", "pcall(getmetatable(c).__index, c), pcall(getmetatable(c).__newindex, c)"},
    {"events called with numbers", "",
     "pcall(getmetatable(c).__index, 1, 2), pcall(getmetatable(c).__newindex, 1, 'x', 2), "
     "pcall(getmetatable(p.base).__index, 5, 'x'), pcall(getmetatable(p.base).__newindex, 5, 'x', 1), "
     "pcall(Clock.__index, 1), pcall(Clock.__newindex, 1, 'x', 2), pcall(Clock.__newindex, Clock), "
     "pcall(getmetatable(Game.UI).__index, 1, 'x')"},
};

TEST(InterpreterEvents, EveryLookupGivesWhatTheLuaEventsGive) {
    for (const LookupCase& k : kLookups) {
        std::string compiled, before, after;
        {
            CaseState state(JitOff::Never);
            compiled = state.run(k.statements, k.expression);
        }
        {
            CaseState state(JitOff::Before);
            before = state.run(k.statements, k.expression);
            EXPECT_EQ(zvtest::sampleCounters().liveGuards, 0) << k.what << ": the guard's locals are gone";
        }
        {
            CaseState state(JitOff::After);
            after = state.run(k.statements, k.expression);
        }
        EXPECT_EQ(before, compiled) << k.what;
        EXPECT_EQ(after, compiled) << k.what;
        EXPECT_EQ(compiled.find("attempt to call"), std::string::npos) << k.what << ": " << compiled;
    }
}

// The texts the Lua events give their accessors' errors, pinned: the script line in front,
// the metamethod's name, and the guard's message after its locals are gone.
TEST(InterpreterEvents, AccessorErrorsNameTheScriptLine) {
    for (JitOff off : {JitOff::Never, JitOff::Before}) {
        CaseState state(off);
        EXPECT_EQ(state.lua.errorOf("local x = 1\nc.radius = 'wide'"),
                  "test:2: bad argument #2 to '__newindex' (number expected, got string)");
        EXPECT_EQ(state.lua.errorOf("local x = 1\n\nlocal v = c.failing"), "shape failed while 1 guard alive");
        EXPECT_EQ(state.lua.errorOf("local v = c.nothing"), "test:1: field or property nothing does not exist");
    }
}

TEST(InterpreterEvents, TheEventsFollowTheCompiler) {
    CaseState state(JitOff::Never);
    EXPECT_EQ(state.eventKinds(), "Lua,Lua,Lua,Lua,Lua");
    ASSERT_TRUE(state.lua.run("jit.off()")) << state.lua.lastError();
    EXPECT_EQ(state.eventKinds(), "C,C,C,C,C");
    EXPECT_EQ(state.lua.eval("getmetatable(c).__index ~= getmetatable(g).__index"), "true") << "one pair per class";
    // The forms for one function leave the engine, and the events, as they are.
    ASSERT_TRUE(state.lua.run("jit.on(function() end) jit.off(function() end, true)")) << state.lua.lastError();
    EXPECT_EQ(state.eventKinds(), "C,C,C,C,C");
    ASSERT_TRUE(state.lua.run("jit.on(nil)")) << state.lua.lastError();
    EXPECT_EQ(state.eventKinds(), "Lua,Lua,Lua,Lua,Lua");
    EXPECT_EQ(state.lua.eval("(jit.status())"), "true");

    CaseState off(JitOff::Before);
    EXPECT_EQ(off.eventKinds(), "C,C,C,C,C");
    EXPECT_EQ(off.lua.eval("(jit.status())"), "false");
}

TEST(InterpreterEvents, AnEventPutInByHandStays) {
    CaseState state(JitOff::Never);
    ASSERT_TRUE(state.lua.run("getmetatable(g).__index = function(o, k) return 'by hand' end jit.off()"))
        << state.lua.lastError();
    EXPECT_EQ(state.lua.eval("g[1], g.x, debug.getinfo(getmetatable(c).__index, 'S').what"), "by hand,by hand,C");
    ASSERT_TRUE(state.lua.run("jit.on()")) << state.lua.lastError();
    EXPECT_EQ(state.lua.eval("g[1]"), "by hand");
}

// jit.on and jit.off are wrapped, and still answer a wrong argument as LuaJIT's own do.
TEST(InterpreterEvents, TheCompilerSwitchesKeepTheirTexts) {
    LuaTestState plain;
    CaseState state(JitOff::Never);
    for (const char* chunk : {"local x = 1\njit.off('x')", "jit.on(1)", "local t = {} t.f = jit.off t.f(false)"}) {
        EXPECT_EQ(state.lua.errorOf(chunk), plain.errorOf(chunk)) << chunk;
        EXPECT_NE(plain.errorOf(chunk), "") << chunk;
    }
    EXPECT_EQ(state.eventKinds(), "Lua,Lua,Lua,Lua,Lua");
}

// A state opened a second time (the libraries opened again put LuaJIT's switches back) still
// follows them.
TEST(InterpreterEvents, AReopenedStateStillFollows) {
    CaseState state(JitOff::Never);
    tolua_openlibs(state.L);
    ASSERT_TRUE(state.lua.run("jit.off()")) << state.lua.lastError();
    EXPECT_EQ(state.eventKinds(), "C,C,C,C,C");
    EXPECT_EQ(state.lua.eval("c.radius, c:Area(), p.field"), "2,12,peer field");
}

}  // namespace
