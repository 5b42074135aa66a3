// ZVNEngine.Shader: support, levels of detail and render queue of a shader, lookups by name,
// the global keyword set, the global shader properties and the warm-up.
#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxRenderTypes.h"
#include "platform/runtime/gfx/ShaderGlobals.h"
#include "platform/runtime/gfx/ShaderKeywords.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/math/Matrix4x4f.h"

namespace {

using rt::Shader;
using tbx::function;
using tbx::functionExact;
using tbx::method;
using tbx::PropertyId;
using zvb::property;

// The global setters take exactly two arguments.
void setGlobalColor(PropertyId p, rt::ColorRGBAf c) { rt::GetGlobalShaderProperties().AddColor(p.id, c); }
// Both arguments arrive already converted: the script's first argument has become a PropertyId
// before this body runs, so only its id is passed on to the global property set.
void setGlobalVector(PropertyId p, rt::Vector4f v) { rt::GetGlobalShaderProperties().AddVector(p.id, v); }
void setGlobalFloat(PropertyId p, float v) { rt::GetGlobalShaderProperties().AddFloat(p.id, v); }
// Nil sets no texture (programs then sample white).
void setGlobalTexture(PropertyId p, rt::Texture* t) {
    // Dimension and id are both read through the pointer, so each needs its own null test. With
    // nil the property is still written, with the 2D dimension and a default-constructed id,
    // rather than the call being skipped.
    rt::GetGlobalShaderProperties().AddTexture(p.id, t ? t->GetDimension() : rt::kTexDim2D,
                                               t ? t->GetTextureID() : rt::TextureID());
}
void setGlobalMatrix(PropertyId p, const rt::Matrix4x4f& m) { rt::GetGlobalShaderProperties().AddMatrix(p.id, m); }
// Here the name arrives as a plain string and is turned into an id by PropertyToID in the body,
// unlike the setters above, which take a PropertyId. The mode goes on as given.
void setGlobalTexGenMode(std::string name, int mode) { rt::SetGlobalTexGenMode(rt::PropertyToID(name), mode); }
void setGlobalTextureMatrixName(std::string name, std::string matrix) {
    // Only the texture's name becomes an id; the matrix is passed on by its name.
    rt::SetGlobalTextureMatrixName(rt::PropertyToID(name), matrix);
}

// Entries made with method act on a shader passed as receiver, while those made with function or
// functionExact have none. The static globalMaximumLOD therefore pairs a function getter with
// staticSetter, because a static setter receives the class ahead of the value. isSupported and
// renderQueue are given no setter.
const zvb::Member kShaderMembers[] = {
    property("isSupported", "Shader_Get_USER_PropIsSupported", method<&Shader::IsSupported>),
    property("maximumLOD", "Shader_Get_USER_PropMaximumLOD", method<&Shader::GetMaximumLOD>,
             "Shader_Set_USER_PropMaximumLOD", method<&Shader::SetMaximumLOD>),
    property("globalMaximumLOD", "Shader_Get_USER_PropGlobalMaximumLOD", function<&Shader::GetGlobalMaximumLOD>,
             "Shader_Set_USER_PropGlobalMaximumLOD", tbx::staticSetter<&Shader::SetGlobalMaximumLOD>),
    property("renderQueue", "Shader_Get_USER_PropRenderQueue", method<&Shader::GetRenderQueue>),
    {"Find", function<&Shader::Find>, "Shader_USER_Find"},
    {"FindBuiltin", function<&Shader::FindBuiltin>, "Shader_USER_FindBuiltin"},
    {"EnableKeyword", function<&rt::EnableGlobalShaderKeyword>, "Shader_USER_EnableKeyword"},
    {"DisableKeyword", function<&rt::DisableGlobalShaderKeyword>, "Shader_USER_DisableKeyword"},
    {"SetGlobalColor", functionExact<&setGlobalColor>, "Shader_USER_INTERNAL_CALL_SetGlobalColor"},
    {"SetGlobalVector", functionExact<&setGlobalVector>, "Shader_USER_INTERNAL_CALL_SetGlobalVector"},
    {"SetGlobalFloat", functionExact<&setGlobalFloat>, "Shader_USER_SetGlobalFloat"},
    {"SetGlobalTexture", functionExact<&setGlobalTexture>, "Shader_USER_SetGlobalTexture"},
    {"SetGlobalMatrix", functionExact<&setGlobalMatrix>, "Shader_USER_INTERNAL_CALL_SetGlobalMatrix"},
    {"SetGlobalTexGenMode", function<&setGlobalTexGenMode>, "Shader_USER_SetGlobalTexGenMode"},
    {"SetGlobalTextureMatrixName", function<&setGlobalTextureMatrixName>, "Shader_USER_SetGlobalTextureMatrixName"},
    {"PropertyToID", function<&rt::PropertyToID>, "Shader_USER_PropertyToID"},
    {"WarmupAllShaders", function<&Shader::WarmupAllShaders>, "Shader_USER_WarmupAllShaders"},
};

}  // namespace

int lua_register_zvn_Shader(lua_State* L) {
    // The base class is given by its registered name, so the string has to match the one used
    // where ZVNEngine.Object is registered.
    tbx_registerClass(L, "Shader", "ZVNEngine.Shader", "ZVNEngine.Object", rt::kClassShader, nullptr, kShaderMembers);
    return 1;
}
