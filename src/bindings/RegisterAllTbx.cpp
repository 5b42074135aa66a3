// Module ZVNEngine: the 3D runtime's classes in their fixed order, the runtime's global
// facilities as tables outside the module, the bridge methods into the 2D layer's classes,
// and the chunk that makes the most used classes plain globals.
#include <tolua++.h>

#include "bindings/BindingsRegistrations.h"
#include "bindings/tbx/TbxBridges.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "platform/engine2d/base/DebugLog.h"

namespace {

// The order of the module's classes: a class's base always comes before it.
const lua_CFunction kModuleClasses[] = {
    lua_register_zvn_Object,
    lua_register_zvn_GameObject,
    lua_register_zvn_Component,
    lua_register_zvn_MaterialPropertyBlock,
    lua_register_zvn_Renderer,
    lua_register_zvn_MeshRenderer,
    lua_register_zvn_SkinnedMeshRenderer,
    lua_register_zvn_Material,
    lua_register_zvn_Shader,
    lua_register_zvn_Matrix4x4,
    lua_register_zvn_Behaviour,  // Behaviour, CSpringBone, GPointLight, LuaBehaviour, PostFX, PostFX2
    lua_register_zvn_Camera,
    lua_register_zvn_Transform,
    lua_register_zvn_AnimationEvent,
    lua_register_zvn_AnimationClip,
    lua_register_zvn_AnimationState,
    lua_register_zvn_Animation,
    lua_register_zvn_Texture,
    lua_register_zvn_Texture2D,
    lua_register_zvn_RenderTexture,
    lua_register_zvn_Physics,
    lua_register_zvn_Collider,
    lua_register_zvn_CapsuleCollider,
    lua_register_zvn_NavMesh,
    lua_register_zvn_NavMeshAgent,
    lua_register_zvn_OffMeshLink,
    lua_register_zvn_NavMeshObstacle,
    lua_register_zvn_Light,
};

const lua_CFunction kGlobalTables[] = {
    register_all_BaseClass,  // Resources, SystemInfo
    lua_register_zvn_AsyncOperation,
    lua_register_zvn_Application,
    lua_register_zvn_Time,
    lua_register_zvn_Input,
    lua_register_zvn_Screen,
    lua_register_zvn_QualitySettings,
    lua_register_zvn_RenderSettings,
    lua_register_zvn_Graphics,
    lua_register_zvn_LightmapSettings,
};

const char kAliasChunk[] =
    "Matrix4x4 = ZVNEngine.Matrix4x4 \n GameObject = ZVNEngine.GameObject \n Transform = ZVNEngine.Transform \n "
    "Component = ZVNEngine.Component \n Behaviour = ZVNEngine.Behaviour \n Camera = ZVNEngine.Camera \n "
    "RenderTexture = ZVNEngine.RenderTexture \n Renderer = ZVNEngine.Renderer \n MeshRenderer = "
    "ZVNEngine.MeshRenderer \n SkinnedMeshRenderer = ZVNEngine.SkinnedMeshRenderer \n Material = "
    "ZVNEngine.Material \n Shader = ZVNEngine.Shader \n Physics = ZVNEngine.Physics \n CapsuleCollider = "
    "ZVNEngine.CapsuleCollider \n NavMesh = ZVNEngine.NavMesh \n NavMeshAgent = ZVNEngine.NavMeshAgent \n "
    "NavMeshObstacle = ZVNEngine.NavMeshObstacle \n OffMeshLink = ZVNEngine.OffMeshLink \n "
    "MaterialPropertyBlock = ZVNEngine.MaterialPropertyBlock \n CSpringBone = ZVNEngine.CSpringBone \n "
    "LuaBehaviour = ZVNEngine.LuaBehaviour \n PostFX = ZVNEngine.PostFX \n PostFX2 = ZVNEngine.PostFX2";

// Set only where the 2D class is registered; a class that is not is passed over. The field is
// set raw: a class table's own events would take the assignment for a member of its objects.
void setBridges(lua_State* L) {
    std::size_t count = 0;
    const TbxBridge* bridges = tbxBridges(&count);
    for (std::size_t i = 0; i < count; ++i) {
        const TbxBridge& b = bridges[i];
        lua_getfield(L, LUA_REGISTRYINDEX, b.type);
        if (lua_istable(L, -1)) {
            lua_pushstring(L, b.member.name);
            zvb::pushBinding(L, b.member.fn, b.member.name, b.member.binding, "", b.type, b.member.signature);
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
    }
}

}  // namespace

int register_all_tbx(lua_State* L) {
    const int top = lua_gettop(L);
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);  // the globals
    tolua_module(L, "ZVNEngine", 0);
    tolua_beginmodule(L, "ZVNEngine");
    for (lua_CFunction registerClass : kModuleClasses) registerClass(L);
    tolua_endmodule(L);
    for (lua_CFunction registerTable : kGlobalTables) registerTable(L);
    tolua_endmodule(L);
    setBridges(L);
    // A failure here leaves the globals unset; its message goes to the log, not the stack.
    if (luaL_loadstring(L, kAliasChunk) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
        const char* message = lua_tostring(L, -1);
        e2d::log("[LUA ERROR] register_all_tbx aliases: %s", message ? message : "(error object is not a string)");
    }
    lua_settop(L, top);
    return 1;
}
