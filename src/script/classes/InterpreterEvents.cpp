// The index events for a state whose JIT compiler is off. The events written in Lua
// (FastEvents.cpp) pay for every bytecode and library call when they are interpreted: a
// property read cost five times a bare C call. These are the same events written in C, step
// for step: each is a C closure over the same table (and the peer mirror), settles the same
// lookups with the same raw reads, stops after the same number of levels, and hands the same
// cases to the C events, called in its own frame as the tail call of the Lua form leaves them.
//
// An accessor written in C (the guard closure of tolua_pushcfunction, or a plain C function)
// runs in the event's frame too, with the arguments the Lua form passes it: its caller is the
// script line that read or wrote the property, as after the Lua form's tail call, so its
// error texts (position and the '__index' / '__newindex' name) are the same. A guarded
// accessor's error is raised by the event once the accessor has returned, as its guard would.
// An accessor written in Lua (a peer's getter from tolua.initget) or a C closure of upvalues
// is called from the event instead, as the C events call it: one frame deeper than after a
// tail call, which only code that looks at its caller (error levels above 1, tracebacks) sees.
#include "script/classes/ClassRuntime.h"
#include "script/classes/ClassRuntimeInternal.h"

using namespace classrt;

namespace {

bool g_guardErrorPending = false;  // main thread only, as the rest of the runtime

// How the arguments of an accessor are laid out in the event's frame, from the event's own
// arguments (self, key[, value]).
enum class Args {
    None,           // ()                 static getters
    Self,           // (self)             getters
    SelfKey,        // (self, key)        numeric getters (".geti")
    SelfValue,      // (self, value)      setters
    SelfKeyValue,   // (self, key, value) numeric setters (".seti")
};

int pushArgs(lua_State* L, Args args) {
    switch (args) {
    case Args::None:
        return 0;
    case Args::Self:
        lua_pushvalue(L, 1);
        return 1;
    case Args::SelfKey:
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        return 2;
    case Args::SelfValue:
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        return 2;
    case Args::SelfKeyValue:
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        return 3;
    }
    return 0;
}

void shapeFrame(lua_State* L, Args args) {
    switch (args) {
    case Args::None:
        lua_settop(L, 0);
        break;
    case Args::Self:
        lua_settop(L, 1);
        break;
    case Args::SelfKey:
        lua_settop(L, 2);
        break;
    case Args::SelfValue:
        lua_settop(L, 3);
        lua_remove(L, 2);
        break;
    case Args::SelfKeyValue:
        lua_settop(L, 3);
        break;
    }
}

// Calls the function at the top with `args`; what the event returns. `results` is what a
// call from the event keeps (1 for reads, 0 for writes).
int callAccessor(lua_State* L, Args args, int results) {
    lua_CFunction f = lua_tocfunction(L, -1);
    bool inFrame = false;
    // What getupvalue pushes stays: the frame is shaped anew before an in-frame call.
    if (f == guardCall) {
        lua_getupvalue(L, -1, 2);
        f = lua_tocfunction(L, -1);
        inFrame = f != nullptr;
        if (!inFrame) lua_pop(L, 1);
    } else if (f) {
        inFrame = lua_getupvalue(L, -1, 1) == nullptr;
        if (!inFrame) lua_pop(L, 1);
    }
    if (!inFrame) {
        const int n = pushArgs(L, args);
        lua_call(L, n, results);
        return results;
    }
    shapeFrame(L, args);
    g_guardErrorPending = false;
    const int returned = f(L);
    if (g_guardErrorPending) {
        g_guardErrorPending = false;
        return lua_error(L);
    }
    return returned;
}

// The accessor under the key (at 2) in the getter or setter table (behind `tableKey`) of the
// table at `level`, pushed above that table; false with the stack as found when there is
// none. Few API calls: each costs the interpreter about as much as a bytecode of the Lua form.
bool findAccessor(lua_State* L, int level, void* tableKey) {
    lua_pushlightuserdata(L, tableKey);
    lua_rawget(L, level);
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TFUNCTION) return true;
    lua_pop(L, 2);
    return false;
}

// The next table of a chain from the one at `level`: its metatable, pushed, and its index;
// 0 at the end of the chain (no metatable, or a table that is its own).
int nextLevelOf(lua_State* L, int level) {
    if (!lua_getmetatable(L, level)) return 0;
    if (lua_rawequal(L, -1, level)) {
        lua_pop(L, 1);
        return 0;
    }
    return lua_gettop(L);
}

// A C event called in this frame with the event's own arguments.
int handOver(lua_State* L, lua_CFunction event, int args) {
    lua_settop(L, args);
    return event(L);
}

// Whether the mirror's entry at `entry` names a peer (anything but nil and false).
bool isPeer(lua_State* L, int entry, int type) { return type != LUA_TBOOLEAN || lua_toboolean(L, entry); }

// Class objects: the peer chain, then ".geti" for numeric keys or members and getters of
// the class chain. Upvalues: the class metatable, the peer mirror.
int classIndex(lua_State* L) {
    lua_settop(L, 2);
    if (!lua_getmetatable(L, 1) || !lua_rawequal(L, 3, lua_upvalueindex(1))) return handOver(L, tolua_class_index, 2);
    lua_pushvalue(L, 1);
    lua_rawget(L, lua_upvalueindex(2));
    const int entry = lua_type(L, 4);
    if (entry == LUA_TNIL) return handOver(L, tolua_class_index, 2);
    if (isPeer(L, 4, entry)) {
        int level = 4;
        for (int i = 0; i < kUnrolledLevels && level; ++i) {
            lua_pushvalue(L, 2);
            lua_rawget(L, level);
            if (lua_type(L, -1) != LUA_TNIL) return 1;
            lua_pop(L, 1);
            if (findAccessor(L, level, tolua_gettag())) return callAccessor(L, Args::Self, 1);
            level = nextLevelOf(L, level);
        }
        if (level) return handOver(L, tolua_class_index, 2);
        lua_settop(L, 4);
    }
    int level = 3;  // the class metatable
    if (lua_type(L, 2) == LUA_TNUMBER) {
        for (int i = 0; i < kUnrolledLevels && level; ++i) {
            lua_pushliteral(L, ".geti");
            lua_rawget(L, level);
            if (lua_type(L, -1) == LUA_TFUNCTION) return callAccessor(L, Args::SelfKey, 1);
            lua_pop(L, 1);
            level = nextLevelOf(L, level);
        }
        return handOver(L, tolua_class_index, 2);
    }
    for (int i = 0; i < kUnrolledLevels && level; ++i) {
        lua_pushvalue(L, 2);
        lua_rawget(L, level);
        if (lua_type(L, -1) != LUA_TNIL) return 1;
        lua_pop(L, 1);
        if (findAccessor(L, level, tolua_gettag())) return callAccessor(L, Args::Self, 1);
        level = nextLevelOf(L, level);
    }
    return handOver(L, tolua_class_index, 2);
}

// Class objects, assignment: an existing raw field or a setter along the peer chain, then
// ".seti" of the class for numeric keys, or the first setter along the class chain.
int classNewindex(lua_State* L) {
    lua_settop(L, 3);
    if (!lua_getmetatable(L, 1) || !lua_rawequal(L, 4, lua_upvalueindex(1)))
        return handOver(L, tolua_class_newindex, 3);
    lua_pushvalue(L, 1);
    lua_rawget(L, lua_upvalueindex(2));
    const int entry = lua_type(L, 5);
    if (entry == LUA_TNIL) return handOver(L, tolua_class_newindex, 3);
    if (isPeer(L, 5, entry)) {
        int level = 5;
        for (int i = 0; i < kUnrolledLevels && level; ++i) {
            lua_pushvalue(L, 2);
            lua_rawget(L, level);
            const bool exists = lua_type(L, -1) != LUA_TNIL;
            lua_pop(L, 1);
            if (exists) {
                lua_pushvalue(L, 2);
                lua_pushvalue(L, 3);
                lua_rawset(L, level);
                return 0;
            }
            if (findAccessor(L, level, tolua_settag())) return callAccessor(L, Args::SelfValue, 0);
            level = nextLevelOf(L, level);
        }
        if (level) return handOver(L, tolua_class_newindex, 3);
        lua_settop(L, 5);
    }
    if (lua_type(L, 2) == LUA_TNUMBER) {
        lua_pushliteral(L, ".seti");
        lua_rawget(L, 4);
        if (lua_type(L, -1) == LUA_TFUNCTION) return callAccessor(L, Args::SelfKeyValue, 0);
        return 0;
    }
    int level = 4;  // the class metatable
    for (int i = 0; i < kUnrolledLevels && level; ++i) {
        if (findAccessor(L, level, tolua_settag())) return callAccessor(L, Args::SelfValue, 0);
        level = nextLevelOf(L, level);
    }
    return handOver(L, tolua_class_newindex, 3);
}

// Static classes: a raw member, else a getter called with no arguments. Upvalue: the table.
int staticIndex(lua_State* L) {
    lua_settop(L, 2);
    if (!lua_rawequal(L, 1, lua_upvalueindex(1))) return tolua_static_index(L);
    lua_pushvalue(L, 2);
    lua_rawget(L, 1);
    if (lua_type(L, -1) != LUA_TNIL) return 1;
    lua_pop(L, 1);
    if (findAccessor(L, 1, tolua_gettag())) return callAccessor(L, Args::None, 1);
    return tolua_static_index(L);
}

int staticNewindex(lua_State* L) {
    lua_settop(L, 3);
    if (lua_rawequal(L, 1, lua_upvalueindex(1)) && findAccessor(L, 1, tolua_settag()))
        return callAccessor(L, Args::SelfValue, 0);
    return tolua_static_newindex(L);
}

// Base tables: members and getters of the bound object's class chain; nil at its end.
int baseIndex(lua_State* L) {
    lua_settop(L, 2);
    if (lua_type(L, 1) != LUA_TTABLE) return tolua_vptr_index(L);
    pushBaseKey(L);
    lua_rawget(L, 1);
    if (!lua_getmetatable(L, 3)) {
        lua_pushnil(L);
        return 1;
    }
    int level = 4;
    for (int i = 0; i < kUnrolledLevels; ++i) {
        lua_pushvalue(L, 2);
        lua_rawget(L, level);
        if (lua_type(L, -1) != LUA_TNIL) return 1;
        lua_pop(L, 1);
        if (findAccessor(L, level, tolua_gettag())) {
            // The getter is called with the bound object, in place of the base table.
            lua_pushvalue(L, 3);
            lua_replace(L, 1);
            return callAccessor(L, Args::Self, 1);
        }
        level = nextLevelOf(L, level);
        if (!level) {
            lua_pushnil(L);
            return 1;
        }
    }
    return handOver(L, tolua_vptr_index, 2);
}

}  // namespace

namespace classrt {

bool isInterpreterEvent(lua_CFunction f) {
    return f == classIndex || f == classNewindex || f == staticIndex || f == staticNewindex || f == baseIndex;
}

void raiseAfterAccessor() { g_guardErrorPending = true; }

void pushInterpreterEvent(lua_State* L, FastEvent kind, int table) {
    table = absIndex(L, table);
    switch (kind) {
    case FastEvent::ClassIndex:
    case FastEvent::ClassNewindex:
        lua_pushvalue(L, table);
        pushPeerMirror(L);
        lua_pushcclosure(L, kind == FastEvent::ClassIndex ? classIndex : classNewindex, 2);
        return;
    case FastEvent::StaticIndex:
    case FastEvent::StaticNewindex:
        lua_pushvalue(L, table);
        lua_pushcclosure(L, kind == FastEvent::StaticIndex ? staticIndex : staticNewindex, 1);
        return;
    case FastEvent::BaseIndex:
        lua_pushcfunction(L, baseIndex);
        return;
    }
}

}  // namespace classrt
