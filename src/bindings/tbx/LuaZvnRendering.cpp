// The module's rendering classes: renderers, materials, shaders, property blocks, matrices,
// cameras, lights and textures. Their members come with the rendering bindings; until then
// each class has its type, base and class-map entry, and the two classes whose objects Lua
// creates have their collectors.
#include "bindings/tbx/TbxBinding.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/math/Matrix4x4f.h"
#include "platform/runtime/scene/ClassIDs.h"

namespace {
// Class ids of the runtime classes still to come with their components.
enum : int { kClassSkinnedMeshRenderer = 137, kClassLight = 108 };
}  // namespace

// Collectors: the objects Lua created (and only those: tolua_register_gc marks them) go with
// their Lua values.
int lua_MaterialPropertyBlock_finalize(lua_State* L) {
    delete static_cast<rt::MaterialPropertyBlock*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

int lua_Matrix4x4_finalize(lua_State* L) {
    delete static_cast<rt::Matrix4x4f*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

int lua_register_zvn_MaterialPropertyBlock(lua_State* L) {
    tbx_registerClass(L, "MaterialPropertyBlock", "ZVNEngine.MaterialPropertyBlock", "", -1,
                      lua_MaterialPropertyBlock_finalize);
    return 1;
}

int lua_register_zvn_Renderer(lua_State* L) {
    tbx_registerClass(L, "Renderer", "ZVNEngine.Renderer", "ZVNEngine.Component", rt::kClassRenderer);
    return 1;
}

int lua_register_zvn_MeshRenderer(lua_State* L) {
    // No members of its own: everything comes from Renderer.
    tbx_registerClass(L, "MeshRenderer", "ZVNEngine.MeshRenderer", "ZVNEngine.Renderer", rt::kClassMeshRenderer);
    return 1;
}

int lua_register_zvn_SkinnedMeshRenderer(lua_State* L) {
    tbx_registerClass(L, "SkinnedMeshRenderer", "ZVNEngine.SkinnedMeshRenderer", "ZVNEngine.Renderer",
                      kClassSkinnedMeshRenderer);
    return 1;
}

int lua_register_zvn_Material(lua_State* L) {
    tbx_registerClass(L, "Material", "ZVNEngine.Material", "ZVNEngine.Object", rt::kClassMaterial);
    return 1;
}

int lua_register_zvn_Shader(lua_State* L) {
    tbx_registerClass(L, "Shader", "ZVNEngine.Shader", "ZVNEngine.Object", rt::kClassShader);
    return 1;
}

int lua_register_zvn_Matrix4x4(lua_State* L) {
    tbx_registerClass(L, "Matrix4x4", "ZVNEngine.Matrix4x4", "", -1, lua_Matrix4x4_finalize);
    return 1;
}

int lua_register_zvn_Camera(lua_State* L) {
    tbx_registerClass(L, "Camera", "ZVNEngine.Camera", "ZVNEngine.Behaviour", rt::kClassCamera);
    return 1;
}

int lua_register_zvn_Texture(lua_State* L) {
    tbx_registerClass(L, "Texture", "ZVNEngine.Texture", "ZVNEngine.Object", rt::kClassTexture);
    return 1;
}

int lua_register_zvn_Texture2D(lua_State* L) {
    tbx_registerClass(L, "Texture2D", "ZVNEngine.Texture2D", "ZVNEngine.Texture", rt::kClassTexture2D);
    return 1;
}

int lua_register_zvn_RenderTexture(lua_State* L) {
    tbx_registerClass(L, "RenderTexture", "ZVNEngine.RenderTexture", "ZVNEngine.Texture", rt::kClassRenderTexture);
    return 1;
}

int lua_register_zvn_Light(lua_State* L) {
    tbx_registerClass(L, "Light", "ZVNEngine.Light", "ZVNEngine.Behaviour", kClassLight);
    return 1;
}
