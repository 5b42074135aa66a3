#include "runtime_ext/ModuleMembers.h"

void addModuleMembers(lua_State* L, const char* className, const TbxMember* members, size_t count) {
    lua_pushstring(L, className);
    lua_rawget(L, -2);
    const bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!known) return;
    tolua_beginmodule(L, className);
    tbx_addMembers(L, members, count);
    tolua_endmodule(L);
}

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
