/*
 * Raises the bindings' errors and turns tables of rows into Lua classes. Registration works on the
 * table at the top of the Lua stack: the class is created there by name, then opened by that name
 * so its rows land inside it, and closed again. Rows can also be added later, to a class that
 * table already holds.
 */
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
    // tbx_ferror does not return, so only the 'self' and 'cobj' forms reach the lines below.
    if (form == kTbxNullFerror) tbx_ferror(L, fn);
    lua_pushfstring(L, form == kTbxInvalidSelf ? "invalid 'self' in function '%s'" : "invalid 'cobj' in function '%s'",
                    fn);
    // The text does not start with '#', so tolua_error raises it without consulting an error
    // record, and null will do.
    tolua_error(L, lua_tostring(L, -1), nullptr);
    std::abort();
}

bool tbx_isusertype(lua_State* L, int lo, const char* type) {
    tolua_Error err;
    // The 0 means no default is allowed: an index past the last argument fails, while an explicit
    // nil passes.
    return tolua_isusertype(L, lo, type, 0, &err) != 0;
}

void tbx_registerClass(lua_State* L, const TbxClass& cls) {
    tolua_usertype(L, cls.type);
    tolua_cclass(L, cls.name, cls.type, cls.base, cls.collector);
    tolua_beginmodule(L, cls.name);
    zvb::pushMembers(L, "", cls.type, cls.members, cls.memberCount);
    tolua_endmodule(L);
    // Id 0 is a valid key; only negative ids, or a map that is null, skip the entry.
    if (cls.classID >= 0 && g_lua3dType) (*g_lua3dType)[cls.classID] = cls.type;
}

bool tbx_addMembers(lua_State* L, const char* className, const char* type, const zvb::Member* members,
                    size_t memberCount) {
    lua_pushstring(L, className);
    // The raw lookup replaces the pushed name with its value, so one pop brings the enclosing
    // table back to the top for tolua_beginmodule.
    lua_rawget(L, -2);
    const bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!known) return false;
    tolua_beginmodule(L, className);
    zvb::pushMembers(L, "", type, members, memberCount);
    tolua_endmodule(L);
    return true;
}

void tbx_registerStaticClass(lua_State* L, const char* name, const zvb::Member* members, size_t memberCount) {
    tolua_beginstaticclass(L, name);
    // The rows go in as closures that carry their names (not through tolua_variable1, whose
    // wrapper calls a plain C function): none of them uses the wrapper's deferred error.
    for (size_t i = 0; i < memberCount; ++i) {
        const zvb::Member& m = members[i];
        // A row that is not a property becomes a plain field: with name and closure pushed, the
        // class table sits at -3.
        if (!m.property) {
            lua_pushstring(L, m.name);
            zvb::pushBinding(L, m.fn, m.name, m.binding, "", name, m.signature);
            lua_rawset(L, -3);
            continue;
        }
        // Getter and setter are independent, so a property row may supply either one alone.
        if (m.fn) {
            zvb::pushBinding(L, m.fn, m.name, m.binding, "", name, m.signature);
            zvb::setAccessor(L, nullptr, tolua_gettag(), m.name);
        }
        if (m.setter) {
            zvb::pushBinding(L, m.setter, m.name, m.setterBinding, "", name, m.signature);
            zvb::setAccessor(L, nullptr, tolua_settag(), m.name);
        }
    }
    tolua_endstaticclass(L);
}
