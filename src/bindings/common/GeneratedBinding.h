#pragma once
// The generated bindings of the 2D side, as templates over the native member they call. The
// argument conversions and result pushes come from the member's signature; the convention
// is the generated one:
//   methods          1. argument 1 must be a userdata of the class (nil passes), else
//                       "ferror in function '<binding>'."
//                    2. a null native object raises "invalid 'cobj' in function '<binding>'"
//                    3. a different number of further arguments writes the wrong-number line
//                       (method form) and raises the "ferror" error
//                    4. an argument that does not convert returns nothing and calls nothing
//                       (the conversion writes its own report)
//   class functions  argument 1 must be the class table; the wrong-number line is the class
//                    form; otherwise the same
// method<F> takes a member function, or a free function whose first parameter is the object;
// classFn<F> a static or free function. The *ByArity forms pick, by the number of arguments,
// the first function that takes that many, and name `Expected` in the wrong-number line when
// none does.
#include <lua.hpp>
#include <tolua++.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <typeinfo>
#include <type_traits>
#include <utility>
#include <vector>

#include "bindings/common/BindingClass.h"
#include "bindings/common/BindingErrors.h"
#include "bindings/common/BindingForms.h"
#include "bindings/common/BindingPush.h"
#include "bindings/common/LuaTypes.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/base/Types.h"
#include "platform/engine2d/script/LuaBasicConversions.h"
#include "platform/runtime/math/Vector.h"
#include "script/registry/ToluaFix.h"

namespace e2d {
class Node;
}

namespace zvb {

// ---- arguments ------------------------------------------------------------------------

template <class T, class Enable = void>
struct Arg;

#define ZVB_ARG(Type, conv)                                                        \
    template <>                                                                    \
    struct Arg<Type> {                                                             \
        using Storage = Type;                                                      \
        static bool get(lua_State* L, int lo, Storage* out, const char* fn) {      \
            return conv(L, lo, out, fn);                                           \
        }                                                                          \
    }

ZVB_ARG(int, luaval_to_int32);
ZVB_ARG(uint32_t, luaval_to_uint32);
ZVB_ARG(uint16_t, luaval_to_uint16);
ZVB_ARG(float, luaval_to_float);
ZVB_ARG(double, luaval_to_number);
ZVB_ARG(bool, luaval_to_boolean_or_nil);  // the 2D side reads nil as false
ZVB_ARG(std::string, luaval_to_std_string);
ZVB_ARG(e2d::Vec2, luaval_to_vec2);
ZVB_ARG(e2d::Vec3, luaval_to_vec3);
ZVB_ARG(e2d::Size, luaval_to_size);
ZVB_ARG(e2d::Rect, luaval_to_rect);
ZVB_ARG(e2d::Color3B, luaval_to_color3b);
ZVB_ARG(e2d::Color4B, luaval_to_color4b);
ZVB_ARG(e2d::Color4F, luaval_to_color4f);
ZVB_ARG(e2d::Mat4, luaval_to_mat4);
#undef ZVB_ARG

// A byte argument keeps the low 8 bits of the number.
template <>
struct Arg<uint8_t> {
    using Storage = uint8_t;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        uint32_t v = 0;
        if (!luaval_to_uint32(L, lo, &v, fn)) return false;
        *out = static_cast<uint8_t>(v & 0xFFu);
        return true;
    }
};

template <>
struct Arg<const char*> {
    using Storage = const char*;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        return luaval_to_text(L, lo, out, fn);
    }
};

template <>
struct Arg<rt::Vector3f> {
    using Storage = rt::Vector3f;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        e2d::Vec3 v;
        if (!luaval_to_vec3(L, lo, &v, fn)) return false;
        *out = rt::Vector3f(v.x, v.y, v.z);
        return true;
    }
};

template <class E>
struct Arg<E, std::enable_if_t<std::is_enum<E>::value>> {
    using Storage = E;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        int v = 0;
        if (!luaval_to_int32(L, lo, &v, fn)) return false;
        *out = static_cast<E>(v);
        return true;
    }
};

// A text with its length (bytes may hold zeros): the string or number at lo, as Lua holds it.
struct Bytes {
    const char* data = nullptr;
    std::size_t size = 0;
};
template <>
struct Arg<Bytes> {
    using Storage = Bytes;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        return luaval_to_text(L, lo, &out->data, fn, &out->size);
    }
};

// A table of texts at keys 1 .. #t; anything else, or a value that is no text, does not convert.
template <>
struct Arg<std::vector<std::string>> {
    using Storage = std::vector<std::string>;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        if (!lua_istable(L, lo)) {
            luaval_to_native_err(L, "table", lo, fn);
            return false;
        }
        const int n = static_cast<int>(lua_objlen(L, lo));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, lo, i);
            std::string text;
            const bool ok = luaval_to_std_string(L, lua_gettop(L), &text, fn);
            lua_pop(L, 1);
            if (!ok) return false;
            out->push_back(text);
        }
        return true;
    }
};

// A Lua function the native side keeps, as a handle of the reference registry: a value that
// is not a function raises the binding's "ferror". The handle is made as the argument
// converts, so it goes last or alone.
struct ScriptFunction {
    int handle = 0;
};
template <>
struct Arg<ScriptFunction> {
    using Storage = ScriptFunction;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        if (!lua_isfunction(L, lo)) bindingFerror(L, fn);
        out->handle = toluafix_ref_function(L, lo, 0);
        return true;
    }
};
// The same where any other value means no function (handle 0).
struct ScriptFunctionOrNone {
    int handle = 0;
};
template <>
struct Arg<ScriptFunctionOrNone> {
    using Storage = ScriptFunctionOrNone;
    static bool get(lua_State* L, int lo, Storage* out, const char*) {
        out->handle = toluafix_ref_function(L, lo, 0);
        return true;
    }
};

// An object of a bound class; nil does not convert (natives are not handed null objects).
template <class T>
struct Arg<T*, std::enable_if_t<HasLuaType<T>::value>> {
    using Storage = T*;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        tolua_Error err;
        if (lua_isnil(L, lo) || !tolua_isusertype(L, lo, LuaType<T>::name, 0, &err)) {
            luaval_to_native_err(L, LuaType<T>::name, lo, fn);
            return false;
        }
        void* p = tolua_tousertype(L, lo, nullptr);
        if (!p) return false;  // a proxy whose object is gone
        *out = toSelf<T>(p);
        return true;
    }
};

template <class T>
struct Arg<const T*, std::enable_if_t<HasLuaType<T>::value>> {
    using Storage = const T*;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        T* p = nullptr;
        if (!Arg<T*>::get(L, lo, &p, fn)) return false;
        *out = p;
        return true;
    }
};

// ---- results ---------------------------------------------------------------------------

template <class T, class Enable = void>
struct Push;

template <>
struct Push<bool> {
    static void push(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
};
template <class N>
struct Push<N, std::enable_if_t<std::is_arithmetic<N>::value && !std::is_same<N, bool>::value>> {
    static void push(lua_State* L, N v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};
template <class E>
struct Push<E, std::enable_if_t<std::is_enum<E>::value>> {
    static void push(lua_State* L, E v) { lua_pushnumber(L, static_cast<lua_Number>(static_cast<int64_t>(v))); }
};
template <>
struct Push<std::string> {
    static void push(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }
};
template <>
struct Push<const char*> {
    static void push(lua_State* L, const char* s) { lua_pushstring(L, s ? s : ""); }
};
#define ZVB_PUSH(Type, conv)                                                 \
    template <>                                                              \
    struct Push<Type> {                                                      \
        static void push(lua_State* L, const Type& v) { conv(L, v); }        \
    }
ZVB_PUSH(e2d::Vec2, vec2_to_luaval);
ZVB_PUSH(e2d::Vec3, vec3_to_luaval);
ZVB_PUSH(e2d::Size, size_to_luaval);
ZVB_PUSH(e2d::Rect, rect_to_luaval);
ZVB_PUSH(e2d::Color3B, color3b_to_luaval);
ZVB_PUSH(e2d::Color4B, color4b_to_luaval);
ZVB_PUSH(e2d::Color4F, color4f_to_luaval);
ZVB_PUSH(e2d::Mat4, mat4_to_luaval);
#undef ZVB_PUSH
template <>
struct Push<rt::Vector3f> {
    static void push(lua_State* L, const rt::Vector3f& v) { vec3_to_luaval(L, e2d::Vec3(v.x, v.y, v.z)); }
};

// A plain node goes by its UI kind; other reference-counted objects by their class's entry;
// other objects as plain userdata.
template <class T>
struct Push<T*, std::enable_if_t<HasLuaType<T>::value>> {
    static void push(lua_State* L, T* p) {
        if constexpr (std::is_same<T, e2d::Node>::value) {
            pushNodeByGUIType(L, p);
        } else if constexpr (std::is_base_of<e2d::Ref, T>::value) {
            pushRefObject(L, p, LuaType<T>::name);
        } else {
            pushPlainObject(L, p, LuaType<T>::name);
        }
    }
};
template <class T>
struct Push<const T*, std::enable_if_t<HasLuaType<T>::value>> {
    static void push(lua_State* L, const T* p) { Push<T*>::push(L, const_cast<T*>(p)); }
};
template <>
struct Push<std::vector<e2d::Node*>> {
    static void push(lua_State* L, const std::vector<e2d::Node*>& nodes) { pushNodeTable(L, nodes); }
};
// Other objects at keys 1, 2, ... in order.
template <class T>
struct Push<std::vector<T*>, std::enable_if_t<HasLuaType<T>::value && !std::is_same<T, e2d::Node>::value>> {
    static void push(lua_State* L, const std::vector<T*>& objects) {
        lua_createtable(L, static_cast<int>(objects.size()), 0);
        int key = 1;
        for (T* object : objects) {
            Push<T*>::push(L, object);
            lua_rawseti(L, -2, key++);
        }
    }
};
template <>
struct Push<std::vector<std::string>> {
    static void push(lua_State* L, const std::vector<std::string>& texts) {
        lua_createtable(L, static_cast<int>(texts.size()), 0);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            lua_pushlstring(L, texts[i].data(), texts[i].size());
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
    }
};
// Bytes, or nil for none.
template <>
struct Push<std::optional<std::string>> {
    static void push(lua_State* L, const std::optional<std::string>& bytes) {
        if (bytes) {
            lua_pushlstring(L, bytes->data(), bytes->size());
        } else {
            lua_pushnil(L);
        }
    }
};

// ---- the class ----------------------------------------------------------------------------

// The description of a class from its LuaType line and its base's (Base void: none). Its g_luaType
// entry is recorded unless `record` is false (classes whose objects are not pushed by it).
template <class T, class Base = void>
ClassSpec classSpec(const char* name, const char* prefix, lua_CFunction collector = nullptr, bool record = true) {
    const char* base = "";
    if constexpr (!std::is_void<Base>::value) base = LuaType<Base>::name;
    return ClassSpec{name, LuaType<T>::name, base, prefix, record ? typeid(T).name() : nullptr, collector};
}

// ---- kinds, as the reference names them -----------------------------------------------------

template <class T, class = void>
struct ZVB_DESCRIPTION_LOCAL UiKind : CommonKind<T> {};

#define ZVB_UI_KIND(Type, text)                          \
    template <>                                          \
    struct ZVB_DESCRIPTION_LOCAL UiKind<Type> {          \
        static std::string arg() { return text; }        \
        static std::string result() { return text; }     \
    }
ZVB_UI_KIND(e2d::Vec2, "{x, y}");
ZVB_UI_KIND(e2d::Vec3, "{x, y, z}");
ZVB_UI_KIND(rt::Vector3f, "{x, y, z}");
ZVB_UI_KIND(e2d::Size, "{width, height}");
ZVB_UI_KIND(e2d::Rect, "{x, y, width, height}");
ZVB_UI_KIND(e2d::Color3B, "{r, g, b} (0-255)");
ZVB_UI_KIND(e2d::Color4B, "{r, g, b, a} (0-255)");
ZVB_UI_KIND(e2d::Color4F, "{r, g, b, a} (0-1)");
ZVB_UI_KIND(e2d::Mat4, "{16 numbers}");
ZVB_UI_KIND(Bytes, "string (bytes)");
ZVB_UI_KIND(ScriptFunction, "function");
ZVB_UI_KIND(ScriptFunctionOrNone, "function or nil");
ZVB_UI_KIND(std::vector<std::string>, "{string}");
ZVB_UI_KIND(std::optional<std::string>, "string (bytes) or nil");
ZVB_UI_KIND(std::vector<e2d::Node*>, "{ui.Node} (each as its UI kind's class)");
#undef ZVB_UI_KIND

// Objects: never nil as arguments; nil for none as results (a plain node as its UI kind's class).
template <class T>
struct ZVB_DESCRIPTION_LOCAL UiKind<T*, std::enable_if_t<HasLuaType<T>::value>> {
    static std::string arg() { return LuaType<T>::name; }
    static std::string result() {
        if constexpr (std::is_same<T, e2d::Node>::value) return "ui.Node (as its UI kind's class) or nil";
        return std::string(LuaType<T>::name) + " or nil";
    }
};
template <class T>
struct ZVB_DESCRIPTION_LOCAL UiKind<const T*, std::enable_if_t<HasLuaType<T>::value>> : UiKind<T*> {};
template <class T>
struct ZVB_DESCRIPTION_LOCAL UiKind<std::vector<T*>, std::enable_if_t<HasLuaType<T>::value && !std::is_same<T, e2d::Node>::value>> {
    static std::string arg() { return std::string("{") + LuaType<T>::name + "}"; }
    static std::string result() { return arg(); }
};

// ---- the convention ------------------------------------------------------------------------

namespace detail {

// Steps 1 and 2 of the method convention: the object, or a raised error.
template <class Self>
Self* checkSelf(lua_State* L, const BindingInfo* info) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, info->type, 0, &err)) bindingFerror(L, info->binding);
    void* p = tolua_tousertype(L, 1, nullptr);
    if (!p) bindingInvalidCobj(L, info->binding);
    return toSelf<Self>(p);
}

inline void checkClass(lua_State* L, const BindingInfo* info) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, info->type, 0, &err)) bindingFerror(L, info->binding);
}

}  // namespace detail

struct UiGenerated {
    static constexpr const char* kName = "ui";
    static constexpr const char* kErrors =
        "A receiver that is not of the class raises `ferror in function '<binding>'.`; one whose object is gone "
        "raises `invalid 'cobj' in function '<binding>'`. Another number of arguments logs `<member> has wrong "
        "number of arguments: <n>, was expecting <m> \\n` and raises the ferror; class functions "
        "(`Class:name(...)`) want the class table first and log the line ending `\\n `. An argument that does "
        "not convert logs `#ferror: <binding>: argument #<i> is '<type>'; '<kind>' expected.` and the call does "
        "nothing and returns nothing. Numbers must be numbers (a numeric text is not one); nil reads as false "
        "for a boolean. Of several forms by count, the one of exactly that count is taken.";
    template <class T>
    using Kind = UiKind<T>;
    template <class T>
    using Arg = zvb::Arg<T>;
    template <class R, class V>
    static int result(lua_State* L, V&& v) {
        Push<std::decay_t<R>>::push(L, std::forward<V>(v));
        return 1;
    }
    template <class Self>
    static Self* self(lua_State* L, const BindingInfo* info) {
        return detail::checkSelf<Self>(L, info);
    }
    static void checkClass(lua_State* L, const BindingInfo* info) { detail::checkClass(L, info); }
    static constexpr int kFirstArgument = 2;
    static constexpr bool kOptionalTrailing = false;
    static int wrongCount(lua_State* L, const BindingInfo* info, int argc, int expected, bool classFn) {
        if (classFn) {
            logWrongArgsClass(info->method, argc, expected);
        } else {
            logWrongArgs(info->method, argc, expected);
        }
        return bindingFerror(L, info->binding);
    }
    static bool countFits(lua_State* L, const BindingInfo* info, int argc, int expected, int logged, Count,
                          bool classFn) {
        if (argc != expected) wrongCount(L, info, argc, logged < 0 ? expected : logged, classFn);
        return true;
    }
    static int argumentFailed(lua_State*, const BindingInfo*) { return 0; }
};

// ---- the rows' forms -----------------------------------------------------------------------

// LoggedCount, when given, is the count the wrong-number line names instead of the real one.
template <auto F, int LoggedCount = -1>
int method(lua_State* L) {
    describeForm<&method<F, LoggedCount>, MethodDescription<UiGenerated, F>>();
    return methodForm<UiGenerated, F, typename MethodTraits<decltype(F)>::Self, Count::Convention, LoggedCount>(L);
}

template <int Expected, auto F0, auto... Fs>
int methodByArity(lua_State* L) {
    describeForm<&methodByArity<Expected, F0, Fs...>, MethodByArityDescription<UiGenerated, F0, Fs...>>();
    return methodByArityForm<UiGenerated, Expected, F0, Fs...>(L);
}

template <auto F>
int classFn(lua_State* L) {
    describeForm<&classFn<F>, FunctionDescription<UiGenerated, F>>();
    return functionForm<UiGenerated, F>(L);
}

template <int Expected, auto F0, auto... Fs>
int classFnByArity(lua_State* L) {
    describeForm<&classFnByArity<Expected, F0, Fs...>, FunctionByArityDescription<UiGenerated, F0, Fs...>>();
    return functionByArityForm<UiGenerated, Expected, F0, Fs...>(L);
}

// "new": the object from `make`, pushed; no arguments. A reference-counted object comes
// from `make` already in the autorelease pool. The wrong-number line names the class; the
// error names the constructor binding.
template <class T, T* (*Make)()>
int constructor(lua_State* L) {
    describeForm<&constructor<T, Make>, FunctionDescription<UiGenerated, Make>>();
    const BindingInfo* info = currentBinding(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        logWrongArgs(info->type, argc, 0);
        return bindingFerror(L, info->binding);
    }
    Push<T*>::push(L, Make());
    return 1;
}

// A new object handed to the autorelease pool, for constructors.
template <class T>
T* newAutoreleased() {
    T* object = new T();
    object->autorelease();
    return object;
}

}  // namespace zvb
