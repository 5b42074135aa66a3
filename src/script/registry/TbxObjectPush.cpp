/*
 * Turns a 3D object into a Lua value, taking its type name from the class map or the caller before
 * handing over to the reference registry.
 */
#include "script/registry/TbxObjectPush.h"

#include "platform/runtime/core/Object.h"
#include "script/registry/LuaTypeMaps.h"
#include "script/registry/ToluaFix.h"

int toluafix_pushusertype_tbxobject(lua_State* L, rt::Object* object) {
    if (!L) return -1;
    if (!object || !g_lua3dType) {
        lua_pushnil(L);
        return -1;
    }
    const int classID = object->GetClassID();
    Lua3dTypeMap::const_iterator it = g_lua3dType->lower_bound(classID);
    // lower_bound can land on a higher id: with entries 10 and 30, looking up 20 finds 30.
    if (it == g_lua3dType->end() || it->first != classID) {
        lua_pushnil(L);
        return -1;
    }
    return toluafix_pushusertype(L, &object->m_LuaRefId, object, it->second.c_str());
}

int toluafix_pushusertype_tbxobject(lua_State* L, rt::Object* object, const char* typeName) {
    if (!L) return -1;
    if (!object || !typeName) {
        lua_pushnil(L);
        return -1;
    }
    // Passed by address, since the registry writes a new id there when this state does not hold
    // the current one for the object.
    return toluafix_pushusertype(L, &object->m_LuaRefId, object, typeName);
}
