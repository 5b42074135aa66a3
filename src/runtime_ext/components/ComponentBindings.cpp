// ZVNEngine.Behaviour's `enabled` and ZVNEngine.LuaBehaviour's `SetScript`, in the module's
// binding conventions (bindings/tbx/TbxBinding.h): their error texts come from its helpers.
#include "runtime_ext/components/ComponentBindings.h"

#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxBinding.h"
#include "platform/engine2d/script/LuaBasicConversions.h"
#include "platform/runtime/behaviour/Behaviour.h"
#include "runtime_ext/components/LuaBehaviour.h"
#include "script/registry/ToluaFix.h"

template <>
struct TbxType<rt::Behaviour> {
    static constexpr const char* name = "ZVNEngine.Behaviour";
    static constexpr TbxNullForm nullForm = kTbxInvalidCobj;
};
template <>
struct TbxType<LuaBehaviour> {
    static constexpr const char* name = "ZVNEngine.LuaBehaviour";
    static constexpr TbxNullForm nullForm = kTbxInvalidCobj;
};

namespace {

TBX_BINDING(Behaviour_Get_USER_PropEnabled) {
    lua_pushboolean(L, tbx_self<rt::Behaviour>(L, fn)->GetEnabled());
    return 1;
}

TBX_BINDING(Behaviour_Set_USER_PropEnabled) {
    rt::Behaviour* self = tbx_self<rt::Behaviour>(L, fn);
    self->SetEnabled(tbx_checkboolean(L, 2, fn));
    return 0;
}

// SetScript(table): every key's function (nil, or a value that is no function, leaves its
// handle), the two image-filter flags as truth values, and the table for animation events.
void setScriptTable(lua_State* L, LuaBehaviour* self) {
    for (int i = 0; i < LuaBehaviour::kHandleCount; ++i) {
        lua_getfield(L, 2, LuaBehaviour::kHandleKeys[i]);
        if (!lua_isnil(L, -1)) {
            const int handle = toluafix_ref_function(L, lua_gettop(L), 0);
            if (handle != 0) self->SetHandle(i, handle);
        }
        lua_pop(L, 1);
    }
    lua_getfield(L, 2, "afterOpaque");
    const bool afterOpaque = lua_toboolean(L, -1) != 0;
    lua_getfield(L, 2, "transformsToLDR");
    const bool transformsToLDR = lua_toboolean(L, -1) != 0;
    lua_pop(L, 2);
    self->SetImageFilterOptions(afterOpaque, transformsToLDR);
    lua_pushvalue(L, 2);
    self->SetScriptTable(luaL_ref(L, LUA_REGISTRYINDEX));
}

// SetScript(index, function [, afterOpaque, transformsToLDR]): a value that is no function
// clears the entry; an index outside 0-8 stores nothing (and keeps no handle).
void setScriptEntry(lua_State* L, LuaBehaviour* self, const char* fn) {
    const int index = tbx_checkint(L, 2, fn);
    const int handle = toluafix_ref_function(L, 3, 0);
    if (!self->SetHandle(index, handle) && handle != 0) toluafix_remove_funtion_by_handle(handle);
    if (index != LuaBehaviour::kOnRenderImage) return;
    // A missing or non-boolean flag is reported by the conversion and counts as false.
    bool afterOpaque = false, transformsToLDR = false;
    luaval_to_boolean(L, 4, &afterOpaque, fn);
    luaval_to_boolean(L, 5, &transformsToLDR, fn);
    self->SetImageFilterOptions(afterOpaque, transformsToLDR);
}

TBX_BINDING(LuaBehaviour_SetScript) {
    LuaBehaviour* self = tbx_self<LuaBehaviour>(L, fn);
    if (lua_istable(L, 2)) {
        setScriptTable(L, self);
    } else {
        setScriptEntry(L, self, fn);
    }
    return 0;
}

// Adds members to a class of the module table on top of the stack (none when it has no such
// class).
template <size_t N>
void addMembers(lua_State* L, const char* className, const TbxMember (&members)[N]) {
    lua_pushstring(L, className);
    lua_rawget(L, -2);
    const bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!known) return;
    tolua_beginmodule(L, className);
    for (const TbxMember& m : members) {
        if (m.property) {
            tolua_variable(L, m.name, m.function, m.setter);
        } else {
            tolua_function(L, m.name, m.function);
        }
    }
    tolua_endmodule(L);
}

const TbxMember kBehaviourMembers[] = {
    TBX_PROPERTY("enabled", Behaviour_Get_USER_PropEnabled, Behaviour_Set_USER_PropEnabled),
};
const TbxMember kLuaBehaviourMembers[] = {
    TBX_FUNCTION("SetScript", LuaBehaviour_SetScript),
};

}  // namespace

int lua_register_runtime_ext_members(lua_State* L) {
    lua_pushstring(L, "ZVNEngine");
    lua_rawget(L, -2);
    const bool module = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!module) return 1;
    tolua_beginmodule(L, "ZVNEngine");
    addMembers(L, "Behaviour", kBehaviourMembers);
    addMembers(L, "LuaBehaviour", kLuaBehaviourMembers);
    tolua_endmodule(L);
    return 1;
}
