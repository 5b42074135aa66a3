#pragma once
// The conventions every native of the ZVNEngine module follows, in one place:
//
//   TBX_BINDING(Name) { ... }   defines the Lua C function Name; inside, `fn` is "Name", the
//                               name every error text of the binding carries.
//   tbx_self<T>(L, fn)          the receiver: no argument at all, or an argument 1 that is
//                               not a T (nil passes), raises "ferror in function 'Name'.";
//                               a nil or dead receiver raises the class's null form
//                               ("invalid 'self' ..." or "invalid 'cobj' ..."), and
//                               otherwise it gives the object. Static members skip it;
//                               a member with a null form of its own passes that form.
//   tbx_ferror(L, fn)           raises "ferror in function 'Name'.": a failed argument.
//
// The error texts come from these helpers only. Each bound class names its Lua type and
// null form once, in a TbxType specialisation (TbxTypes.h). Classes are registered from
// tables of members (TbxClass), in the order their tables list them.
//
// Lua errors unwind through the C++ frames of the binding (LuaJIT's unwinder runs their
// destructors), so bindings may hold strings and vectors while they check. Main thread only.
#include <lua.hpp>
#include <tolua++.h>

#include <cstddef>
#include <type_traits>

namespace rt {
class Object;
}

// ---- error forms ---------------------------------------------------------------------
[[noreturn]] void tbx_ferror(lua_State* L, const char* fn);

enum TbxNullForm {
    kTbxInvalidSelf,  // "invalid 'self' in function '<name>'"
    kTbxInvalidCobj,  // "invalid 'cobj' in function '<name>'"
    kTbxNullFerror,   // the "ferror" text
};
[[noreturn]] void tbx_nullerror(lua_State* L, const char* fn, TbxNullForm form);

// ---- receivers -----------------------------------------------------------------------
// Specialised per bound class: `name` its Lua type, `nullForm` what a nil receiver raises.
template <typename T>
struct TbxType;

// The native pointer a proxy of T holds (null for nil or a dead proxy). Runtime objects go
// through rt::Object*, the pointer they were pushed with.
template <typename T>
T* tbx_topointer(lua_State* L, int lo) {
    void* p = tolua_tousertype(L, lo, nullptr);
    if constexpr (std::is_base_of<rt::Object, T>::value) {
        return static_cast<T*>(static_cast<rt::Object*>(p));
    } else {
        return static_cast<T*>(p);
    }
}

// True when the value at lo is nil or a userdata of the type or of a type derived from it.
bool tbx_isusertype(lua_State* L, int lo, const char* type);

// The receiver with the null form of another member of the class than its usual one.
template <typename T>
T* tbx_self(lua_State* L, const char* fn, TbxNullForm nullForm) {
    if (lua_gettop(L) <= 0 || !tbx_isusertype(L, 1, TbxType<T>::name)) tbx_ferror(L, fn);
    T* self = tbx_topointer<T>(L, 1);
    if (!self) tbx_nullerror(L, fn, nullForm);
    return self;
}

template <typename T>
T* tbx_self(lua_State* L, const char* fn) {
    return tbx_self<T>(L, fn, TbxType<T>::nullForm);
}

#define TBX_BINDING(Name)                                                  \
    static int Name##_body(lua_State* L, const char* fn);                  \
    static int Name(lua_State* L) { return Name##_body(L, #Name); }        \
    static int Name##_body(lua_State* L, [[maybe_unused]] const char* fn)

// ---- registration --------------------------------------------------------------------
struct TbxMember {
    const char* name;
    lua_CFunction function;  // a method's or static's function, a property's getter
    lua_CFunction setter;    // a property's setter (null for a read-only one)
    bool property;
};
#define TBX_FUNCTION(name, function) TbxMember{name, function, nullptr, false}
#define TBX_PROPERTY(name, getter, setter) TbxMember{name, getter, setter, true}

struct TbxClass {
    const char* name;         // the field of the enclosing module ("Transform")
    const char* type;         // the tolua++ type ("ZVNEngine.Transform")
    const char* base;         // the base type; "" for none
    int classID;              // the runtime class id entered into g_lua3dType; -1 for none
    lua_CFunction collector;  // only for objects Lua creates and owns
    const TbxMember* members;
    size_t memberCount;
};

// Into the module table on top of the stack: tolua_usertype, tolua_cclass, the members in
// order (tolua_variable / tolua_function), and the class-map entry when the class has an id.
void tbx_registerClass(lua_State* L, const TbxClass& cls);
// Members in order into the class open on the stack (between tolua_beginmodule and
// tolua_endmodule of a registered class): how a later part of the system adds its members.
void tbx_addMembers(lua_State* L, const TbxMember* members, size_t memberCount);
template <size_t N>
void tbx_addMembers(lua_State* L, const TbxMember (&members)[N]) {
    tbx_addMembers(L, members, N);
}

template <size_t N>
void tbx_registerClass(lua_State* L, const char* name, const char* type, const char* base, int classID,
                       lua_CFunction collector, const TbxMember (&members)[N]) {
    tbx_registerClass(L, TbxClass{name, type, base, classID, collector, members, N});
}
// A static class of the class runtime into the table on top of the stack (Time, Input): its
// properties are read without a receiver (getters get no arguments, setters the class and
// the value) and its functions are called as Class.Function(...).
void tbx_registerStaticClass(lua_State* L, const char* name, const TbxMember* members, size_t memberCount);
template <size_t N>
void tbx_registerStaticClass(lua_State* L, const char* name, const TbxMember (&members)[N]) {
    tbx_registerStaticClass(L, name, members, N);
}

// A class whose members are still to come.
inline void tbx_registerClass(lua_State* L, const char* name, const char* type, const char* base, int classID,
                              lua_CFunction collector = nullptr) {
    tbx_registerClass(L, TbxClass{name, type, base, classID, collector, nullptr, 0});
}
