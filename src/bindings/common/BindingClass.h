#pragma once
// Registration of the 2D-side Lua classes from one table per class. Each member becomes a C
// closure whose one upvalue is the member's BindingInfo (its Lua name, its binding name and
// the class it is registered in), so one generic binding serves every member of its shape
// and still names itself in its errors. Hand-written members ignore the upvalue.
#include <lua.hpp>

#include <initializer_list>

namespace zvb {

struct BindingInfo {
    const char* method;   // the Lua name, for the wrong-number line
    const char* binding;  // prefix + method, for the error texts
    const char* type;     // the Lua type of the class the member is registered in
};

// The info of the running binding (null when it was registered without one).
inline const BindingInfo* currentBinding(lua_State* L) {
    return static_cast<const BindingInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
}

struct Member {
    const char* name;
    lua_CFunction fn;
    // The binding's name after the prefix when it differs from the member's ("constructor"
    // for "new").
    const char* bindingSuffix = nullptr;
};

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

// A process-lifetime info for a member: binding name prefix + (suffix or method). The same
// values give the same info.
const BindingInfo* internBinding(const char* method, const char* suffix, const char* prefix, const char* type);

}  // namespace zvb
