// Module ZVNEngine: the 3D runtime's classes in their fixed order, the runtime's global
// facilities as tables outside the module, the bridge methods into the 2D layer's classes,
// and the chunk that makes the most used classes plain globals.
#include <tolua++.h>

#include "bindings/BindingsRegistrations.h"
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

// Methods the module adds to the 2D layer's classes, set only where the 2D class is
// registered. The functions come with the Lua classes of the 2D additions; an entry without
// one is passed over.
struct Bridge {
    const char* type;
    const char* field;
    lua_CFunction function;
};
const Bridge kBridges[] = {
    {"ui.Texture2D", "setInternal", nullptr},
    {"ui.Sprite", "setMaterial", nullptr},
    {"ui.Sprite", "setPropertyBlock", nullptr},
    {"ui.GameScene", "setfull3d", nullptr},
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

void setBridges(lua_State* L) {
    for (const Bridge& b : kBridges) {
        if (!b.function) continue;
        lua_getfield(L, LUA_REGISTRYINDEX, b.type);
        if (lua_istable(L, -1)) {
            lua_pushcfunction(L, b.function);
            lua_setfield(L, -2, b.field);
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
