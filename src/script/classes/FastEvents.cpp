// The index events of classes, static classes and base tables written in Lua, so that the
// JIT compiles script loops that read properties and call methods: a C function as __index
// stops a trace, a Lua function is recorded into it. Each event is a closure over one class
// metatable (or static table) and walks the same tables with the same raw reads as the C
// events in ClassEvents.cpp. Whatever it does not settle itself (a miss, a released object,
// a userdata the runtime did not make, a class table, a chain deeper than it unrolls) it
// hands to the C event by a tail call, so the error texts and their positions stay those of
// the C events.
//
// Peers. A Lua function cannot read a userdata's environment without a C call, so the
// runtime mirrors it in a table with weak keys and values: false for an object made by
// tolua_newudata (the registry as environment, no peer), the peer table after setpeer. An
// object missing from the mirror takes the C event. Weak values too, so that a peer whose
// "base" points back at its object never keeps the object alive through the mirror.
//
// Getters, setters and indexers are tail calls as well: the compiled trace runs up to the
// call, and the accessor runs in the frame the event had. So the accessor's caller is the
// script line that read or wrote the property: an error it raises with luaL_error carries
// that line in front, as an error of a method called from that line does. (Under the C event
// its caller was the event, and such an error came without a position.) Calling accessors
// through a C function instead, which keeps that, costs a lua_call per access, as much as
// the rest of the road.
//
// The chunk is loaded stripped of debug information: its frames only show in tracebacks.
//
// With the JIT compiler off these events are interpreted bytecode by bytecode, at several
// times the cost of their C twins (InterpreterEvents.cpp), so each table that gets an event
// gets both, and carries the one that fits the compiler's state: the state when the table is
// made, and after that every `jit.on()` / `jit.off()` of a script (the chunk wraps both; the
// forms for one function leave the events alone). A native luaJIT_setmode after the tables
// were made is not followed: their events then stay those of the state they were made in.
#include <string>

#include "platform/android/AndroidLog.h"
#include "script/classes/ClassRuntime.h"
#include "script/classes/ClassRuntimeInternal.h"

using namespace classrt;

namespace {

char g_peerMirrorKey;  // registry key of the peer mirror
char g_factoriesKey;   // registry key of the event factories (indexed by FastEvent)
char g_pairsKey;       // registry key of the tables with both forms: table -> {key -> {Lua, C}}
char g_jitStatusKey;   // registry key of jit.status, as the state was opened

// Repeats `level` kUnrolledLevels times: loops inside a metamethod keep the JIT from
// compiling the loop around it, straight code does not.
std::string unrolled(const std::string& level) {
    std::string out;
    for (int i = 0; i < kUnrolledLevels; ++i) out += level;
    return out;
}

// One level of a walk from the table in `l`: a raw member, else a getter called with the
// object. `end` runs when the chain has no next level.
std::string memberLevel(const std::string& end) {
    return "v = rawget(l, k) if v ~= nil then return v end "
           "v = rawget(l, GET) if type(v) == 'table' then v = rawget(v, k) "
           "if type(v) == 'function' then return v(self) end end "
           "n = getmt(l) if n == nil or rawequal(n, l) then " + end + " end l = n\n";
}

std::string source() {
    std::string s =
        "local peerOf, GET, SET, BASE, cindex, cnewindex, cstatic, cstaticnew, cvptr = ...\n"
        "local getmt, rawget, rawset, rawequal, type = debug.getmetatable, rawget, rawset, rawequal, type\n"
        "local factories = {}\n";
    // Class objects: the peer chain, then numeric keys through ".geti" or other keys through
    // members and getters of the class chain. Only userdata enter the mirror, so a class
    // table (whose metatable is the class's too) goes to the C event at `l == nil`. The mirror
    // has no __index: a plain read of it is a raw one, and the interpreter makes no call.
    s += "factories[1] = function(mt) return function(self, k)\n"
         "if not rawequal(getmt(self), mt) then return cindex(self, k) end\n"
         "local l = peerOf[self]\n"
         "if l == nil then return cindex(self, k) end\n"
         "local v, n\n"
         "if l then\n" +
         unrolled(memberLevel("goto class")) +
         "do return cindex(self, k) end\n"
         "end\n"
         "::class::\n"
         "l = mt\n"
         "if type(k) == 'number' then\n" +
         unrolled("v = rawget(l, '.geti') if type(v) == 'function' then return v(self, k) end "
                  "n = getmt(l) if n == nil or rawequal(n, l) then return cindex(self, k) end l = n\n") +
         "return cindex(self, k)\n"
         "end\n" +
         unrolled(memberLevel("return cindex(self, k)")) +
         "return cindex(self, k)\n"
         "end end\n";
    // Class objects, assignment: an existing raw field or a setter along the peer chain, then
    // ".seti" of the class for numeric keys, or the first setter along the class chain.
    s += "factories[2] = function(mt) return function(self, k, x)\n"
         "if not rawequal(getmt(self), mt) then return cnewindex(self, k, x) end\n"
         "local l = peerOf[self]\n"
         "if l == nil then return cnewindex(self, k, x) end\n"
         "local v, n\n"
         "if l then\n" +
         unrolled("if rawget(l, k) ~= nil then rawset(l, k, x) return end "
                  "v = rawget(l, SET) if type(v) == 'table' then v = rawget(v, k) "
                  "if type(v) == 'function' then return v(self, x) end end "
                  "n = getmt(l) if n == nil or rawequal(n, l) then goto class end l = n\n") +
         "do return cnewindex(self, k, x) end\n"
         "end\n"
         "::class::\n"
         "if type(k) == 'number' then\n"
         "v = rawget(mt, '.seti') if type(v) == 'function' then return v(self, k, x) end\n"
         "return\n"
         "end\n"
         "l = mt\n" +
         unrolled("v = rawget(l, SET) if type(v) == 'table' then v = rawget(v, k) "
                  "if type(v) == 'function' then return v(self, x) end end "
                  "n = getmt(l) if n == nil or rawequal(n, l) then return cnewindex(self, k, x) end l = n\n") +
         "return cnewindex(self, k, x)\n"
         "end end\n";
    // Static classes: a raw member, else a getter called with no arguments.
    s += "factories[3] = function(t) return function(self, k)\n"
         "if not rawequal(self, t) then return cstatic(self, k) end\n"
         "local v = rawget(t, k) if v ~= nil then return v end\n"
         "v = rawget(t, GET) if type(v) == 'table' then v = rawget(v, k) "
         "if type(v) == 'function' then return v() end end\n"
         "return cstatic(self, k)\n"
         "end end\n";
    s += "factories[4] = function(t) return function(self, k, x)\n"
         "if rawequal(self, t) then\n"
         "local v = rawget(t, SET) if type(v) == 'table' then v = rawget(v, k) "
         "if type(v) == 'function' then return v(self, x) end end\n"
         "end\n"
         "return cstaticnew(self, k, x)\n"
         "end end\n";
    // Base tables: members and getters of the bound object's class chain; nil at its end.
    s += "factories[5] = function() return function(self, k)\n"
         "if type(self) ~= 'table' then return cvptr(self, k) end\n"
         "local o = rawget(self, BASE)\n"
         "local l = getmt(o)\n"
         "if l == nil then return nil end\n"
         "local v, n\n" +
         unrolled("v = rawget(l, k) if v ~= nil then return v end "
                  "v = rawget(l, GET) if type(v) == 'table' then v = rawget(v, k) "
                  "if type(v) == 'function' then return v(o) end end "
                  "n = getmt(l) if n == nil or rawequal(n, l) then return nil end l = n\n") +
         "return cvptr(self, k)\n"
         "end end\n";
    // jit.on and jit.off: the engine's state changes when they are called without a function
    // (nothing, or nil first). The events follow before the call, which is a tail call, so
    // its errors read as they did.
    s += "local jitOn, jitOff, follow = select(10, ...)\n"
         "if jitOn then\n"
         "factories.on = function(...) if select('#', ...) == 0 or (...) == nil then follow(true) end "
         "return jitOn(...) end\n"
         "factories.off = function(...) if select('#', ...) == 0 or (...) == nil then follow(false) end "
         "return jitOff(...) end\n"
         "end\n"
         "return factories\n";
    return s;
}

constexpr const char* kChunkName = "=[class events]";

// follow(compiled): every table with both forms takes the one for the compiler's new state.
int followJit(lua_State* L) {
    useEventsFor(L, lua_toboolean(L, 1) != 0);
    return 0;
}

// Loads the event chunk stripped of debug information and runs it; pushes the factory
// table. Runs protected (see openFastEvents).
int buildFactories(lua_State* L) {
    std::string text = source();
    if (luaL_loadbuffer(L, text.data(), text.size(), kChunkName) != 0) return lua_error(L);
    lua_getfield(L, LUA_GLOBALSINDEX, "string");
    lua_getfield(L, -1, "dump");
    lua_remove(L, -2);
    lua_insert(L, -2);
    lua_pushboolean(L, 1);
    lua_call(L, 2, 1);
    size_t size = 0;
    const char* bytes = lua_tolstring(L, -1, &size);
    if (!bytes || luaL_loadbuffer(L, bytes, size, kChunkName) != 0) return luaL_error(L, "cannot reload the stripped chunk");
    lua_remove(L, -2);
    lua_pushlightuserdata(L, &g_peerMirrorKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    pushGetTagKey(L);
    pushSetTagKey(L);
    pushBaseKey(L);
    lua_pushcfunction(L, tolua_class_index);
    lua_pushcfunction(L, tolua_class_newindex);
    lua_pushcfunction(L, tolua_static_index);
    lua_pushcfunction(L, tolua_static_newindex);
    lua_pushcfunction(L, tolua_vptr_index);
    lua_getfield(L, LUA_GLOBALSINDEX, "jit");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "on");
        lua_getfield(L, -2, "off");
        lua_remove(L, -3);
    } else {
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_pushnil(L);
    }
    lua_pushcfunction(L, followJit);
    lua_call(L, 12, 1);
    if (!lua_istable(L, -1)) return luaL_error(L, "the chunk made no factories");
    return 1;
}

// Whether the compiler is on: jit.status() as the state was opened; off without it.
bool jitCompiles(lua_State* L) {
    lua_pushlightuserdata(L, &g_jitStatusKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_call(L, 0, 1);
    const bool on = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return on;
}

// Replaces jit.on and jit.off by the chunk's wrappers (kept from a first opening).
void wrapJitSwitches(lua_State* L) {
    lua_getfield(L, LUA_GLOBALSINDEX, "jit");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushlightuserdata(L, &g_jitStatusKey);
    lua_getfield(L, -2, "status");
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &g_factoriesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    for (const char* name : {"on", "off"}) {
        lua_getfield(L, -1, name);
        if (lua_isfunction(L, -1)) {
            lua_setfield(L, -3, name);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 2);
}

}  // namespace

namespace classrt {

void openFastEvents(lua_State* L) {
    // Opened twice, a state keeps its first mirror: the events made so far read that one,
    // and setpeer must keep writing where they read.
    lua_pushlightuserdata(L, &g_peerMirrorKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool haveMirror = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!haveMirror) {
        lua_pushlightuserdata(L, &g_peerMirrorKey);
        lua_newtable(L);
        lua_newtable(L);
        lua_pushliteral(L, "__mode");
        lua_pushliteral(L, "kv");
        lua_rawset(L, -3);
        lua_setmetatable(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushlightuserdata(L, &g_factoriesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool haveFactories = lua_istable(L, -1);
    lua_pop(L, 1);
    if (haveFactories) {
        // Opening the libraries again put LuaJIT's own jit.on and jit.off back.
        wrapJitSwitches(L);
        return;
    }

    lua_pushcfunction(L, buildFactories);
    if (lua_pcall(L, 0, 1, 0) != 0) {
        // The C events still serve every lookup, only slower.
        android::logPrint(android::LOG_ERROR, kLogTag, "class events stay in C: %s",
                          lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no message)");
        lua_pop(L, 1);
        return;
    }
    lua_pushlightuserdata(L, &g_factoriesKey);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &g_pairsKey);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    wrapJitSwitches(L);
}

void pushPeerMirror(lua_State* L) {
    lua_pushlightuserdata(L, &g_peerMirrorKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void installEvent(lua_State* L, int table, const char* key, FastEvent kind, lua_CFunction fallback) {
    table = absIndex(L, table);
    const int top = lua_gettop(L);
    lua_pushlightuserdata(L, &g_pairsKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1) || !pushFastEvent(L, kind, table)) {
        // No Lua forms in this state: the C event serves every lookup.
        lua_settop(L, top);
        lua_pushstring(L, key);
        lua_pushcfunction(L, fallback);
        lua_rawset(L, table);
        return;
    }
    const int pairs = top + 1, luaForm = top + 2, cForm = top + 3;
    pushInterpreterEvent(L, kind, table);
    lua_pushvalue(L, table);
    lua_rawget(L, pairs);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, table);
        lua_pushvalue(L, -2);
        lua_rawset(L, pairs);
    }
    lua_pushstring(L, key);
    lua_createtable(L, 2, 0);
    lua_pushvalue(L, luaForm);
    lua_rawseti(L, -2, 1);
    lua_pushvalue(L, cForm);
    lua_rawseti(L, -2, 2);
    lua_rawset(L, -3);
    const bool compiled = jitCompiles(L);
    lua_pushstring(L, key);
    lua_pushvalue(L, compiled ? luaForm : cForm);
    lua_rawset(L, table);
    lua_settop(L, top);
}

void useEventsFor(lua_State* L, bool compiled) {
    lua_pushlightuserdata(L, &g_pairsKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    const int pairs = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, pairs)) {  // table, its keys
        const int table = lua_gettop(L) - 1, keys = table + 1;
        lua_pushnil(L);
        while (lua_next(L, keys)) {  // key, {Lua, C}
            const int key = lua_gettop(L) - 1, forms = key + 1;
            lua_pushvalue(L, key);
            lua_rawget(L, table);
            lua_rawgeti(L, forms, 1);
            lua_rawgeti(L, forms, 2);
            // Only a table that still carries one of its forms: an event put there by hand stays.
            if (lua_rawequal(L, -3, -2) || lua_rawequal(L, -3, -1)) {
                lua_pushvalue(L, key);
                lua_pushvalue(L, compiled ? -3 : -2);
                lua_rawset(L, table);
            }
            lua_settop(L, forms - 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

bool pushFastEvent(lua_State* L, FastEvent kind, int table) {
    table = absIndex(L, table);
    lua_pushlightuserdata(L, &g_factoriesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_rawgeti(L, -1, static_cast<int>(kind));
    lua_remove(L, -2);
    lua_pushvalue(L, table);
    lua_call(L, 1, 1);
    return true;
}

void notePeer(lua_State* L, int userdata, int peer) {
    userdata = absIndex(L, userdata);
    peer = absIndex(L, peer);
    lua_pushlightuserdata(L, &g_peerMirrorKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, userdata);
    if (peer != 0) {
        lua_pushvalue(L, peer);
    } else {
        lua_pushboolean(L, 0);
    }
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

}  // namespace classrt
