// ZVNEngine.Behaviour's `enabled`, ZVNEngine.LuaBehaviour's `SetScript` and ZVNEngine.CSpringBone's
// three spring constants: rows of the module's convention (bindings/tbx/TbxForms.h), whose
// error texts come from its helpers.
#include "runtime_ext/components/ComponentBindings.h"

#include "bindings/tbx/TbxForms.h"
#include "platform/engine2d/script/LuaBasicConversions.h"
#include "platform/runtime/behaviour/Behaviour.h"
#include "runtime_ext/ModuleMembers.h"
#include "runtime_ext/components/CSpringBone.h"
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
template <>
struct TbxType<CSpringBone> {
    static constexpr const char* name = "ZVNEngine.CSpringBone";
    static constexpr TbxNullForm nullForm = kTbxInvalidCobj;
};

namespace {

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

int setScript(lua_State* L, const char* fn) {
    LuaBehaviour* self = tbx_self<LuaBehaviour>(L, fn);
    if (lua_istable(L, 2)) {
        setScriptTable(L, self);
    } else {
        setScriptEntry(L, self, fn);
    }
    return 0;
}

const zvb::Member kBehaviourMembers[] = {
    zvb::property("enabled", "Behaviour_Get_USER_PropEnabled", tbx::method<&rt::Behaviour::GetEnabled>,
                  "Behaviour_Set_USER_PropEnabled", tbx::method<&rt::Behaviour::SetEnabled>),
};
const zvb::Member kLuaBehaviourMembers[] = {
    {"SetScript", tbx::body<&setScript>, "LuaBehaviour_SetScript",
     "method (functions: table) | (index: integer, fn: function [, afterOpaque: boolean [, transformsToLDR: "
     "boolean]])"},
};
// The spring constants are write-only: reading one finds nothing.
const zvb::Member kCSpringBoneMembers[] = {
    zvb::property("stiffness", nullptr, nullptr, "CSpringBone_Set_USER_Propstiffness",
                  tbx::method<&zvb::Field<&CSpringBone::stiffness>::set>),
    zvb::property("bounciness", nullptr, nullptr, "CSpringBone_Set_USER_Propbounciness",
                  tbx::method<&zvb::Field<&CSpringBone::bounciness>::set>),
    zvb::property("dampness", nullptr, nullptr, "CSpringBone_Set_USER_Propdampness",
                  tbx::method<&zvb::Field<&CSpringBone::dampness>::set>),
};

void addComponentMembers(lua_State* L) {
    tbx_addMembers(L, "Behaviour", TbxType<rt::Behaviour>::name, kBehaviourMembers);
    tbx_addMembers(L, "LuaBehaviour", TbxType<LuaBehaviour>::name, kLuaBehaviourMembers);
    tbx_addMembers(L, "CSpringBone", TbxType<CSpringBone>::name, kCSpringBoneMembers);
}

}  // namespace

int lua_register_runtime_ext_members(lua_State* L) {
    withModule(L, addComponentMembers);
    return 1;
}
