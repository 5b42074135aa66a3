#pragma once
// How the 2D-side bindings push native objects.
//   pushNodeByGUIType  the node under the Lua class of its UI kind (getGUIName of its GUI type,
//                      "ui.Node" for a kind without a name), whatever the binding declares:
//                      a button made from a layout reaches Lua as its control class
//   pushNodeTable      a new table of such nodes at keys 1, 2, 3 ...
//   pushRefObject      a reference-counted object under the Lua type g_luaType gives its class,
//                      else `type`
//   pushPlainObject    an object that is not reference counted (singletons, Lua-owned
//                      values) as a plain tolua++ userdata of `type`
// Each pushes nil for a null object. Objects are pushed by the address of their Ref part, the
// address the reference registry keeps; toSelf turns a userdata back into the class.
#include <lua.hpp>

#include <type_traits>
#include <vector>

#include "platform/engine2d/base/Ref.h"

namespace e2d {
class Node;
}

namespace zvb {

void pushNodeByGUIType(lua_State* L, e2d::Node* node);
void pushNodeTable(lua_State* L, const std::vector<e2d::Node*>& nodes);
void pushRefObject(lua_State* L, e2d::Ref* object, const char* type);
void pushPlainObject(lua_State* L, void* object, const char* type);

template <class T>
T* toSelf(void* p) {
    if constexpr (std::is_base_of<e2d::Ref, T>::value) {
        return static_cast<T*>(static_cast<e2d::Ref*>(p));
    } else {
        return static_cast<T*>(p);
    }
}

}  // namespace zvb
