// ZVNEngine.Material, ZVNEngine.MaterialPropertyBlock and ZVNEngine.Matrix4x4: materials made
// from shaders or copied, their properties (by name or id, with exact argument counts),
// keywords, tags, interpolation and passes; property blocks and matrices that Lua owns.
#include <string>

#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxRenderTypes.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/Graphics.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/math/Matrix4x4f.h"

namespace {

using rt::Material;
using rt::MaterialPropertyBlock;
using tbx::byPropertyId;
using tbx::method;
using tbx::methodExact;
using tbx::Owned;
using tbx::PropertyId;
using zvb::property;

// (Shader or nil [, hide flags, name after the shader]) or (Material [, hide flags]).
int create(lua_State* L, const char* fn) {
    const int top = lua_gettop(L);
    // A call without arguments returns no value instead of raising an error.
    if (top < 1) return 0;
    int hideFlags = 0;
    bool flag = true;
    // The two options are read only together. With two arguments, as in New(source, 4), top is 2,
    // so the 4 is not looked at and hideFlags stays 0 and flag stays true.
    if (top > 2) {
        hideFlags = tbx_checkint(L, 2, fn);
        flag = tbx_checkboolean(L, 3, fn);
    }
    Material* made = nullptr;
    // The nil test keeps nil out of the copy branch and leaves it to the shader check below. When
    // a material is copied, flag has been type-checked but is not used.
    if (!lua_isnil(L, 1) && tbx_isusertype(L, 1, TbxType<Material>::name)) {
        Material* source = tbx_topointer<Material>(L, 1);
        // The copy dereferences source, so a value of the right type that holds a null pointer has
        // to raise here.
        if (!source) tbx_ferror(L, fn);
        made = Material::CreateMaterialCopy(*source, hideFlags);
    } else if (tbx_isusertype(L, 1, TbxType<rt::Shader>::name)) {
        // Unlike the material above, the shader pointer is passed on without a null test, since
        // nil is an accepted source.
        made = Material::CreateMaterial(tbx_topointer<rt::Shader>(L, 1), hideFlags, flag);
    } else {
        tbx_ferror(L, fn);
    }
    toluafix_pushusertype_tbxobject(L, made);
    return 1;
}

// Takes a PropertyId itself instead of going through byPropertyId, because the result has to be
// wrapped as Owned: the Lua value then owns its matrix, as with newMatrix.
Owned<rt::Matrix4x4f> getMatrix(Material* m, PropertyId p) { return {m->GetMatrix(p.id)}; }

// Without both ends there is nothing to interpolate between: nothing happens.
void lerp(Material* m, Material* start, Material* end, float t) {
    // Both ends are dereferenced, hence the test. The result is written into m, and t is handed on
    // unclamped.
    if (start && end) m->Lerp(*start, *end, t);
}

// A pass the shader does not have (a negative one included) is refused with the runtime's
// error line.
bool setPass(Material* m, int pass) {
    const int count = m->GetPassCount();
    // Valid passes run from 0 to count - 1: with a count of 2, passes 0 and 1 go on, while 2 and
    // -1 are refused.
    if (pass < 0 || pass >= count) {
        rt::LogMessage(rt::kLogError, "Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.",
                       pass, m->GetName().c_str(), count);
        // Returning here leaves the scripting shader and channels as the last call set them.
        return false;
    }
    rt::SetScriptingShader(m->GetShader());
    const rt::ChannelAssigns* channels = m->SetPass(pass);
    // The channels come from SetPass, so they can only be stored after it. They are stored even
    // when null: a pass that yields none replaces the earlier channels, and the caller gets false
    // although the scripting shader has already changed.
    rt::SetScriptingChannels(channels);
    return channels != nullptr;
}

// A new block or matrix owned by its Lua value (the class's collector deletes it).
Owned<MaterialPropertyBlock> newBlock() { return {}; }
Owned<rt::Matrix4x4f> newMatrix() { return {}; }

// The block keeps the texture's device number; nil adds nothing.
void addTexture(MaterialPropertyBlock* b, PropertyId p, rt::Texture* texture) {
    // Dimension and number are read at the time of the call and the block never receives the
    // texture itself, so a later change to either does not reach the block.
    if (texture) b->AddTexture(p.id, texture->GetDimension(), texture->GetTextureID());
}

// Entries that take a property use methodExact, and byPropertyId lets a Material method be bound
// directly. The renderQueue getter and setter call different methods, the actual queue against the
// custom one, so do not count on reading back the value just assigned.
const zvb::Member kMaterialMembers[] = {
    property("renderQueue", "Material_Get_USER_PropRenderQueue", method<&Material::GetActualRenderQueue>,
             "Material_Set_USER_PropRenderQueue", method<&Material::SetCustomRenderQueue>),
    property("passCount", "Material_Get_USER_PropPassCount", method<&Material::GetPassCount>),
    property("shader", "Material_Get_USER_PropShader", method<&Material::GetShader>, "Material_Set_USER_PropShader",
             method<&Material::SetShader>),
    {"New", tbx::body<&create>, "Material_USER_Internal_Create",
     "function (source: ZVNEngine.Material or ZVNEngine.Shader or nil [, hideFlags: integer, flag: boolean]) -> "
     "ZVNEngine.Material or nothing"},
    {"SetColor", methodExact<byPropertyId<&Material::SetColor>>, "Material_USER_INTERNAL_CALL_SetColor"},
    {"GetColor", methodExact<byPropertyId<&Material::GetColor>>, "Material_USER_GetColor"},
    {"SetTexture", methodExact<byPropertyId<&Material::SetTexture>>, "Material_USER_SetTexture"},
    {"GetTexture", methodExact<byPropertyId<&Material::GetTexture>>, "Material_USER_GetTexture"},
    {"GetTextureOffset", methodExact<byPropertyId<&Material::GetTextureOffset>>,
     "Material_USER_Internal_GetTextureOffset"},
    {"GetTextureScale", methodExact<byPropertyId<&Material::GetTextureScale>>,
     "Material_USER_Internal_GetTextureScale"},
    {"SetTextureOffset", methodExact<byPropertyId<&Material::SetTextureOffset>>,
     "Material_USER_INTERNAL_CALL_SetTextureOffset"},
    {"SetTextureScale", methodExact<byPropertyId<&Material::SetTextureScale>>,
     "Material_USER_INTERNAL_CALL_SetTextureScale"},
    {"SetMatrix", methodExact<byPropertyId<&Material::SetMatrix>>, "Material_USER_INTERNAL_CALL_SetMatrix"},
    {"GetMatrix", methodExact<&getMatrix>, "Material_USER_GetMatrix"},
    {"SetFloat", methodExact<byPropertyId<&Material::SetFloat>>, "Material_USER_SetFloat"},
    {"GetFloat", methodExact<byPropertyId<&Material::GetFloat>>, "Material_USER_GetFloat"},
    {"HasProperty", methodExact<byPropertyId<&Material::HasProperty>>, "Material_USER_HasProperty"},
    {"GetTag", method<&Material::GetTag>, "Material_USER_GetTag"},
    {"Lerp", method<&lerp>, "Material_USER_Lerp"},
    {"Lerp", method<&lerp>, "Material_USER_Lerp"},
    {"SetPass", method<&setPass>, "Material_USER_SetPass"},
    {"EnableKeyword", method<&Material::EnableKeyword>, "Material_USER_EnableKeyword"},
    {"DisableKeyword", method<&Material::DisableKeyword>, "Material_USER_DisableKeyword"},
};

// New is a plain function without a receiver; the other entries need a block as receiver.
// AddTexture is bound to the local helper, which drops nil and picks out the texture's dimension
// and number.
const zvb::Member kMaterialPropertyBlockMembers[] = {
    {"New", tbx::function<&newBlock>, "MaterialPropertyBlock_New"},
    {"AddFloat", methodExact<byPropertyId<&MaterialPropertyBlock::AddFloat>>, "MaterialPropertyBlock_USER_AddFloat"},
    {"AddVector", methodExact<byPropertyId<&MaterialPropertyBlock::AddVector>>,
     "MaterialPropertyBlock_USER_INTERNAL_CALL_AddVector"},
    {"AddColor", methodExact<byPropertyId<&MaterialPropertyBlock::AddColor>>,
     "MaterialPropertyBlock_USER_INTERNAL_CALL_AddColor"},
    {"AddMatrix", methodExact<byPropertyId<&MaterialPropertyBlock::AddMatrix>>,
     "MaterialPropertyBlock_USER_INTERNAL_CALL_AddMatrix"},
    {"AddTexture", methodExact<&addTexture>, "MaterialPropertyBlock_USER_AddTexture"},
    {"Clear", method<&MaterialPropertyBlock::Clear>, "MaterialPropertyBlock_USER_Clear"},
};

// The key is lower-case here, unlike New in the other two tables, and scripts depend on that
// spelling. With no other members, a matrix serves to be passed between calls such as GetMatrix,
// SetMatrix and AddMatrix.
const zvb::Member kMatrix4x4Members[] = {
    {"new", tbx::function<&newMatrix>, "lua_Matrix4x4_constructor"},
};

}  // namespace

// Collectors: the objects Lua created (and only those: tolua_register_gc marks them) go with
// their Lua values.
int lua_MaterialPropertyBlock_finalize(lua_State* L) {
    // The template type and the type name must both match the class this collector is registered
    // for, because the object is deleted as that C++ type.
    return zvb::deleteCollected<MaterialPropertyBlock>(L, TbxType<MaterialPropertyBlock>::name);
}

// Covers matrices from both sources, the constructor and Material's GetMatrix, since both return
// Owned values.
int lua_Matrix4x4_finalize(lua_State* L) {
    return zvb::deleteCollected<rt::Matrix4x4f>(L, TbxType<rt::Matrix4x4f>::name);
}

int lua_register_zvn_MaterialPropertyBlock(lua_State* L) {
    // The empty base and the class id -1 register a type outside the ZVNEngine.Object hierarchy,
    // so it gets its own collector.
    tbx_registerClass(L, "MaterialPropertyBlock", "ZVNEngine.MaterialPropertyBlock", "", -1,
                      lua_MaterialPropertyBlock_finalize, kMaterialPropertyBlockMembers);
    return 1;
}

int lua_register_zvn_Material(lua_State* L) {
    // No collector is passed: create pushes materials as runtime objects, not as Owned values, so
    // they must not be given one like the blocks and matrices have.
    tbx_registerClass(L, "Material", "ZVNEngine.Material", "ZVNEngine.Object", rt::kClassMaterial, nullptr,
                      kMaterialMembers);
    return 1;
}

int lua_register_zvn_Matrix4x4(lua_State* L) {
    tbx_registerClass(L, "Matrix4x4", "ZVNEngine.Matrix4x4", "", -1, lua_Matrix4x4_finalize, kMatrix4x4Members);
    return 1;
}
