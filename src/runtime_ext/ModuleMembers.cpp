/*
 * Runs a registration callback inside an already registered module table, and does nothing when
 * that table is absent.
 */
#include "runtime_ext/ModuleMembers.h"

#include <tolua++.h>

void withModule(lua_State* L, void (*add)(lua_State* L)) {
    lua_pushstring(L, "ZVNEngine");
    lua_rawget(L, -2);
    const bool module = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!module) return;
    tolua_beginmodule(L, "ZVNEngine");
    add(L);
    tolua_endmodule(L);
}
