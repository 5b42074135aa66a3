/*
 * Leaves one value on the Lua stack per call: a userdata, a table of them, or nil for a null
 * object.
 */
#include "bindings/common/BindingPush.h"

#include <tolua++.h>

#include "platform/engine2d/nodes/Node.h"
#include "script/registry/ToluaFix.h"

namespace zvb {

void pushNodeByGUIType(lua_State* L, e2d::Node* node) {
    if (!node) {
        lua_pushnil(L);
        return;
    }
    const char* name = e2d::getGUIName(node->getGUIType());
    if (!name || !*name) name = "ui.Node";
    toluafix_pushusertype(L, &node->m_luaID, static_cast<e2d::Ref*>(node), name);
}

void pushNodeTable(lua_State* L, const std::vector<e2d::Node*>& nodes) {
    lua_createtable(L, static_cast<int>(nodes.size()), 0);
    int key = 1;
    for (e2d::Node* node : nodes) {
        // A null uses up no key, so {a, null, b} becomes keys 1 and 2 and the table has no hole.
        if (!node) continue;
        pushNodeByGUIType(L, node);
        // The table sits at -2 under the node just pushed; lua_rawseti pops the node, leaving the
        // table on top again.
        lua_rawseti(L, -2, key++);
    }
}

void pushRefObject(lua_State* L, e2d::Ref* object, const char* type) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    toluafix_pushusertype_uiobject(L, 0, &object->m_luaID, object, type);
}

void pushPlainObject(lua_State* L, void* object, const char* type) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    tolua_pushusertype(L, object, type);
}

}  // namespace zvb
