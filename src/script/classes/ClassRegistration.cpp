// Native side of class, enumeration, static class and module registration, the guard
// closure around wrapped functions, and the module path.
#include <string>

#include "platform/android/AndroidLog.h"
#include "script/classes/ClassRuntime.h"
#include "script/classes/ClassRuntimeInternal.h"

using namespace classrt;

namespace {

// Process-wide like the rest of the runtime's state (main thread only). A string, so a
// deep module path is never cut.
std::string g_modulePath;

// At the top level the path is empty and the name stands alone; with the path "a.b", the name "C"
// becomes "a.b.C".
std::string fullName(const char* name) {
    if (g_modulePath.empty()) return name;
    return g_modulePath + "." + name;
}

void rawsetField(lua_State* L, int table, const char* key) {  // table[key] = top, popped
    // The index is fixed before the key is pushed, since a relative index would mean a different
    // slot afterwards. The insert then puts the key under the value, the order lua_rawset expects.
    table = absIndex(L, table);
    lua_pushstring(L, key);
    lua_insert(L, -2);
    lua_rawset(L, table);
}

void setEvent(lua_State* L, int table, const char* key, lua_CFunction f) {
    // Made absolute here because pushing f shifts relative indexes before rawsetField sees them.
    table = absIndex(L, table);
    lua_pushcfunction(L, f);
    rawsetField(L, table, key);
}

// The event made for the table at `table` (see installEvent), or the C event f when the
// state has no Lua events.
void setFastEvent(lua_State* L, int table, const char* key, FastEvent kind, lua_CFunction f) {
    installEvent(L, table, key, kind, f);
}

// Tags the table at `table` as one the runtime made and gives it its full name.
void markAsOurs(lua_State* L, int table, const std::string& full) {
    table = absIndex(L, table);
    pushTagKey(L);
    lua_pushinteger(L, 1);
    lua_rawset(L, table);
    lua_pushlstring(L, full.data(), full.size());
    rawsetField(L, table, ".name");
}

void recordLoaded(lua_State* L, const std::string& name, int value) {
    value = absIndex(L, value);
    lua_rawgeti(L, LUA_REGISTRYINDEX, tolua_slot::kLoaded);
    // Without a loaded table in its registry slot the entry is skipped silently and registration
    // goes on.
    if (lua_istable(L, -1)) {
        lua_pushlstring(L, name.data(), name.size());
        lua_pushvalue(L, value);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

// Closes a class or enumeration: stack is enclosing, name, table, metatable.
void endClassLike(lua_State* L, const char* what) {
    // Takes the metatable off the stack, so the enclosing table is now at -3, below name and
    // table.
    lua_setmetatable(L, -2);
    if (!lua_istable(L, -3)) {
        android::logPrint(android::LOG_ERROR, kLogTag, "%s: no enclosing table to store it in", what);
        // Drops name and table, so the stack ends at the same height as after a successful store.
        lua_pop(L, 2);
        return;
    }
    lua_rawset(L, -3);
}

// `table` must be an absolute index, because it is used again after pushes. The accessor table is
// made on the first property and shared by later ones; registering a name twice keeps the last
// function.
void addAccessor(lua_State* L, int table, void* tableKey, const char* name, lua_CFunction f) {
    lua_pushlightuserdata(L, tableKey);
    lua_rawget(L, table);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, tableKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, table);
    }
    lua_pushstring(L, name);
    tolua_pushcfunction(L, f);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

enum class Walk { Existing, CreatePlain, CreateModule };

// Walks the dotted path from the globals with raw reads. On success pushes the last
// table; on failure leaves the stack as found. Empty parts are refused.
bool walkPath(lua_State* L, const char* path, Walk mode) {
    if (!path || !*path) return false;
    // Each failure below returns to this height, whatever the walk has pushed by then. Tables
    // already created for earlier parts of the path stay where they were stored.
    int top = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::string soFar;
    const char* part = path;
    while (true) {
        const char* dot = part;
        while (*dot && *dot != '.') ++dot;
        // An empty part shows up as a dot, or the end of the text, right where a part should
        // start: ".a", "a..b" and "a." all stop here.
        if (dot == part) {
            lua_settop(L, top);
            return false;
        }
        // Collects the path up to this part, so that each new module gets its own full name: for
        // "a.b" the first table is named "a" and the second "a.b".
        if (!soFar.empty()) soFar += '.';
        soFar.append(part, static_cast<size_t>(dot - part));
        lua_pushlstring(L, part, static_cast<size_t>(dot - part));
        lua_rawget(L, -2);
        if (lua_isnil(L, -1)) {
            if (mode == Walk::Existing) {
                lua_settop(L, top);
                return false;
            }
            lua_pop(L, 1);
            lua_newtable(L);
            if (mode == Walk::CreateModule) {
                lua_pushlstring(L, soFar.data(), soFar.size());
                rawsetField(L, -2, ".name");
                setEvent(L, -1, "__index", tolua_module_index);
                // The module is its own metatable, so the __index just stored in it handles
                // lookups of members it does not hold.
                lua_pushvalue(L, -1);
                lua_setmetatable(L, -2);
            }
            lua_pushlstring(L, part, static_cast<size_t>(dot - part));
            // The stack is parent, new table, part, new table; the store takes the last two,
            // leaving the new table on top just as if the read had found it.
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        } else if (!lua_istable(L, -1)) {
            lua_settop(L, top);
            return false;
        }
        // Drops the parent, so one table is on the stack per round and the last one is the sole
        // result.
        lua_remove(L, -2);
        if (!*dot) return true;
        part = dot + 1;
    }
}

int thisIndex(lua_State* L) {
    lua_pushliteral(L, "get");
    // The read is raw because the proxy is its own metatable: an ordinary read of a missing "get"
    // would enter this event again.
    lua_rawget(L, 1);
    if (!lua_isfunction(L, -1)) {
        // A proxy registered without a getter reads as nil, whereas thisNewindex raises when there
        // is no setter.
        lua_pushnil(L);
        return 1;
    }
    pushBaseKey(L);
    lua_rawget(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

int thisNewindex(lua_State* L) {
    lua_pushliteral(L, "set");
    lua_rawget(L, 1);
    if (!lua_isfunction(L, -1)) {
        return raiseNoSuchMember(L, 2);
    }
    pushBaseKey(L);
    lua_rawget(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    // The setter's results are dropped, as an assignment has no use for them.
    lua_call(L, 3, 0);
    return 0;
}

}  // namespace

int classrt::guardCall(lua_State* L) {
    lua_CFunction f = lua_tocfunction(L, lua_upvalueindex(2));
    // f is called as a plain C function, so it shares this closure's frame: it sees the script's
    // arguments directly, and tolua_guarderror can reach the flag as upvalue 1 of the running
    // function.
    int results = f(L);
    if (lua_toboolean(L, lua_upvalueindex(1))) {
        // The flag belongs to the closure and outlives the call, so it is cleared before raising;
        // otherwise the next successful call would raise too. Push and replace cancel out, which
        // leaves f's error value on top for lua_error.
        lua_pushboolean(L, 0);
        lua_replace(L, lua_upvalueindex(1));
        return lua_error(L);
    }
    return results;
}

void initmodulebuffer() { g_modulePath.clear(); }

void pushmodule(const char* name) {
    if (!name || !*name) return;
    // The dot goes in only between parts: pushing "a" and then "b" gives "a.b". A null or empty
    // name has already returned and adds no stray dot.
    if (!g_modulePath.empty()) g_modulePath += '.';
    g_modulePath += name;
}

// The pointer refers to the shared string's own storage, so it must not be kept across a change of
// the module path.
const char* tolua_modulepath() { return g_modulePath.c_str(); }

// Leaves name, class table and metatable on the stack above the enclosing table, and
// tolua_endclass relies on exactly that layout. Members registered in between must leave the stack
// balanced.
int tolua_beginclass(lua_State* L, const char* name, int baseRef, int ref) {
    std::string full = fullName(name);
    lua_pushstring(L, name);
    lua_newtable(L);
    int classTable = lua_gettop(L);
    if (ref != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (!lua_istable(L, -1)) {
            android::logPrint(android::LOG_ERROR, kLogTag,
                              "class %s: reference %d holds no metatable, making a new one", full.c_str(), ref);
            lua_pop(L, 1);
            // Falls through to the branch that makes a new metatable, so the returned reference
            // can differ from the one passed in; callers have to use the result.
            ref = LUA_NOREF;
        }
    }
    if (ref == LUA_NOREF) {
        lua_newtable(L);
        // toluaL_ref pops what it references, so a copy is handed over and the metatable stays on
        // the stack.
        lua_pushvalue(L, -1);
        ref = toluaL_ref(L);
    }
    int meta = lua_gettop(L);
    if (baseRef != 0) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, baseRef);
        if (lua_istable(L, -1)) {
            // The base's metatable becomes the metatable of this metatable, which is the link the
            // index events follow from level to level. If the base reference is bad, the class is
            // still registered, but without this link.
            lua_setmetatable(L, meta);
        } else {
            android::logPrint(android::LOG_ERROR, kLogTag, "class %s: base reference %d holds no metatable",
                              full.c_str(), baseRef);
            lua_pop(L, 1);
        }
    }
    recordLoaded(L, full, classTable);
    markAsOurs(L, meta, full);
    // Stored in the metatable so that tolua_getclassref and tolua_getmetatableref can get from a
    // value back to its class reference.
    lua_pushinteger(L, ref);
    rawsetField(L, meta, ".ref");
    setEvent(L, meta, "__call", tolua_class_call);
    setFastEvent(L, meta, "__index", FastEvent::ClassIndex, tolua_class_index);
    setFastEvent(L, meta, "__newindex", FastEvent::ClassNewindex, tolua_class_newindex);
    return ref;
}

void tolua_endclass(lua_State* L) { endClassLike(L, "tolua_endclass"); }

int tolua_beginenum(lua_State* L, const char* name) {
    std::string full = fullName(name);
    lua_pushstring(L, name);
    lua_newtable(L);
    lua_newtable(L);
    int meta = lua_gettop(L);
    lua_pushvalue(L, meta);
    int ref = toluaL_ref(L);
    markAsOurs(L, meta, full);
    // Enumerations use the plain C events directly, as FastEvent has no kind for them.
    setEvent(L, meta, "__index", tolua_enum_index);
    setEvent(L, meta, "__newindex", tolua_enum_newindex);
    return ref;
}

void tolua_endenum(lua_State* L) { endClassLike(L, "tolua_endenum"); }

// One table holds the members, the tag, the name and the events, so only name and table are left
// on the stack, with no separate metatable as tolua_beginclass has.
void tolua_beginstaticclass(lua_State* L, const char* name) {
    std::string full = fullName(name);
    lua_pushstring(L, name);
    lua_newtable(L);
    int table = lua_gettop(L);
    recordLoaded(L, full, table);
    markAsOurs(L, table, full);
    setFastEvent(L, table, "__index", FastEvent::StaticIndex, tolua_static_index);
    setFastEvent(L, table, "__newindex", FastEvent::StaticNewindex, tolua_static_newindex);
}

void tolua_endstaticclass(lua_State* L) {
    // The table becomes its own metatable only now, so members can be added before.
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -2);
    if (!lua_istable(L, -3)) {
        android::logPrint(android::LOG_ERROR, kLogTag, "tolua_endstaticclass: no enclosing table to store it in");
        lua_pop(L, 2);
        return;
    }
    lua_rawset(L, -3);
}

void tolua_variable1(lua_State* L, const char* name, lua_CFunction getter, lua_CFunction setter) {
    // The table at the top is the metatable after tolua_beginclass, but the static class itself
    // after tolua_beginstaticclass.
    int table = lua_gettop(L);
    if (!lua_istable(L, table)) {
        android::logPrint(android::LOG_ERROR, kLogTag, "tolua_variable1 %s: no table at the top", name);
        return;
    }
    if (getter) addAccessor(L, table, tolua_gettag(), name, getter);
    if (setter) addAccessor(L, table, tolua_settag(), name, setter);
}

void tolua_pushcfunction(lua_State* L, lua_CFunction f) {
    // Upvalue 1 is the error flag, initially false, and upvalue 2 is f; guardCall depends on this
    // order. Each push makes a new closure, so wrapped functions do not share a flag.
    lua_pushboolean(L, 0);
    lua_pushcfunction(L, f);
    lua_pushcclosure(L, guardCall, 2);
}

int tolua_guarderror(lua_State* L) {
    // Only a function running inside the guard may set its flag: anything else would write
    // an upvalue the running function does not have. An accessor the interpreter's events
    // run in their own frame leaves the raising to the event. Unguarded callers raise at once.
    lua_Debug ar;
    bool guarded = false, inEvent = false;
    // Level 0 is the function running now, and "f" pushes it so that its C function can be
    // compared.
    if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "f", &ar)) {
        lua_CFunction running = lua_tocfunction(L, -1);
        guarded = running == guardCall;
        inEvent = running && isInterpreterEvent(running);
        lua_pop(L, 1);
    }
    if (inEvent) {
        raiseAfterAccessor();
        return 1;
    }
    if (!guarded) return lua_error(L);
    // Pushing and replacing the flag leaves the error value on top, where guardCall finds it once
    // the wrapped function has returned.
    lua_pushboolean(L, 1);
    lua_replace(L, lua_upvalueindex(1));
    return 1;
}

bool tolua_beginpremodule(lua_State* L, const char* name) {
    if (!walkPath(L, name, Walk::CreateModule)) {
        android::logPrint(android::LOG_ERROR, kLogTag, "tolua_beginpremodule: cannot make module %s",
                          name ? name : "(null)");
        lua_pushnil(L);
        return false;
    }
    lua_pushliteral(L, ".name");
    lua_rawget(L, -2);
    // A table already on the path may have no ".name", for example one made by tolua_createtable;
    // the given path is used then.
    g_modulePath = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : name;
    lua_pop(L, 1);
    return true;
}

void tolua_endpremodule(lua_State* L, int ref) {
    std::string name;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, ".name");
        lua_rawget(L, -2);
        // Copied into a C++ string because the Lua value is popped before the name is used.
        if (lua_type(L, -1) == LUA_TSTRING) name = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (name.empty() || !walkPath(L, name.c_str(), Walk::Existing)) lua_pushnil(L);
    // Runs whether or not the table was found, so names registered later do not pick up this
    // module's prefix.
    initmodulebuffer();
}

void tolua_addpreload(lua_State* L, const char* name) {
    if (!walkPath(L, name, Walk::CreateModule)) {
        android::logPrint(android::LOG_ERROR, kLogTag, "tolua_addpreload: cannot make module %s",
                          name ? name : "(null)");
        return;
    }
    // The walk is done for the module tables it creates; the last one is not needed on the stack.
    lua_pop(L, 1);
}

bool tolua_createtable(lua_State* L, const char* path) { return walkPath(L, path, Walk::CreatePlain); }

bool tolua_pushluatable(lua_State* L, const char* path) { return walkPath(L, path, Walk::Existing); }

int tolua_getclassref(lua_State* L, int index) {
    if (!lua_getmetatable(L, index)) return 0;
    lua_pushliteral(L, ".ref");
    // A raw read takes the reference from this metatable alone and does not go on to a base class.
    // If the field is missing, nil converts to 0, the same answer as for no metatable.
    lua_rawget(L, -2);
    int ref = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 2);
    return ref;
}

int tolua_getmetatableref(lua_State* L, int index) {
    if (!lua_getmetatable(L, index)) return -1;
    lua_pushliteral(L, ".ref");
    lua_rawget(L, -2);
    // Tests for a number first, so that a metatable without a reference gives -1 and not the 0
    // that converting nil would produce.
    int ref = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : -1;
    lua_pop(L, 2);
    return ref;
}

void tolua_setindex(lua_State* L) { setFastEvent(L, -1, "__index", FastEvent::ClassIndex, tolua_class_index); }

void tolua_setnewindex(lua_State* L) {
    setFastEvent(L, -1, "__newindex", FastEvent::ClassNewindex, tolua_class_newindex);
}

void tolua_regthis(lua_State* L, lua_CFunction get, lua_CFunction set) {
    int bound = lua_gettop(L);
    lua_newtable(L);
    int proxy = lua_gettop(L);
    // The bound value sits under a light-userdata key, so it cannot collide with a string key such
    // as "get" or "set".
    pushBaseKey(L);
    lua_pushvalue(L, bound);
    lua_rawset(L, proxy);
    if (get) {
        tolua_pushcfunction(L, get);
        rawsetField(L, proxy, "get");
    }
    if (set) {
        tolua_pushcfunction(L, set);
        rawsetField(L, proxy, "set");
    }
    setEvent(L, proxy, "__index", thisIndex);
    setEvent(L, proxy, "__newindex", thisNewindex);
    lua_pushvalue(L, proxy);
    // As its own metatable the proxy needs no second table: its events and accessors are fields of
    // the proxy itself. It is left on top, above the bound value.
    lua_setmetatable(L, proxy);
}
