/*
 * Turns binding rows into C closures inside tolua++ class tables. Each closure's single upvalue
 * points to an interned info: pushBinding attaches it, and closureBinding finds it again from the
 * closure. registerClass opens a class and has pushMembers fill it, while addMembers and
 * addConstants need a type whose metatable already exists, so they come after its registration.
 */
#include "bindings/common/BindingClass.h"

#include <tolua++.h>

#include <deque>
#include <map>
#include <string>
#include <tuple>

#include "platform/engine2d/base/DebugLog.h"
#include "script/registry/LuaTypeMaps.h"

namespace zvb {

namespace {

// The strings own the text that info's pointers refer to, so an entry must stay where it is once
// info is filled.
struct InternedInfo {
    std::string method, binding, type;
    BindingInfo info;
    const char* signature = nullptr;
};

// Registrations run on the main thread only; the infos outlive every Lua state (a closure of
// a closed state may still point at one, harmlessly).
std::map<std::tuple<std::string, std::string, std::string>, InternedInfo*>& infoTable() {
    static std::map<std::tuple<std::string, std::string, std::string>, InternedInfo*> table;
    return table;
}

// The same entries by the address of their info.
std::map<const BindingInfo*, InternedInfo*>& infoIndex() {
    static std::map<const BindingInfo*, InternedInfo*> index;
    return index;
}

// Compares the address only and never reads through it, so a pointer of unknown origin may be
// passed.
InternedInfo* internedOf(const BindingInfo* info) {
    if (!info) return nullptr;
    auto& index = infoIndex();
    auto it = index.find(info);
    return it == index.end() ? nullptr : it->second;
}

}  // namespace

namespace {
void pushAccessorKey(lua_State* L, const char* key, void* lightKey) {
    if (lightKey) {
        lua_pushlightuserdata(L, lightKey);
    } else {
        lua_pushstring(L, key);
    }
}
}  // namespace

void setAccessor(lua_State* L, const char* key, void* lightKey, const char* name) {
    pushAccessorKey(L, key, lightKey);
    // The raw read bypasses the metatable, so a sub-table inherited from a base class is not
    // mistaken for this class's own and written to.
    lua_rawget(L, -3);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        pushAccessorKey(L, key, lightKey);
        lua_pushvalue(L, -2);
        // The stack holds class table, value, sub-table, key, sub-table, which puts the class
        // table at -5.
        lua_rawset(L, -5);
    }
    lua_pushstring(L, name);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    // Drops the sub-table and the value, so the class table is on top again for the next row.
    lua_pop(L, 2);
}

// With prefix "lua_uiLayer_Node_", method "new" and binding "constructor" the name becomes
// "lua_uiLayer_Node_constructor"; with a null binding, method "create" gives
// "lua_uiLayer_Node_create".
const BindingInfo* internBinding(const char* method, const char* binding, const char* prefix, const char* type) {
    const std::string methodName = method ? method : "";
    auto key = std::make_tuple(methodName, std::string(prefix ? prefix : "") + (binding ? binding : methodName),
                               std::string(type ? type : ""));
    auto& table = infoTable();
    auto it = table.find(key);
    if (it != table.end()) return &it->second->info;
    // A deque leaves its elements in place when it grows at the end; both maps and the closures'
    // upvalues rely on those addresses.
    static std::deque<InternedInfo> store;
    store.emplace_back();
    InternedInfo& entry = store.back();
    entry.method = std::get<0>(key);
    entry.binding = std::get<1>(key);
    entry.type = std::get<2>(key);
    entry.info = BindingInfo{entry.method.c_str(), entry.binding.c_str(), entry.type.c_str()};
    table.emplace(key, &entry);
    infoIndex().emplace(&entry.info, &entry);
    return &entry.info;
}

void pushBinding(lua_State* L, lua_CFunction fn, const char* method, const char* binding, const char* prefix,
                 const char* type, const char* signature) {
    const BindingInfo* info = internBinding(method, binding, prefix, type);
    // Kept per info, not per closure: registering the same names again with a signature replaces
    // it, and without one leaves it as it was.
    if (signature) {
        if (InternedInfo* entry = internedOf(info)) entry->signature = signature;
    }
    lua_pushlightuserdata(L, const_cast<BindingInfo*>(info));
    lua_pushcclosure(L, fn, 1);
}

const BindingInfo* closureBinding(lua_State* L, int index) {
    if (!lua_iscfunction(L, index)) return nullptr;
    const char* name = lua_getupvalue(L, index, 1);
    // Without an upvalue nothing was pushed, so there is nothing to pop.
    if (!name) return nullptr;
    const void* p = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    // Only a pointer the table handed out is one: any other upvalue is not looked into.
    InternedInfo* entry = internedOf(static_cast<const BindingInfo*>(p));
    return entry ? &entry->info : nullptr;
}

const char* bindingSignature(const BindingInfo* info) {
    const InternedInfo* entry = internedOf(info);
    return entry ? entry->signature : nullptr;
}

void pushMembers(lua_State* L, const char* prefix, const char* type, const Member* members, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const Member& m = members[i];
        if (!m.property) {
            lua_pushstring(L, m.name);
            pushBinding(L, m.fn, m.name, m.binding, prefix, type, m.signature);
            lua_rawset(L, -3);
            continue;
        }
        if (m.fn) {
            pushBinding(L, m.fn, m.name, m.binding, prefix, type, m.signature);
            setAccessor(L, ".get", nullptr, m.name);
        }
        // Both accessors share the Lua name but are interned under their own binding names, so
        // each can report its own in an error.
        if (m.setter) {
            pushBinding(L, m.setter, m.name, m.setterBinding, prefix, type, m.signature);
            setAccessor(L, ".set", nullptr, m.name);
        }
    }
}

void recordLuaType(const char* nativeTypeName, const char* luaType) {
    if (!g_luaType || !nativeTypeName || !luaType) return;
    (*g_luaType)[getLuaTypeKey(nativeTypeName)] = luaType;
}

void registerClass(lua_State* L, const ClassSpec& spec, std::initializer_list<Member> members) {
    // tolua_cclass looks the base's metatable up by name, so it has to exist by then, even if the
    // base's own registration has not run.
    if (spec.base && *spec.base) tolua_usertype(L, spec.base);
    tolua_usertype(L, spec.type);
    tolua_cclass(L, spec.name, spec.type, spec.base ? spec.base : "", spec.collector);
    tolua_beginmodule(L, spec.name);
    pushMembers(L, spec.prefix, spec.type, members.begin(), members.size());
    tolua_endmodule(L);
    if (spec.nativeType) recordLuaType(spec.nativeType, spec.type);
}

bool addMembers(lua_State* L, const char* type, const char* prefix, std::initializer_list<Member> members) {
    luaL_getmetatable(L, type);
    if (!lua_istable(L, -1)) {
        // Removes the nil that the lookup pushed, keeping the stack balanced on failure.
        lua_pop(L, 1);
        e2d::log("[LUA ERROR] no Lua class %s to add members to", type);
        return false;
    }
    pushMembers(L, prefix, type, members.begin(), members.size());
    lua_pop(L, 1);
    return true;
}

void* takeCollectedObject(lua_State* L, const char* type) {
    tolua_Error err;
    // Nil and light userdata have no block to read a pointer from, so only a full userdata gets as
    // far as the cast.
    if (lua_type(L, 1) != LUA_TUSERDATA || !tolua_isusertype(L, 1, type, 0, &err)) return nullptr;
    void** block = static_cast<void**>(lua_touserdata(L, 1));  // tolua++ keeps the pointer in the block
    void* object = *block;
    if (!object) return nullptr;
    *block = nullptr;
    // Forget the collection record too, or a later object at the same address would be
    // collected as this one. (A collection the runtime runs clears it again itself.)
    lua_pushliteral(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        // The record is keyed by the object's address, which is why the pointer was saved before
        // the block was cleared.
        lua_pushlightuserdata(L, object);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    return object;
}

// Constants become plain number fields of the class table; an unknown type returns false without
// the log line addMembers writes.
bool addConstants(lua_State* L, const char* type, std::initializer_list<Constant> constants) {
    luaL_getmetatable(L, type);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    for (const Constant& c : constants) {
        lua_pushstring(L, c.name);
        lua_pushnumber(L, c.value);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    return true;
}

}  // namespace zvb
