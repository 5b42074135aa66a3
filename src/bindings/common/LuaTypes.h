#pragma once
// The Lua type name of each native class the 2D-side bindings take or give: what an argument
// of that class is checked against, and the type an object is pushed with when its own class
// has no entry of its own in g_luaType. One line per class; a class without a line cannot be
// an argument or a result of a generated binding (the build says so).
#include <type_traits>

namespace zvb {

template <class T>
struct LuaType;  // static constexpr const char* name

#define ZVB_LUA_TYPE(Class, luaName)                     \
    template <>                                          \
    struct LuaType<Class> {                              \
        static constexpr const char* name = luaName;     \
    }

template <class T, class = void>
struct HasLuaType : std::false_type {};
template <class T>
struct HasLuaType<T, std::void_t<decltype(LuaType<T>::name)>> : std::true_type {};

}  // namespace zvb
