#pragma once
// The registration functions of the ZVNEngine module, one per class (the behaviours' one
// registers six), called in the module's order by register_all_tbx; and the tables outside
// the module. Each registers into the table on top of the stack and returns 1.
#include <lua.hpp>

int lua_register_zvn_Object(lua_State* L);
int lua_register_zvn_GameObject(lua_State* L);
int lua_register_zvn_Component(lua_State* L);
int lua_register_zvn_MaterialPropertyBlock(lua_State* L);
int lua_register_zvn_Renderer(lua_State* L);
int lua_register_zvn_MeshRenderer(lua_State* L);
int lua_register_zvn_SkinnedMeshRenderer(lua_State* L);
int lua_register_zvn_Material(lua_State* L);
int lua_register_zvn_Shader(lua_State* L);
int lua_register_zvn_Matrix4x4(lua_State* L);
int lua_register_zvn_Behaviour(lua_State* L);  // Behaviour, CSpringBone, GPointLight, LuaBehaviour, PostFX, PostFX2
int lua_register_zvn_Camera(lua_State* L);
int lua_register_zvn_Transform(lua_State* L);
int lua_register_zvn_AnimationEvent(lua_State* L);
int lua_register_zvn_AnimationClip(lua_State* L);
int lua_register_zvn_AnimationState(lua_State* L);
int lua_register_zvn_Animation(lua_State* L);
int lua_register_zvn_Texture(lua_State* L);
int lua_register_zvn_Texture2D(lua_State* L);
int lua_register_zvn_RenderTexture(lua_State* L);
int lua_register_zvn_Physics(lua_State* L);
int lua_register_zvn_Collider(lua_State* L);
int lua_register_zvn_CapsuleCollider(lua_State* L);
int lua_register_zvn_NavMesh(lua_State* L);
int lua_register_zvn_NavMeshAgent(lua_State* L);
int lua_register_zvn_OffMeshLink(lua_State* L);
int lua_register_zvn_NavMeshObstacle(lua_State* L);
int lua_register_zvn_Light(lua_State* L);

// Outside the module, into the globals table on top of the stack. register_all_BaseClass
// runs tolua_open and registers Resources and SystemInfo.
int register_all_BaseClass(lua_State* L);
int lua_register_zvn_AsyncOperation(lua_State* L);
int lua_register_zvn_Application(lua_State* L);
int lua_register_zvn_Time(lua_State* L);   // a static class of the class runtime
int lua_register_zvn_Input(lua_State* L);  // likewise
int lua_register_zvn_Screen(lua_State* L);
int lua_register_zvn_QualitySettings(lua_State* L);
int lua_register_zvn_RenderSettings(lua_State* L);
int lua_register_zvn_Graphics(lua_State* L);
int lua_register_zvn_LightmapSettings(lua_State* L);

// The collectors of the three classes whose objects Lua creates and owns.
int lua_MaterialPropertyBlock_finalize(lua_State* L);
int lua_Matrix4x4_finalize(lua_State* L);
int lua_AnimationEvent_finalize(lua_State* L);
