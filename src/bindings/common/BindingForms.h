#pragma once
// The generated binding functions: from the signature of a native call, the Lua C function
// that checks its receiver, its argument count and its arguments, calls it and pushes its
// result, all in the way a module's convention says. A convention is a struct of static
// members (bindings/common/GeneratedBinding.h holds the 2D side's, bindings/tbx/TbxForms.h
// the ZVNEngine module's):
//
//   Arg<T>                 the kind of an argument of native type T (decayed): Storage, and
//                          get(L, lo, Storage*, binding name) -> false when it does not convert;
//                          value(Storage&) when the call takes something else than the storage
//   result<R>(L, r)        pushes a native result, returns how many values it pushed
//   self<T>(L, info)       the receiver at 1, or the raised error
//   checkClass(L, info)    a class function's argument 1 (may check nothing)
//   kFirstArgument         where a class function's arguments begin (after the class table or
//                          at 1)
//   countFits(L, info, argc, expected, logged, count, classFn)
//                          false when the call stops without values (the convention raised or
//                          logged); `logged` >= 0 is the expected count a wrong-number line names
//   wrongCount(L, info, argc, expected, classFn)
//                          a count no by-arity form takes: raises, or returns what the call returns
//   argumentFailed(L, info) what an argument that does not convert returns (or raises)
//   kOptionalTrailing      by-arity choice: true takes the widest form the arguments cover
//                          (missing optional arguments), false only the one that fits exactly
//   kName, kErrors         for the script API's reference: the convention's name and what its
//                          errors are (BindingDescription.h); Kind<T> names the argument and
//                          result kinds (arg(), result()) where CommonKind does not
//   nilReceiver<Self>()    optional: what a nil receiver raises, where that is the class's
//
// A row's form describes itself to the reference with describeForm<itself, *Description>()
// (the descriptions below), so a new row needs nothing more.
//
// The arguments convert in order and the first that fails stops the call before anything is
// changed. Main thread only, like the Lua state.
#include <lua.hpp>

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bindings/common/BindingClass.h"
#include "bindings/common/BindingDescription.h"

namespace zvb {

// Count::Exact makes a convention that ignores surplus arguments compare the count.
enum class Count { Convention, Exact };

// ---- signatures ----------------------------------------------------------------------------

// A method: a member function, or a free function whose first parameter is the receiver.
template <class F>
struct MethodTraits;
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...)> {
    using Self = C;
    using Ret = R;
    using Args = std::tuple<std::decay_t<A>...>;
    static constexpr int arity = sizeof...(A);
};
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...) const> : MethodTraits<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...) noexcept> : MethodTraits<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...) const noexcept> : MethodTraits<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct MethodTraits<R (*)(C*, A...)> {
    using Self = C;
    using Ret = R;
    using Args = std::tuple<std::decay_t<A>...>;
    static constexpr int arity = sizeof...(A);
};

// A class function or static: every parameter is an argument.
template <class F>
struct FunctionTraits;
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
    using Ret = R;
    using Args = std::tuple<std::decay_t<A>...>;
    static constexpr int arity = sizeof...(A);
};

// A data member read and written as two methods of its object: Field<&T::m>::get / ::set.
template <auto M, class = decltype(M)>
struct Field;
template <auto M, class C, class T>
struct Field<M, T C::*> {
    static T get(C* self) { return self->*M; }
    static void set(C* self, T value) { self->*M = value; }
};

// A field of a singleton (what `Instance` returns) as two class functions.
template <auto Instance, auto M, class = decltype(M)>
struct StaticField;
template <auto Instance, auto M, class C, class T>
struct StaticField<Instance, M, T C::*> {
    static T get() { return Instance().*M; }
    static void set(T value) { Instance().*M = value; }
};

// A member function of a singleton (what `Instance` returns) as a class function:
// OfInstance<&GetTimeManager, &TimeManager::GetDeltaTime>::call.
template <auto Instance, auto F, class = decltype(F)>
struct OfInstance;
template <auto Instance, auto F, class C, class R, class... A>
struct OfInstance<Instance, F, R (C::*)(A...)> {
    static R call(A... args) { return (Instance().*F)(args...); }
};
template <auto Instance, auto F, class C, class R, class... A>
struct OfInstance<Instance, F, R (C::*)(A...) const> {
    static R call(A... args) { return (Instance().*F)(args...); }
};

namespace detail {

template <class Conv, class Tuple>
struct Storages;
template <class Conv, class... A>
struct Storages<Conv, std::tuple<A...>> {
    using type = std::tuple<typename Conv::template Arg<A>::Storage...>;
};

template <class A, class S>
auto passArg(S& s, int) -> decltype(A::value(s)) {
    return A::value(s);
}
template <class A, class S>
S& passArg(S& s, long) {
    return s;
}

template <class Conv, class Tuple, std::size_t I, class S>
decltype(auto) pass(S& storages) {
    return passArg<typename Conv::template Arg<std::tuple_element_t<I, Tuple>>>(std::get<I>(storages), 0);
}

// In order, stopping at the first that fails.
template <class Conv, class Tuple, class S, std::size_t... I>
bool convertArgs(lua_State* L, int first, S& storages, const char* fn, std::index_sequence<I...>) {
    (void)L;
    (void)first;
    (void)fn;
    bool ok = true;
    ((ok = ok && Conv::template Arg<std::tuple_element_t<I, Tuple>>::get(L, first + static_cast<int>(I),
                                                                           &std::get<I>(storages), fn)),
     ...);
    return ok;
}

template <auto F, class Conv, class Tuple, class Self, class S, std::size_t... I>
decltype(auto) invokeMethod(Self* self, S& storages, std::index_sequence<I...>) {
    (void)storages;
    if constexpr (std::is_member_function_pointer<decltype(F)>::value) {
        return (self->*F)(pass<Conv, Tuple, I>(storages)...);
    } else {
        return F(self, pass<Conv, Tuple, I>(storages)...);
    }
}

template <auto F, class Conv, class Tuple, class S, std::size_t... I>
decltype(auto) invokeFunction(S& storages, std::index_sequence<I...>) {
    (void)storages;
    return F(pass<Conv, Tuple, I>(storages)...);
}

// Converts the arguments from `first`, calls, pushes; the number of results.
template <class Conv, auto F, class Self>
int callMethod(lua_State* L, Self* self, const BindingInfo* info, int first) {
    using Tr = MethodTraits<decltype(F)>;
    typename Storages<Conv, typename Tr::Args>::type args;
    constexpr auto seq = std::make_index_sequence<Tr::arity>{};
    if (!convertArgs<Conv, typename Tr::Args>(L, first, args, info->binding, seq)) return Conv::argumentFailed(L, info);
    if constexpr (std::is_void<typename Tr::Ret>::value) {
        invokeMethod<F, Conv, typename Tr::Args>(self, args, seq);
        return 0;
    } else {
        return Conv::template result<typename Tr::Ret>(L, invokeMethod<F, Conv, typename Tr::Args>(self, args, seq));
    }
}

template <class Conv, auto F>
int callFunction(lua_State* L, const BindingInfo* info, int first) {
    using Tr = FunctionTraits<decltype(F)>;
    typename Storages<Conv, typename Tr::Args>::type args;
    constexpr auto seq = std::make_index_sequence<Tr::arity>{};
    if (!convertArgs<Conv, typename Tr::Args>(L, first, args, info->binding, seq)) return Conv::argumentFailed(L, info);
    if constexpr (std::is_void<typename Tr::Ret>::value) {
        invokeFunction<F, Conv, typename Tr::Args>(args, seq);
        return 0;
    } else {
        return Conv::template result<typename Tr::Ret>(L, invokeFunction<F, Conv, typename Tr::Args>(args, seq));
    }
}

// The form by-arity takes for `argc` arguments: its index, or -1 for none.
template <bool OptionalTrailing, std::size_t N>
int chooseArity(const int (&arities)[N], int argc) {
    if (!OptionalTrailing) {
        for (std::size_t i = 0; i < N; ++i)
            if (arities[i] == argc) return static_cast<int>(i);
        return -1;
    }
    int chosen = -1;
    for (std::size_t i = 0; i < N; ++i)
        if (arities[i] <= argc && (chosen < 0 || arities[i] > arities[chosen])) chosen = static_cast<int>(i);
    return chosen < 0 ? 0 : chosen;  // fewer arguments than any form: the first, whose conversions then fail
}

}  // namespace detail

// ---- what the forms tell the reference --------------------------------------------------------

template <class Conv, auto F, class Self = typename MethodTraits<decltype(F)>::Self, Count N = Count::Convention>
using MethodDescription = FormDescriptionOf<FormKind::Method, Conv, Self, N == Count::Exact, MethodTraits<decltype(F)>>;
template <class Conv, auto F, Count N = Count::Convention>
using FunctionDescription =
    FormDescriptionOf<FormKind::ClassFunction, Conv, void, N == Count::Exact, FunctionTraits<decltype(F)>>;
template <class Conv, auto F0, auto... Fs>
using MethodByArityDescription = FormDescriptionOf<FormKind::Method, Conv, typename MethodTraits<decltype(F0)>::Self,
                                                   false, MethodTraits<decltype(F0)>, MethodTraits<decltype(Fs)>...>;
template <class Conv, auto F0, auto... Fs>
using FunctionByArityDescription = FormDescriptionOf<FormKind::ClassFunction, Conv, void, false,
                                                     FunctionTraits<decltype(F0)>, FunctionTraits<decltype(Fs)>...>;

// ---- forms ---------------------------------------------------------------------------------

// A method: receiver, count, arguments from 2, call, result.
template <class Conv, auto F, class Self = typename MethodTraits<decltype(F)>::Self, Count N = Count::Convention,
          int Logged = -1>
int methodForm(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    Self* self = Conv::template self<Self>(L, info);
    if (!Conv::countFits(L, info, lua_gettop(L) - 1, MethodTraits<decltype(F)>::arity, Logged, N, false)) return 0;
    return detail::callMethod<Conv, F>(L, self, info, 2);
}

// A class function: the class check, count, arguments from the convention's first, call.
template <class Conv, auto F, Count N = Count::Convention, int Logged = -1>
int functionForm(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    Conv::checkClass(L, info);
    const int first = Conv::kFirstArgument;
    if (!Conv::countFits(L, info, lua_gettop(L) - (first - 1), FunctionTraits<decltype(F)>::arity, Logged, N, true))
        return 0;
    return detail::callFunction<Conv, F>(L, info, first);
}

// The first listed form whose arity fits the number of arguments (see kOptionalTrailing); none
// fitting is a wrong count naming `Expected`.
template <class Conv, int Expected, auto F0, auto... Fs>
int methodByArityForm(lua_State* L) {
    using Self = typename MethodTraits<decltype(F0)>::Self;
    const BindingInfo* info = currentBinding(L);
    Self* self = Conv::template self<Self>(L, info);
    const int argc = lua_gettop(L) - 1;
    static constexpr int arities[] = {MethodTraits<decltype(F0)>::arity, MethodTraits<decltype(Fs)>::arity...};
    const int chosen = detail::chooseArity<Conv::kOptionalTrailing>(arities, argc);
    if (chosen < 0) return Conv::wrongCount(L, info, argc, Expected, false);
    int results = 0;
    int index = 0;
    auto tryOne = [&](auto tag) {
        if (index++ == chosen) results = detail::callMethod<Conv, decltype(tag)::value>(L, self, info, 2);
    };
    tryOne(std::integral_constant<decltype(F0), F0>{});
    (tryOne(std::integral_constant<decltype(Fs), Fs>{}), ...);
    return results;
}

template <class Conv, int Expected, auto F0, auto... Fs>
int functionByArityForm(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    Conv::checkClass(L, info);
    const int first = Conv::kFirstArgument;
    const int argc = lua_gettop(L) - (first - 1);
    static constexpr int arities[] = {FunctionTraits<decltype(F0)>::arity, FunctionTraits<decltype(Fs)>::arity...};
    const int chosen = detail::chooseArity<Conv::kOptionalTrailing>(arities, argc);
    if (chosen < 0) return Conv::wrongCount(L, info, argc, Expected, true);
    int results = 0;
    int index = 0;
    auto tryOne = [&](auto tag) {
        if (index++ == chosen) results = detail::callFunction<Conv, decltype(tag)::value>(L, info, first);
    };
    tryOne(std::integral_constant<decltype(F0), F0>{});
    (tryOne(std::integral_constant<decltype(Fs), Fs>{}), ...);
    return results;
}

}  // namespace zvb
