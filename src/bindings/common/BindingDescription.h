#pragma once
// What the script API's reference (tools/lua_api_doc) knows of each binding function, kept
// where the function comes from so the reference cannot drift from the code:
//
// - A generated form (method<F>, classFn<F>, tbx::function<F> ...) describes itself: the
//   first instantiation of a form adds its FormDescription (kind, argument kinds of each
//   by-count variant, result kind, its convention) to a table keyed by the form's C function,
//   at program start. The kinds come from the native call's signature, named by the
//   convention's Kind<T> (each module names its own value types) or by CommonKind.
// - A hand-written body declares its signature beside its row (Member::signature), which the
//   registration keeps with the row's BindingInfo (bindingSignature, BindingClass.h).
// - A convention states its error forms once (kName, kErrors): ConventionInfo.
//
// The reference walks the Lua state, finds each member's C function and BindingInfo, and asks
// these tables. Nothing here is read while a game runs.
//
// A hand-written signature: "<kind> <arguments> [-> <results>] [; <convention>]", kind one of
// method (obj:name), class (Class:name, the class table first), function (Class.name, no
// receiver); by-count variants of the arguments apart with " | ", optional ones in [ ]:
//     "method (name: string) | (_, classID: integer) -> ZVNEngine.Component or nil"
// A property's signature is the kind of its value ("string or nothing"). <convention> names
// one of the conventions when the body follows it (by default: the module's hand-written one).
#include <lua.hpp>

#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace zvb {

// The descriptions are one instantiation per form: kept out of the shared library's exported
// symbols (their mangled names are long), they cost only their data.
#define ZVB_DESCRIPTION_LOCAL __attribute__((visibility("hidden")))

// A kind's text for the reference ("integer", "ui.Node", "{x, y}").
using KindText = std::string (*)();

// The native type's name as the source spells it ("rt::LightType"), and without its outer
// namespace ("LightType", "ProgressTimer::Type").
std::string nativeTypeName(const std::type_info& type);
std::string shortTypeName(const std::type_info& type);
// `text` without a trailing `suffix` (when it ends so).
std::string withoutSuffix(const std::string& text, const char* suffix);

// Kinds every convention reads alike; a type no kind knows shows as its native name.
template <class T, class = void>
struct ZVB_DESCRIPTION_LOCAL CommonKind {
    static std::string arg() { return "`" + nativeTypeName(typeid(T)) + "`"; }
    static std::string result() { return arg(); }
};
template <>
struct ZVB_DESCRIPTION_LOCAL CommonKind<bool> {
    static std::string arg() { return "boolean"; }
    static std::string result() { return "boolean"; }
};
template <class N>
struct ZVB_DESCRIPTION_LOCAL CommonKind<N, std::enable_if_t<std::is_integral<N>::value && !std::is_same<N, bool>::value>> {
    static std::string arg() { return "integer"; }
    static std::string result() { return "integer"; }
};
template <class N>
struct ZVB_DESCRIPTION_LOCAL CommonKind<N, std::enable_if_t<std::is_floating_point<N>::value>> {
    static std::string arg() { return "number"; }
    static std::string result() { return "number"; }
};
template <class E>
struct ZVB_DESCRIPTION_LOCAL CommonKind<E, std::enable_if_t<std::is_enum<E>::value>> {
    static std::string arg() { return "integer (" + shortTypeName(typeid(E)) + ")"; }
    static std::string result() { return arg(); }
};
template <>
struct ZVB_DESCRIPTION_LOCAL CommonKind<std::string> {
    static std::string arg() { return "string"; }
    static std::string result() { return "string"; }
};
template <>
struct ZVB_DESCRIPTION_LOCAL CommonKind<const char*> {
    static std::string arg() { return "string"; }
    static std::string result() { return "string"; }
};

// A convention's statement of its error forms, shown once in the reference.
struct ConventionInfo {
    const char* name;    // "ui", "ZVNEngine" ...
    const char* errors;  // what a wrong receiver, count or argument does
};

enum class FormKind {
    Method,         // obj:name(...)
    ClassFunction,  // Class:name(...) or Class.name(...) (classTableFirst)
    StaticSetter,   // a static property's setter: the value is the last argument
    Body,           // hand-written: the row declares its signature
};

// One by-count variant: its argument kinds and its result (null: none).
struct FormVariant {
    const KindText* arguments;
    int argumentCount;
    KindText result;
};

struct FormDescription {
    FormKind kind;
    const ConventionInfo* convention;
    const char* nilReceiver;  // what a nil receiver raises, where the convention leaves it to the class
    bool exactCount;          // another count is refused where the convention ignores surplus
    bool classTableFirst;     // class functions take the class table as argument 1
    const FormVariant* variants;
    int variantCount;
};

// The table of described forms. Filled at program start (DescribedForm); read afterwards.
void addFormDescription(lua_CFunction fn, const FormDescription* description);
// The description of a form's function, or null (a hand-written body outside the forms).
const FormDescription* formDescription(lua_CFunction fn);

// Adds D::value for Fn once, before main: a form calls describeForm<itself, D>() in its body.
template <lua_CFunction Fn, class D>
struct ZVB_DESCRIPTION_LOCAL DescribedForm {
    static const bool added;
};
template <lua_CFunction Fn, class D>
const bool DescribedForm<Fn, D>::added = (addFormDescription(Fn, &D::value), true);

template <lua_CFunction Fn, class D>
ZVB_DESCRIPTION_LOCAL inline void describeForm() {
    (void)DescribedForm<Fn, D>::added;
}

// ---- descriptions of the generic forms ----------------------------------------------------

namespace describe {

template <class Conv, class T, class = void>
struct ZVB_DESCRIPTION_LOCAL KindIn {
    using type = CommonKind<T>;
};
template <class Conv, class T>
struct ZVB_DESCRIPTION_LOCAL KindIn<Conv, T, std::void_t<typename Conv::template Kind<T>>> {
    using type = typename Conv::template Kind<T>;
};

template <class Conv, class T>
ZVB_DESCRIPTION_LOCAL std::string argKind() {
    return KindIn<Conv, T>::type::arg();
}
template <class Conv, class T>
ZVB_DESCRIPTION_LOCAL std::string resultKind() {
    return KindIn<Conv, T>::type::result();
}

template <class Conv, class R>
constexpr KindText resultOf() {
    if constexpr (std::is_void<R>::value) {
        return nullptr;
    } else {
        return &resultKind<Conv, std::decay_t<R>>;
    }
}

template <class Conv, class Tuple>
struct ZVB_DESCRIPTION_LOCAL ArgKinds;
template <class Conv, class... A>
struct ZVB_DESCRIPTION_LOCAL ArgKinds<Conv, std::tuple<A...>> {
    static constexpr KindText list[sizeof...(A) + 1] = {&argKind<Conv, A>..., nullptr};
};

// Traits: MethodTraits or FunctionTraits of the native call.
template <class Conv, class Traits>
constexpr FormVariant variantOf() {
    return FormVariant{ArgKinds<Conv, typename Traits::Args>::list, Traits::arity,
                       resultOf<Conv, typename Traits::Ret>()};
}

template <class Conv, class = void>
struct ZVB_DESCRIPTION_LOCAL ConventionOf {
    static constexpr ConventionInfo value{"(a convention that does not describe itself)", ""};
};
template <class Conv>
struct ZVB_DESCRIPTION_LOCAL ConventionOf<Conv, std::void_t<decltype(Conv::kName), decltype(Conv::kErrors)>> {
    static constexpr ConventionInfo value{Conv::kName, Conv::kErrors};
};

template <class Conv, class Self, class = void>
struct ZVB_DESCRIPTION_LOCAL NilReceiverOf {
    static constexpr const char* value = nullptr;
};
template <class Conv, class Self>
struct ZVB_DESCRIPTION_LOCAL NilReceiverOf<Conv, Self,
                     std::enable_if_t<!std::is_void<Self>::value, std::void_t<decltype(Conv::template nilReceiver<Self>())>>> {
    static constexpr const char* value = Conv::template nilReceiver<Self>();
};

}  // namespace describe

// Traits... : the MethodTraits or FunctionTraits of each by-count variant, in order.
template <FormKind Kind, class Conv, class Self, bool Exact, class... Traits>
struct ZVB_DESCRIPTION_LOCAL FormDescriptionOf {
    static constexpr FormVariant variants[sizeof...(Traits)] = {describe::variantOf<Conv, Traits>()...};
    static constexpr FormDescription value{Kind,
                                           &describe::ConventionOf<Conv>::value,
                                           describe::NilReceiverOf<Conv, Self>::value,
                                           Exact,
                                           Kind == FormKind::ClassFunction && Conv::kFirstArgument == 2,
                                           variants,
                                           static_cast<int>(sizeof...(Traits))};
};

// A hand-written body in a convention: its row declares the rest.
template <class Conv>
struct ZVB_DESCRIPTION_LOCAL BodyDescription {
    static constexpr FormDescription value{FormKind::Body, &describe::ConventionOf<Conv>::value, nullptr, false, false,
                                           nullptr, 0};
};

}  // namespace zvb
