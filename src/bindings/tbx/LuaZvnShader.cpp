// ZVNEngine.Shader: support, levels of detail and render queue of a shader, lookups by name,
// the global keyword set, the global shader properties and the warm-up.
#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxObjects.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxRenderTypes.h"
#include "platform/runtime/gfx/ShaderGlobals.h"
#include "platform/runtime/gfx/ShaderKeywords.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/math/Matrix4x4f.h"

namespace {

rt::Shader* self(lua_State* L, const char* fn) { return tbx_self<rt::Shader>(L, fn); }

// The global setters take exactly two arguments.
void checkCount(lua_State* L, int count, const char* fn) {
    if (lua_gettop(L) != count) tbx_ferror(L, fn);
}

}  // namespace

TBX_BINDING(Shader_Get_USER_PropIsSupported) {
    lua_pushboolean(L, self(L, fn)->IsSupported());
    return 1;
}

TBX_BINDING(Shader_Get_USER_PropMaximumLOD) {
    lua_pushinteger(L, self(L, fn)->GetMaximumLOD());
    return 1;
}

TBX_BINDING(Shader_Set_USER_PropMaximumLOD) {
    rt::Shader* shader = self(L, fn);
    shader->SetMaximumLOD(tbx_checkint(L, 2, fn));
    return 0;
}

TBX_BINDING(Shader_Get_USER_PropGlobalMaximumLOD) {
    lua_pushinteger(L, rt::Shader::GetGlobalMaximumLOD());
    return 1;
}

// A static property: the value comes last (after the class table when one is passed).
TBX_BINDING(Shader_Set_USER_PropGlobalMaximumLOD) {
    rt::Shader::SetGlobalMaximumLOD(tbx_checkint(L, lua_gettop(L), fn));
    return 0;
}

TBX_BINDING(Shader_Get_USER_PropRenderQueue) {
    lua_pushinteger(L, self(L, fn)->GetRenderQueue());
    return 1;
}

TBX_BINDING(Shader_USER_Find) {
    toluafix_pushusertype_tbxobject(L, rt::Shader::Find(tbx_checkstring(L, 1, fn)));
    return 1;
}

TBX_BINDING(Shader_USER_FindBuiltin) {
    toluafix_pushusertype_tbxobject(L, rt::Shader::FindBuiltin(tbx_checkstring(L, 1, fn)));
    return 1;
}

TBX_BINDING(Shader_USER_EnableKeyword) {
    rt::EnableGlobalShaderKeyword(tbx_checkstring(L, 1, fn));
    return 0;
}

TBX_BINDING(Shader_USER_DisableKeyword) {
    rt::DisableGlobalShaderKeyword(tbx_checkstring(L, 1, fn));
    return 0;
}

TBX_BINDING(Shader_USER_INTERNAL_CALL_SetGlobalColor) {
    checkCount(L, 2, fn);
    const int prop = tbx_checkpropertyid(L, 1, fn);
    rt::GetGlobalShaderProperties().AddColor(prop, tbx_checkcolor(L, 2, fn));
    return 0;
}

TBX_BINDING(Shader_USER_INTERNAL_CALL_SetGlobalVector) {
    checkCount(L, 2, fn);
    const int prop = tbx_checkpropertyid(L, 1, fn);
    rt::GetGlobalShaderProperties().AddVector(prop, tbx_checkvector4(L, 2, fn));
    return 0;
}

TBX_BINDING(Shader_USER_SetGlobalFloat) {
    checkCount(L, 2, fn);
    const int prop = tbx_checkpropertyid(L, 1, fn);
    rt::GetGlobalShaderProperties().AddFloat(prop, tbx_checkfloat(L, 2, fn));
    return 0;
}

// Nil sets no texture (programs then sample white).
TBX_BINDING(Shader_USER_SetGlobalTexture) {
    checkCount(L, 2, fn);
    const int prop = tbx_checkpropertyid(L, 1, fn);
    rt::Texture* texture = tbx_checkobject<rt::Texture>(L, 2, fn);
    rt::GetGlobalShaderProperties().AddTexture(prop, texture ? texture->GetDimension() : rt::kTexDim2D,
                                               texture ? texture->GetTextureID() : rt::TextureID());
    return 0;
}

TBX_BINDING(Shader_USER_INTERNAL_CALL_SetGlobalMatrix) {
    checkCount(L, 2, fn);
    const int prop = tbx_checkpropertyid(L, 1, fn);
    rt::Matrix4x4f* m = tbx_checkobject<rt::Matrix4x4f>(L, 2, fn);
    if (!m) tbx_ferror(L, fn);
    rt::GetGlobalShaderProperties().AddMatrix(prop, *m);
    return 0;
}

TBX_BINDING(Shader_USER_SetGlobalTexGenMode) {
    const std::string name = tbx_checkstring(L, 1, fn);
    rt::SetGlobalTexGenMode(rt::PropertyToID(name), tbx_checkint(L, 2, fn));
    return 0;
}

TBX_BINDING(Shader_USER_SetGlobalTextureMatrixName) {
    const std::string name = tbx_checkstring(L, 1, fn);
    rt::SetGlobalTextureMatrixName(rt::PropertyToID(name), tbx_checkstring(L, 2, fn));
    return 0;
}

TBX_BINDING(Shader_USER_PropertyToID) {
    lua_pushinteger(L, rt::PropertyToID(tbx_checkstring(L, 1, fn)));
    return 1;
}

TBX_BINDING(Shader_USER_WarmupAllShaders) {
    (void)L;
    rt::Shader::WarmupAllShaders();
    return 0;
}

namespace {
const TbxMember kShaderMembers[] = {
    TBX_PROPERTY("isSupported", Shader_Get_USER_PropIsSupported, nullptr),
    TBX_PROPERTY("maximumLOD", Shader_Get_USER_PropMaximumLOD, Shader_Set_USER_PropMaximumLOD),
    TBX_PROPERTY("globalMaximumLOD", Shader_Get_USER_PropGlobalMaximumLOD, Shader_Set_USER_PropGlobalMaximumLOD),
    TBX_PROPERTY("renderQueue", Shader_Get_USER_PropRenderQueue, nullptr),
    TBX_FUNCTION("Find", Shader_USER_Find),
    TBX_FUNCTION("FindBuiltin", Shader_USER_FindBuiltin),
    TBX_FUNCTION("EnableKeyword", Shader_USER_EnableKeyword),
    TBX_FUNCTION("DisableKeyword", Shader_USER_DisableKeyword),
    TBX_FUNCTION("SetGlobalColor", Shader_USER_INTERNAL_CALL_SetGlobalColor),
    TBX_FUNCTION("SetGlobalVector", Shader_USER_INTERNAL_CALL_SetGlobalVector),
    TBX_FUNCTION("SetGlobalFloat", Shader_USER_SetGlobalFloat),
    TBX_FUNCTION("SetGlobalTexture", Shader_USER_SetGlobalTexture),
    TBX_FUNCTION("SetGlobalMatrix", Shader_USER_INTERNAL_CALL_SetGlobalMatrix),
    TBX_FUNCTION("SetGlobalTexGenMode", Shader_USER_SetGlobalTexGenMode),
    TBX_FUNCTION("SetGlobalTextureMatrixName", Shader_USER_SetGlobalTextureMatrixName),
    TBX_FUNCTION("PropertyToID", Shader_USER_PropertyToID),
    TBX_FUNCTION("WarmupAllShaders", Shader_USER_WarmupAllShaders),
};
}  // namespace

int lua_register_zvn_Shader(lua_State* L) {
    tbx_registerClass(L, "Shader", "ZVNEngine.Shader", "ZVNEngine.Object", rt::kClassShader, nullptr, kShaderMembers);
    return 1;
}
