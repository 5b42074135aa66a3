// The reference registry: object proxies by reference id, and the value root.
#include "script/registry/ToluaFix.h"

#include <climits>
#include <cstdio>
#include <typeinfo>

#include "script/registry/TbxObjectPush.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/base/Ref.h"
#include "script/registry/LuaTypeMaps.h"
#include "script/registry/ToluaFixInternal.h"

int g_lua_object_ref_id = 1;

namespace {
lua_State* s_mainState = nullptr;
}

namespace toluafix {

bool pushRegistryTable(lua_State* L, const char* key) {
    lua_pushstring(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    return lua_istable(L, -1);
}

}  // namespace toluafix

using namespace toluafix;

namespace {

// A reference id no object of this state holds (the pointer table is at ptrTable).
int nextObjectRefId(lua_State* L, int ptrTable) {
    for (;;) {
        int id = g_lua_object_ref_id > 0 ? g_lua_object_ref_id : 1;
        g_lua_object_ref_id = id == INT_MAX ? 1 : id + 1;
        lua_rawgeti(L, ptrTable, id);
        bool used = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!used) return id;
    }
}

// Pushes the ubox a class's userdata live in: the "tolua_ubox" of the metatable at index mt,
// else the registry's. False (nil pushed) when there is none.
bool pushUboxOfMetatable(lua_State* L, int mt) {
    lua_pushliteral(L, "tolua_ubox");
    lua_rawget(L, mt);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    return pushRegistryTable(L, kUbox);
}

bool pushUboxOfType(lua_State* L, const char* type) {
    luaL_getmetatable(L, type);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return pushRegistryTable(L, kUbox);
    }
    bool found = pushUboxOfMetatable(L, lua_gettop(L));
    lua_remove(L, -2);
    return found;
}

// Drops ubox[ptr] when it is the userdata at ud.
void removeFromUbox(lua_State* L, int ubox, void* ptr, int ud) {
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, ubox);
    bool same = lua_rawequal(L, -1, ud);
    lua_pop(L, 1);
    if (!same) return;
    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, ubox);
}

bool isPointerBlock(lua_State* L, int ud) {
    return lua_type(L, ud) == LUA_TUSERDATA && lua_objlen(L, ud) >= sizeof(void*);
}

// The proxy at ud forgets its object: its peer goes back to the registry (dropping the
// fields scripts stored on it), a null pointer is written into it, and its ubox entry goes,
// so a new object at the same address gets a proxy of its own.
void cutLoose(lua_State* L, int ud, void* ptr, int typeUbox) {
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, ud);
    if (isPointerBlock(L, ud)) *static_cast<void**>(lua_touserdata(L, ud)) = nullptr;
    if (typeUbox) removeFromUbox(L, typeUbox, ptr, ud);
    if (lua_getmetatable(L, ud)) {
        if (pushUboxOfMetatable(L, lua_gettop(L))) removeFromUbox(L, lua_gettop(L), ptr, ud);
        lua_pop(L, 2);
    }
}

}  // namespace

void toluafix_open(lua_State* L) {
    if (!L) return;
    for (const char* key : {kPtrMapping, kTypeMapping, kFunctionMapping}) {
        lua_pushstring(L, key);
        lua_newtable(L);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    if (!pushRegistryTable(L, kValueRoot)) {
        lua_pop(L, 1);
        lua_pushstring(L, kValueRoot);
        lua_newtable(L);
        lua_rawset(L, LUA_REGISTRYINDEX);
    } else {
        lua_pop(L, 1);
    }
    s_mainState = L;
}

void toluafix_close(lua_State* L) {
    if (L && L == s_mainState) s_mainState = nullptr;
}

lua_State* toluafix_get_main_state() { return s_mainState; }

void tolua_pushusertype_and_addtoroot(lua_State* L, void* ptr, const char* type) {
    if (!ptr || !type) {
        lua_pushnil(L);
        return;
    }
    luaL_getmetatable(L, type);
    bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!known) {
        // tolua++ would push nothing at all for an unknown type.
        e2d::log("[LUA ERROR] push of %p with the unregistered type %s", ptr, type);
        lua_pushnil(L);
        return;
    }
    tolua_pushusertype(L, ptr, type);
    if (lua_type(L, -1) != LUA_TUSERDATA) return;
    if (!pushRegistryTable(L, kValueRoot)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, kValueRoot);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushlightuserdata(L, ptr);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void tolua_remove_value_from_root(lua_State* L, void* ptr) {
    if (!L || !ptr) return;
    if (pushRegistryTable(L, kValueRoot)) {
        lua_pushlightuserdata(L, ptr);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

int toluafix_pushusertype(lua_State* L, int* refId, void* ptr, const char* type) {
    if (!L) return -1;
    if (!refId || !ptr || !type) {
        lua_pushnil(L);
        return -1;
    }
    const int top = lua_gettop(L);
    if (pushRegistryTable(L, kPtrMapping) && pushRegistryTable(L, kTypeMapping)) {
        const int ptrTable = top + 1, typeTable = top + 2;
        bool known = false;
        if (*refId != 0) {
            // An id this state does not hold for this object (given by an earlier state) would
            // leave the proxy out of reach of the destructor: the object gets a new one.
            lua_rawgeti(L, ptrTable, *refId);
            known = lua_touserdata(L, -1) == ptr;
            lua_pop(L, 1);
        }
        if (!known) {
            // Both entries are written together, so a removal always finds the type.
            int id = nextObjectRefId(L, ptrTable);
            lua_pushlightuserdata(L, ptr);
            lua_rawseti(L, ptrTable, id);
            lua_pushstring(L, type);
            lua_rawseti(L, typeTable, id);
            *refId = id;
        }
    }
    lua_settop(L, top);
    tolua_pushusertype_and_addtoroot(L, ptr, type);
    return 0;
}

const char* getLuaTypeName(e2d::Ref* object, const char* defaultName) {
    if (!object) return nullptr;
    if (!g_luaType) return defaultName;
    const uint64_t key = getLuaTypeKey(typeid(*object).name());
    LuaTypeMap::const_iterator it = g_luaType->lower_bound(key);
    if (it != g_luaType->end() && it->first == key) return it->second.c_str();
    return defaultName;
}

int toluafix_pushusertype_uiobject(lua_State* L, int refid, int* refId, e2d::Ref* ptr, const char* type) {
    (void)refid;
    if (!L) return -1;
    if (!ptr || !refId) {
        lua_pushnil(L);
        return -1;
    }
    return toluafix_pushusertype(L, refId, static_cast<void*>(ptr), getLuaTypeName(ptr, type));
}

int toluafix_remove_uiobject_by_refid(lua_State* L, int refid) {
    if (!L) return -2;
    if (refid == 0) return -1;
    const int top = lua_gettop(L);
    if (!pushRegistryTable(L, kPtrMapping)) {
        lua_settop(L, top);
        return -2;
    }
    const int ptrTable = lua_gettop(L);
    lua_rawgeti(L, ptrTable, refid);
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        return -2;
    }
    void* ptr = lua_touserdata(L, -1);
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_rawseti(L, ptrTable, refid);

    const char* type = nullptr;
    if (pushRegistryTable(L, kTypeMapping)) {
        const int typeTable = lua_gettop(L);
        lua_rawgeti(L, typeTable, refid);  // stays on the stack, so `type` stays valid
        if (lua_type(L, -1) == LUA_TSTRING) type = lua_tostring(L, -1);
        lua_pushnil(L);
        lua_rawseti(L, typeTable, refid);
    }

    // The root entry goes; its userdata is kept at hand, as it also finds the proxy when the
    // type entry is missing.
    int rootUd = 0;
    if (pushRegistryTable(L, kValueRoot)) {
        const int root = lua_gettop(L);
        lua_pushlightuserdata(L, ptr);
        lua_rawget(L, root);
        if (lua_type(L, -1) == LUA_TUSERDATA) {
            rootUd = lua_gettop(L);
        } else {
            lua_pop(L, 1);
        }
        lua_pushlightuserdata(L, ptr);
        lua_pushnil(L);
        lua_rawset(L, root);
    }

    if (!type) {
        std::printf("[LUA ERROR] remove UiObject with NULL type, refid: %d, ptr: %p\n", refid, ptr);
        // Still cut loose: a proxy must never keep a dead pointer.
        int ud = rootUd;
        if (!ud && pushRegistryTable(L, kUbox)) {
            lua_pushlightuserdata(L, ptr);
            lua_rawget(L, -2);
            if (lua_type(L, -1) == LUA_TUSERDATA) ud = lua_gettop(L);
        }
        if (ud) cutLoose(L, ud, ptr, 0);
        lua_settop(L, top);
        return -1;
    }

    int ubox = 0, ud = 0;
    if (pushUboxOfType(L, type)) {
        ubox = lua_gettop(L);
        lua_pushlightuserdata(L, ptr);
        lua_rawget(L, ubox);
        if (!lua_isnil(L, -1)) ud = lua_gettop(L);
    }
    // A proxy rooted under another type's ubox is still this object's.
    if (!ud) ud = rootUd;
    if (!ud) {
        lua_settop(L, top);
        return -3;
    }
    if (!isPointerBlock(L, ud)) {
        std::printf("[LUA ERROR] remove UiObject with NULL userdata, refid: %d, ptr: %p, type: %s\n", refid, ptr,
                    type);
        lua_settop(L, top);
        return -1;
    }
    cutLoose(L, ud, ptr, ubox);
    if (rootUd && !lua_rawequal(L, rootUd, ud)) cutLoose(L, rootUd, ptr, 0);
    lua_settop(L, top);
    return 0;
}

int toluafix_remove_gameobject_by_refid(int refid) { return toluafix_remove_uiobject_by_refid(s_mainState, refid); }

int toluafix_pushusertype_gameobject(rt::Object* object) {
    if (!s_mainState) return -1;
    return toluafix_pushusertype_tbxobject(s_mainState, object);
}

int toluafix_isfunction(lua_State* L, int lo, const char* type, int def, tolua_Error* err) {
    (void)type;
    (void)def;
    const int reach = lo < 0 ? -lo : lo;
    if (lo != 0 && lua_gettop(L) >= reach && lua_isfunction(L, lo)) return 1;
    if (err) {
        err->index = lo;
        err->array = 0;
        err->type = "[not function]";
    }
    return 0;
}

int toluafix_istable(lua_State* L, int lo, const char* type, int def, tolua_Error* err) {
    (void)type;
    return tolua_istable(L, lo, def, err);
}

int toluafix_totable(lua_State* L, int lo, int def) {
    (void)L;
    (void)def;
    return lo;
}

void toluafix_stack_dump(lua_State* L, const char* label) {
    const int top = lua_gettop(L);
    std::printf("Total [%d] in lua stack: %s\n", top, label ? label : "");
    for (int i = 1; i <= top; ++i) {
        switch (lua_type(L, i)) {
        case LUA_TSTRING:
            std::printf("  [%02d] string %s\n", i, lua_tostring(L, i));
            break;
        case LUA_TBOOLEAN:
            std::printf("  [%02d] boolean %s\n", i, lua_toboolean(L, i) ? "true" : "false");
            break;
        case LUA_TNUMBER:
            std::printf("  [%02d] number %g\n", i, lua_tonumber(L, i));
            break;
        default:
            std::printf("  [%02d] %s\n", i, luaL_typename(L, i));
            break;
        }
    }
    std::fflush(stdout);
}
