#include "bindings/tbx/TbxBinding.h"

#include <cstdlib>

#include "script/classes/ClassRuntime.h"
#include "script/registry/LuaTypeMaps.h"

void tbx_ferror(lua_State* L, const char* fn) {
    // luaL_error, not tolua_error with an error record: that one rewrites the text.
    luaL_error(L, "ferror in function '%s'.", fn);
    std::abort();  // lua_error never returns
}

void tbx_nullerror(lua_State* L, const char* fn, TbxNullForm form) {
    if (form == kTbxNullFerror) tbx_ferror(L, fn);
    lua_pushfstring(L, form == kTbxInvalidSelf ? "invalid 'self' in function '%s'" : "invalid 'cobj' in function '%s'",
                    fn);
    tolua_error(L, lua_tostring(L, -1), nullptr);
    std::abort();
}

bool tbx_isusertype(lua_State* L, int lo, const char* type) {
    tolua_Error err;
    return tolua_isusertype(L, lo, type, 0, &err) != 0;
}

namespace {
// tolua_variable always stores a getter; a property without one (a write-only switch) keeps
// only its setter in the class's ".set" table, so reading it finds no field at all.
void setterOnly(lua_State* L, const char* name, lua_CFunction setter) {
    lua_pushstring(L, ".set");
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, ".set");
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_pushstring(L, name);
    lua_pushcfunction(L, setter);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}
}  // namespace

void tbx_addMembers(lua_State* L, const TbxMember* members, size_t memberCount) {
    for (size_t i = 0; i < memberCount; ++i) {
        const TbxMember& m = members[i];
        if (m.property && !m.function) {
            setterOnly(L, m.name, m.setter);
        } else if (m.property) {
            tolua_variable(L, m.name, m.function, m.setter);
        } else {
            tolua_function(L, m.name, m.function);
        }
    }
}

void tbx_registerClass(lua_State* L, const TbxClass& cls) {
    tolua_usertype(L, cls.type);
    tolua_cclass(L, cls.name, cls.type, cls.base, cls.collector);
    tolua_beginmodule(L, cls.name);
    tbx_addMembers(L, cls.members, cls.memberCount);
    tolua_endmodule(L);
    if (cls.classID >= 0 && g_lua3dType) (*g_lua3dType)[cls.classID] = cls.type;
}

void tbx_registerStaticClass(lua_State* L, const char* name, const TbxMember* members, size_t memberCount) {
    tolua_beginstaticclass(L, name);
    for (size_t i = 0; i < memberCount; ++i) {
        const TbxMember& m = members[i];
        if (m.property) {
            tolua_variable1(L, m.name, m.function, m.setter);
        } else {
            lua_pushstring(L, m.name);
            lua_pushcfunction(L, m.function);
            lua_rawset(L, -3);
        }
    }
    tolua_endstaticclass(L);
}
