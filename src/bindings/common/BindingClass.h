#pragma once
// The rows of a class's binding table and their registration. Each row becomes a C closure
// whose one upvalue is the row's BindingInfo (its Lua name, its binding name and the class it
// is registered in), so one generated function serves every row of its shape and still names
// itself in its errors, and a hand-written body learns its own name the same way.
#include <lua.hpp>

#include <cstddef>
#include <initializer_list>

namespace zvb {

struct BindingInfo {
    const char* method;   // the Lua name, for the wrong-number line
    const char* binding;  // the binding's name, for the error texts
    const char* type;     // the Lua type of the class the member is registered in
};

// The info of the running binding (null when it was registered without one).
inline const BindingInfo* currentBinding(lua_State* L) {
    return static_cast<const BindingInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// One row. `binding` is the binding's name after the class's prefix (the 2D side's rows leave
// it null: the Lua name, or "constructor" for "new"); the 3D side's classes have no prefix and
// their rows name their bindings in full. A property has a getter (`fn`, null for a
// write-only one) and a setter (null for a read-only one), each with its own binding name.
// `signature`: what a hand-written body takes and gives, for the script API's reference
// (BindingDescription.h says how to write it); generated forms describe themselves.
struct Member {
    const char* name;
    lua_CFunction fn;
    const char* binding = nullptr;
    const char* signature = nullptr;
    lua_CFunction setter = nullptr;
    const char* setterBinding = nullptr;
    bool property = false;
};

// `signature`, where the getter or setter is hand-written: the kind of the property's value.
inline constexpr Member property(const char* name, const char* getterBinding, lua_CFunction getter,
                                 const char* setterBinding = nullptr, lua_CFunction setter = nullptr,
                                 const char* signature = nullptr) {
    return Member{name, getter, getterBinding, signature, setter, setterBinding, true};
}

struct ClassSpec {
    const char* name;          // short name in the module: "Node"
    const char* type;          // full Lua type: "ui.Node"
    const char* base;          // the base's full type, "" for none
    const char* prefix;        // binding names are prefix + member name: "lua_uiLayer_Node_"
    const char* nativeType;    // typeid(...).name() of the native class for g_luaType, or null
    lua_CFunction collector;   // for Lua-owned values, else null
};

// Inside an open module (tolua_beginmodule): declares the types, registers the class with its
// members and records its g_luaType entry.
void registerClass(lua_State* L, const ClassSpec& spec, std::initializer_list<Member> members);
// Adds (or replaces) members in the metatable of an already registered type; false when the
// type has no metatable (nothing is added then).
bool addMembers(lua_State* L, const char* type, const char* prefix, std::initializer_list<Member> members);
// Adds number constants to the class table of a registered type.
struct Constant {
    const char* name;
    double value;
};
bool addConstants(lua_State* L, const char* type, std::initializer_list<Constant> constants);
// g_luaType[hash of the native type name] = luaType (nothing while no map exists).
void recordLuaType(const char* nativeTypeName, const char* luaType);

// The rows, in order, into the class table on top of the stack: functions as fields,
// properties into its ".get" and ".set" tables (tolua++'s accessor tables).
void pushMembers(lua_State* L, const char* prefix, const char* type, const Member* members, std::size_t count);
// table[name] = the value on top (popped), into the sub-table of the table below it that is
// kept under the light-userdata key `lightKey`, or under the string `key` when lightKey is
// null; the sub-table is made on first use. (tolua++'s ".get" / ".set" tables, and the
// class runtime's accessor tables of static classes.)
void setAccessor(lua_State* L, const char* key, void* lightKey, const char* name);
// One C closure of `fn` carrying the info of (method, binding) in `type`; a row's declared
// signature is kept with that info.
void pushBinding(lua_State* L, lua_CFunction fn, const char* method, const char* binding, const char* prefix,
                 const char* type, const char* signature = nullptr);

// For the script API's reference: the info of the closure at `index` when it is a binding
// (null for any other value), and the signature its row declared (null for none).
const BindingInfo* closureBinding(lua_State* L, int index);
const char* bindingSignature(const BindingInfo* info);

// The object a collector deletes: the one the userdata of `type` at 1 owns. The value gives
// it up as it is taken, so a second call (a script can reach a class's ".collector" and call
// it) finds none: null, as for a value of another kind, and the value's members then find no
// object. Objects of other values are never handed out.
void* takeCollectedObject(lua_State* L, const char* type);
// A collector that deletes what takeCollectedObject hands it.
template <class T>
int deleteCollected(lua_State* L, const char* type) {
    delete static_cast<T*>(takeCollectedObject(L, type));
    return 0;
}

// A process-lifetime info for a member: binding name prefix + (binding or method). The same
// values give the same info.
const BindingInfo* internBinding(const char* method, const char* binding, const char* prefix, const char* type);

}  // namespace zvb
