#pragma once
// The ZVNEngine module's rows: the generated forms of its convention (TbxBinding.h) over a
// native call's signature, and the kinds of arguments and results they convert.
//
//   tbx::method<F>          receiver at 1 (tbx_self of the signature's class, or of `Self`
//                           when given), arguments from 2; surplus arguments are ignored and a
//                           missing one fails its conversion
//   tbx::methodExact<F>     the same with an exact count (receiver counted): another count
//                           raises the "ferror"
//   tbx::methodNullFerror<F> the same for a member whose nil receiver raises the "ferror"
//                           instead of its class's form
//   tbx::function<F>        a static: no receiver, arguments from 1 (functionExact: exact count)
//   tbx::methodByArity<F...>, tbx::functionByArity<F...>
//                           optional trailing arguments: the form with the most parameters the
//                           call covers (forms listed by growing arity)
//   tbx::staticSetter<F>    a static property's setter: its one value is the last argument
//   tbx::quiet<F>, tbx::quietStaticSetter<F>
//                           the settings tables' statics: a value of the wrong Lua type makes
//                           the call do nothing and give nothing, without a report
//   tbx::body<Body>         a hand-written body, int Body(lua_State*, const char* fn), given
//                           its binding's name from the row
//
// Native calls that are no plain member: zvb::Field (a data member), zvb::StaticField and
// zvb::OfInstance (a singleton's field or member), tbx::byPropertyId (a member taking a shader
// property's id first), tbx::asInt (a result read as a signed 32-bit integer), or a one-line
// adapter function.
//
// Kinds, by the native type:
//   arguments  int (an integer, truncated), uint32_t, float (a number), bool (a boolean),
//              std::string, an enum (an integer), rt::Vector2f / 3f / 4f and rt::Quaternionf
//              (value tables), rt::ColorRGBAf (a Color), rt::Rectf (a plain table), rt::AABB
//              (a Bounds), T* of a bound class (nil gives null; no value at all fails), T or
//              T& of a bound class (never nil), tbx::PropertyId (a shader property's name or id)
//   results    bool, numbers and enums, std::string, the value types above and rt::Ray (made
//              by the scripts' classes), T* of a runtime object (by the class map), tbx::Typed<T>
//              (under its binding class's type), tbx::Tracked<T> (a tracked reference),
//              tbx::Owned<T> (a copy Lua owns and collects), tbx::NoneIfNull<R> (no value at
//              all for a null object), std::vector<T*> (a table of objects), void* (a light
//              userdata)
#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bindings/common/BindingForms.h"
#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxBinding.h"
#include "bindings/tbx/TbxConversions.h"
#include "bindings/tbx/TbxObjects.h"

namespace tbx {

template <class T, class = void>
struct HasTbxType : std::false_type {};
template <class T>
struct HasTbxType<T, std::void_t<decltype(TbxType<T>::name)>> : std::true_type {};

// A shader property by name or by id, as the material, block and global setters take it.
struct PropertyId {
    int id;
};

// Result wrappers.
template <class T>
struct Typed {
    T* object;
};
template <class T>
struct Tracked {
    T* reference;
};
template <class T>
struct Owned {
    T value;
};
template <class R>
struct NoneIfNull {
    R result;
};

// ---- argument kinds ------------------------------------------------------------------------

template <class T, class = void>
struct Arg;

#define TBX_ARG(Type, check)                                                  \
    template <>                                                               \
    struct Arg<Type> {                                                        \
        using Storage = Type;                                                 \
        static bool get(lua_State* L, int lo, Storage* out, const char* fn) { \
            *out = check(L, lo, fn);                                          \
            return true;                                                      \
        }                                                                     \
    }
TBX_ARG(int, tbx_checkint);
TBX_ARG(uint32_t, tbx_checkuint);
TBX_ARG(float, tbx_checkfloat);
TBX_ARG(bool, tbx_checkboolean);
TBX_ARG(std::string, tbx_checkstring);
TBX_ARG(rt::Vector2f, tbx_checkvector2);
TBX_ARG(rt::Vector3f, tbx_checkvector3);
TBX_ARG(rt::Vector4f, tbx_checkvector4);
TBX_ARG(rt::Quaternionf, tbx_checkquaternion);
TBX_ARG(rt::ColorRGBAf, tbx_checkcolor);
#undef TBX_ARG

template <>
struct Arg<rt::Rectf> {
    using Storage = rt::Rectf;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        if (!luaval_to_rect(L, lo, out, fn)) tbx_ferror(L, fn);
        return true;
    }
};

template <>
struct Arg<rt::AABB> {
    using Storage = rt::AABB;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        if (!luaval_to_AABB(L, lo, out)) tbx_ferror(L, fn);
        return true;
    }
};

template <>
struct Arg<PropertyId> {
    using Storage = PropertyId;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        out->id = tbx_checkpropertyid(L, lo, fn);
        return true;
    }
};

template <class E>
struct Arg<E, std::enable_if_t<std::is_enum<E>::value>> {
    using Storage = E;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        *out = static_cast<E>(tbx_checkint(L, lo, fn));
        return true;
    }
};

// An object of a bound class, or null for nil or a dead proxy.
template <class T>
struct Arg<T*, std::enable_if_t<HasTbxType<T>::value>> {
    using Storage = T*;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        *out = tbx_checkobject<T>(L, lo, fn);
        return true;
    }
};

template <class T>
struct Arg<const T*, std::enable_if_t<HasTbxType<T>::value>> {
    using Storage = T*;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) { return Arg<T*>::get(L, lo, out, fn); }
};

// An object the call needs: nil or a dead proxy raises the "ferror" too.
template <class T>
struct Arg<T, std::enable_if_t<HasTbxType<T>::value>> {
    using Storage = T*;
    static bool get(lua_State* L, int lo, Storage* out, const char* fn) {
        *out = tbx_checkobject<T>(L, lo, fn);
        if (!*out) tbx_ferror(L, fn);
        return true;
    }
    static T& value(Storage& s) { return *s; }
};

// ---- result kinds --------------------------------------------------------------------------

template <class T, class = void>
struct Push;

template <>
struct Push<bool> {
    static int push(lua_State* L, bool v) {
        lua_pushboolean(L, v ? 1 : 0);
        return 1;
    }
};
template <class N>
struct Push<N, std::enable_if_t<std::is_arithmetic<N>::value && !std::is_same<N, bool>::value>> {
    static int push(lua_State* L, N v) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return 1;
    }
};
template <class E>
struct Push<E, std::enable_if_t<std::is_enum<E>::value>> {
    static int push(lua_State* L, E v) {
        lua_pushnumber(L, static_cast<lua_Number>(static_cast<int64_t>(v)));
        return 1;
    }
};
template <>
struct Push<std::string> {
    static int push(lua_State* L, const std::string& s) {
        tbx_pushstring(L, s);
        return 1;
    }
};
template <>
struct Push<void*> {
    static int push(lua_State* L, void* p) {
        lua_pushlightuserdata(L, p);
        return 1;
    }
};

#define TBX_PUSH(Type, pushOne)                         \
    template <>                                         \
    struct Push<Type> {                                 \
        static int push(lua_State* L, const Type& v) {  \
            pushOne(L, v);                              \
            return 1;                                   \
        }                                               \
    }
TBX_PUSH(rt::Vector2f, tbx_pushvector2);
TBX_PUSH(rt::Vector3f, tbx_pushvector3);
TBX_PUSH(rt::Vector4f, tbx_pushvector4);
TBX_PUSH(rt::Quaternionf, tbx_pushquaternion);
TBX_PUSH(rt::ColorRGBAf, tolua_pushColor);
TBX_PUSH(rt::Rectf, rect_to_luaval);
#undef TBX_PUSH

template <>
struct Push<rt::Ray> {
    static int push(lua_State* L, const rt::Ray& r) {
        tolua_pushray(L, r.origin, r.direction);
        return 1;
    }
};
template <>
struct Push<rt::AABB> {
    static int push(lua_State* L, const rt::AABB& b) {
        tolua_pushAABB(L, b.center, b.extent);
        return 1;
    }
};

// A runtime object by the class map (nil for null or an unmapped class).
template <class T>
struct Push<T*, std::enable_if_t<std::is_base_of<rt::Object, T>::value>> {
    static int push(lua_State* L, T* object) {
        toluafix_pushusertype_tbxobject(L, object);
        return 1;
    }
};
template <class T>
struct Push<Typed<T>> {
    static int push(lua_State* L, const Typed<T>& t) {
        tbx_pushtyped(L, t.object);
        return 1;
    }
};
template <class T>
struct Push<Tracked<T>> {
    static int push(lua_State* L, const Tracked<T>& t) {
        tbx_pushtracked(L, t.reference);
        return 1;
    }
};
template <class T>
struct Push<Owned<T>> {
    static int push(lua_State* L, const Owned<T>& o) {
        tolua_pushusertype(L, new T(o.value), TbxType<T>::name);
        tolua_register_gc(L, lua_gettop(L));
        return 1;
    }
};
template <class R>
struct Push<NoneIfNull<R>> {
    static int push(lua_State* L, const NoneIfNull<R>& r) {
        if (!objectOf(r.result)) return 0;
        return Push<R>::push(L, r.result);
    }
    template <class T>
    static const void* objectOf(const Typed<T>& t) { return t.object; }
    template <class T>
    static const void* objectOf(const Tracked<T>& t) { return t.reference; }
    template <class T>
    static const void* objectOf(T* p) { return p; }
};
template <class T>
struct Push<std::vector<T*>> {
    static int push(lua_State* L, const std::vector<T*>& objects) {
        tbxvector_to_luaval(L, objects);
        return 1;
    }
};

// A member taking a shader property's id first, as a method taking it by name or id:
// byPropertyId<&rt::Material::SetFloat> is (material, PropertyId, float).
template <auto F, class = decltype(F)>
struct ByPropertyId;
template <auto F, class C, class R, class... A>
struct ByPropertyId<F, R (C::*)(int, A...)> {
    static R call(C* self, PropertyId property, A... args) { return (self->*F)(property.id, args...); }
};
template <auto F, class C, class R, class... A>
struct ByPropertyId<F, R (C::*)(int, A...) const> {
    static R call(C* self, PropertyId property, A... args) { return (self->*F)(property.id, args...); }
};
template <auto F>
constexpr auto byPropertyId = &ByPropertyId<F>::call;

// A result read as a signed 32-bit integer: a mask with the top bit set reaches Lua negative.
template <auto F>
int asInt(typename zvb::MethodTraits<decltype(F)>::Self* self) {
    return static_cast<int>((self->*F)());
}

// ---- kinds, as the reference names them -----------------------------------------------------

template <class T, class = void>
struct ZVB_DESCRIPTION_LOCAL Kind : zvb::CommonKind<T> {};

#define TBX_KIND(Type, text)                             \
    template <>                                          \
    struct ZVB_DESCRIPTION_LOCAL Kind<Type> {            \
        static std::string arg() { return text; }        \
        static std::string result() { return text; }     \
    }
TBX_KIND(rt::Vector2f, "Vector2");
TBX_KIND(rt::Vector3f, "Vector3");
TBX_KIND(rt::Vector4f, "Vector4");
TBX_KIND(rt::Quaternionf, "Quaternion");
TBX_KIND(rt::ColorRGBAf, "Color");
TBX_KIND(rt::Rectf, "{x, y, width, height}");
TBX_KIND(rt::AABB, "Bounds");
TBX_KIND(rt::Ray, "Ray");
TBX_KIND(PropertyId, "property name or id");
TBX_KIND(void*, "light userdata");
#undef TBX_KIND

template <class T>
ZVB_DESCRIPTION_LOCAL std::string typeText() {
    if constexpr (HasTbxType<T>::value) {
        return TbxType<T>::name;
    } else {
        return "`" + zvb::nativeTypeName(typeid(T)) + "`";
    }
}

// Objects: nil (or a dead proxy) gives null as an argument; a result comes as the proxy of its
// object's own class, nil for none.
template <class T>
struct ZVB_DESCRIPTION_LOCAL Kind<T*, std::enable_if_t<std::disjunction<HasTbxType<T>, std::is_base_of<rt::Object, T>>::value>> {
    static std::string arg() { return typeText<T>() + " or nil"; }
    static std::string result() { return typeText<T>() + " or nil"; }
};
template <class T>
struct ZVB_DESCRIPTION_LOCAL Kind<const T*, std::enable_if_t<HasTbxType<T>::value>> : Kind<T*> {};
template <class T>
struct ZVB_DESCRIPTION_LOCAL Kind<T, std::enable_if_t<HasTbxType<T>::value>> {
    static std::string arg() { return typeText<T>(); }
    static std::string result() { return typeText<T>(); }
};
template <class T>
struct ZVB_DESCRIPTION_LOCAL Kind<Typed<T>> : Kind<T*> {};
template <class T>
struct ZVB_DESCRIPTION_LOCAL Kind<Tracked<T>> : Kind<T*> {};
template <class T>
struct ZVB_DESCRIPTION_LOCAL Kind<Owned<T>> {
    static std::string result() { return typeText<T>() + " (a copy Lua owns)"; }
    static std::string arg() { return result(); }
};
template <class R>
struct ZVB_DESCRIPTION_LOCAL Kind<NoneIfNull<R>> {
    static std::string result() { return zvb::withoutSuffix(Kind<R>::result(), " or nil") + " or nothing"; }
    static std::string arg() { return result(); }
};
template <class T>
struct ZVB_DESCRIPTION_LOCAL Kind<std::vector<T*>> {
    static std::string result() { return "{" + typeText<T>() + "}"; }
    static std::string arg() { return result(); }
};

// ---- the conventions -----------------------------------------------------------------------

template <TbxNullForm NullForm = kTbxInvalidCobj, bool OwnNullForm = false>
struct Convention {
    static constexpr const char* kName = "ZVNEngine";
    static constexpr const char* kErrors =
        "A receiver that is not of the class (or none at all), and an argument that does not convert, raise "
        "`ferror in function '<binding>'.`; a nil receiver, or one whose object is gone, raises the form the "
        "class (or the member) names: `invalid 'self' in function '<binding>'`, `invalid 'cobj' in function "
        "'<binding>'` or the ferror. Surplus arguments are ignored (where the count is exact, another count "
        "raises the ferror); a missing one fails its conversion, except an object argument, for which nil "
        "and none give no object. Of several forms by count, the one with the most parameters the arguments "
        "cover is taken. Static functions are called with a dot (`Class.Name(...)`). An object result comes "
        "as the proxy of its object's own class (nil for none, or for a class the module does not map).";
    template <class T>
    using Kind = tbx::Kind<T>;
    template <class Self>
    static constexpr const char* nilReceiver() {
        switch (OwnNullForm ? NullForm : TbxType<Self>::nullForm) {
            case kTbxInvalidSelf:
                return "invalid 'self'";
            case kTbxInvalidCobj:
                return "invalid 'cobj'";
            case kTbxNullFerror:
                break;
        }
        return "ferror";
    }
    template <class T>
    using Arg = tbx::Arg<T>;
    template <class R, class V>
    static int result(lua_State* L, V&& v) {
        return Push<std::decay_t<R>>::push(L, std::forward<V>(v));
    }
    template <class Self>
    static Self* self(lua_State* L, const zvb::BindingInfo* info) {
        return OwnNullForm ? tbx_self<Self>(L, info->binding, NullForm) : tbx_self<Self>(L, info->binding);
    }
    static void checkClass(lua_State*, const zvb::BindingInfo*) {}
    static constexpr int kFirstArgument = 1;
    static constexpr bool kOptionalTrailing = true;
    static int wrongCount(lua_State* L, const zvb::BindingInfo* info, int, int, bool) {
        tbx_ferror(L, info->binding);
    }
    static bool countFits(lua_State* L, const zvb::BindingInfo* info, int argc, int expected, int, zvb::Count count,
                          bool) {
        if (count == zvb::Count::Exact && argc != expected) tbx_ferror(L, info->binding);
        return true;
    }
    static int argumentFailed(lua_State* L, const zvb::BindingInfo* info) { tbx_ferror(L, info->binding); }
};
using Module = Convention<>;
// For the few members whose nil receiver raises the "ferror" instead of their class's form.
using NullFerror = Convention<kTbxNullFerror, true>;

// The settings tables' quiet arguments: the exact Lua type, or nothing happens.
template <class T, class = void>
struct QuietArg;
template <>
struct QuietArg<bool> {
    using Storage = bool;
    static bool get(lua_State* L, int lo, Storage* out, const char*) {
        if (lua_type(L, lo) != LUA_TBOOLEAN) return false;
        *out = lua_toboolean(L, lo) != 0;
        return true;
    }
};
template <class N>
struct QuietArg<N, std::enable_if_t<std::is_arithmetic<N>::value && !std::is_same<N, bool>::value>> {
    using Storage = N;  // an integer is truncated toward zero
    static bool get(lua_State* L, int lo, Storage* out, const char*) {
        if (lua_type(L, lo) != LUA_TNUMBER) return false;
        *out = static_cast<N>(lua_tonumber(L, lo));
        return true;
    }
};
template <>
struct QuietArg<std::string> {
    using Storage = std::string;
    static bool get(lua_State* L, int lo, Storage* out, const char*) {
        if (lua_type(L, lo) != LUA_TSTRING) return false;
        *out = lua_tostring(L, lo);  // up to a first NUL, as the runtime's names end
        return true;
    }
};
template <>
struct QuietArg<rt::Vector4f> {  // a table of the value class; a table that does not read is reported
    using Storage = rt::Vector4f;
    static bool get(lua_State* L, int lo, Storage* out, const char*) {
        return lo > 0 && lua_istable(L, lo) && luaval_to_Vector4f(L, lo, out);
    }
};

struct Quiet : Module {
    static constexpr const char* kName = "ZVNEngine quiet";
    static constexpr const char* kErrors =
        "The settings tables' members: a value of another Lua type than the member's (a number, a boolean, a "
        "string, a Vector4 table) makes the call do nothing and return nothing, without an error or a log "
        "line; an integer setting truncates a number toward zero.";
    template <class T>
    using Arg = QuietArg<T>;
    static int argumentFailed(lua_State*, const zvb::BindingInfo*) { return 0; }
};

// ---- the rows' forms -----------------------------------------------------------------------

template <auto F, class Self = typename zvb::MethodTraits<decltype(F)>::Self>
int method(lua_State* L) {
    zvb::describeForm<&method<F, Self>, zvb::MethodDescription<Module, F, Self>>();
    return zvb::methodForm<Module, F, Self>(L);
}
template <auto F, class Self = typename zvb::MethodTraits<decltype(F)>::Self>
int methodExact(lua_State* L) {
    zvb::describeForm<&methodExact<F, Self>, zvb::MethodDescription<Module, F, Self, zvb::Count::Exact>>();
    return zvb::methodForm<Module, F, Self, zvb::Count::Exact>(L);
}
template <auto F, class Self = typename zvb::MethodTraits<decltype(F)>::Self>
int methodNullFerror(lua_State* L) {
    zvb::describeForm<&methodNullFerror<F, Self>, zvb::MethodDescription<NullFerror, F, Self>>();
    return zvb::methodForm<NullFerror, F, Self>(L);
}
template <auto F>
int function(lua_State* L) {
    zvb::describeForm<&function<F>, zvb::FunctionDescription<Module, F>>();
    return zvb::functionForm<Module, F>(L);
}
template <auto F>
int functionExact(lua_State* L) {
    zvb::describeForm<&functionExact<F>, zvb::FunctionDescription<Module, F, zvb::Count::Exact>>();
    return zvb::functionForm<Module, F, zvb::Count::Exact>(L);
}
template <auto F0, auto... Fs>
int methodByArity(lua_State* L) {
    zvb::describeForm<&methodByArity<F0, Fs...>, zvb::MethodByArityDescription<Module, F0, Fs...>>();
    return zvb::methodByArityForm<Module, 0, F0, Fs...>(L);
}
template <auto F0, auto... Fs>
int functionByArity(lua_State* L) {
    zvb::describeForm<&functionByArity<F0, Fs...>, zvb::FunctionByArityDescription<Module, F0, Fs...>>();
    return zvb::functionByArityForm<Module, 0, F0, Fs...>(L);
}
template <auto F>
int quiet(lua_State* L) {
    zvb::describeForm<&quiet<F>, zvb::FunctionDescription<Quiet, F>>();
    return zvb::functionForm<Quiet, F>(L);
}

namespace detail {
template <class Conv, auto F>
int lastArgumentSetter(lua_State* L) {
    using Tr = zvb::FunctionTraits<decltype(F)>;
    static_assert(Tr::arity == 1, "a static setter takes one value");
    using A = std::tuple_element_t<0, typename Tr::Args>;
    const zvb::BindingInfo* info = zvb::currentBinding(L);
    typename Conv::template Arg<A>::Storage value{};
    if (!Conv::template Arg<A>::get(L, lua_gettop(L), &value, info->binding)) return Conv::argumentFailed(L, info);
    F(zvb::detail::passArg<typename Conv::template Arg<A>>(value, 0));
    return 0;
}
}  // namespace detail

template <class Conv, auto F>
using StaticSetterDescription =
    zvb::FormDescriptionOf<zvb::FormKind::StaticSetter, Conv, void, false, zvb::FunctionTraits<decltype(F)>>;

template <auto F>
int staticSetter(lua_State* L) {
    zvb::describeForm<&staticSetter<F>, StaticSetterDescription<Module, F>>();
    return detail::lastArgumentSetter<Module, F>(L);
}
template <auto F>
int quietStaticSetter(lua_State* L) {
    zvb::describeForm<&quietStaticSetter<F>, StaticSetterDescription<Quiet, F>>();
    return detail::lastArgumentSetter<Quiet, F>(L);
}

template <int (*Body)(lua_State*, const char*)>
int body(lua_State* L) {
    zvb::describeForm<&body<Body>, zvb::BodyDescription<Module>>();
    return Body(L, zvb::currentBinding(L)->binding);
}

}  // namespace tbx
