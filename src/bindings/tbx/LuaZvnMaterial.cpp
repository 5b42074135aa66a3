// ZVNEngine.Material, ZVNEngine.MaterialPropertyBlock and ZVNEngine.Matrix4x4: materials made
// from shaders or copied, their properties (by name or id, with exact argument counts),
// keywords, tags, interpolation and passes; property blocks and matrices that Lua owns.
#include <string>

#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxObjects.h"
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

rt::Material* self(lua_State* L, const char* fn) { return tbx_self<rt::Material>(L, fn); }

// The property methods take exactly this many arguments, the receiver counted.
void checkCount(lua_State* L, int count, const char* fn) {
    if (lua_gettop(L) != count) tbx_ferror(L, fn);
}

// A matrix argument: a Matrix4x4 value, never nil.
rt::Matrix4x4f& checkMatrix(lua_State* L, int lo, const char* fn) {
    rt::Matrix4x4f* m = tbx_checkobject<rt::Matrix4x4f>(L, lo, fn);
    if (!m) tbx_ferror(L, fn);
    return *m;
}

// A new value owned by its Lua value (the class's collector deletes it).
template <typename T>
void pushOwned(lua_State* L, T* value) {
    tolua_pushusertype(L, value, TbxType<T>::name);
    tolua_register_gc(L, lua_gettop(L));
}

}  // namespace

// A shader property (argument 2, a name or an id) of the receiver `receiver` finds, set from
// argument 3 through `check` / read and pushed through `push`; the count is exact.
#define TBX_PROPERTY_WRITE(Name, receiver, Method, check) \
    TBX_BINDING(Name) {                                   \
        auto* target = receiver(L, fn);                   \
        checkCount(L, 3, fn);                             \
        const int prop = tbx_checkpropertyid(L, 2, fn);   \
        target->Method(prop, check(L, 3, fn));            \
        return 0;                                         \
    }
#define TBX_PROPERTY_READ(Name, Method, push)                     \
    TBX_BINDING(Name) {                                           \
        rt::Material* material = self(L, fn);                     \
        checkCount(L, 2, fn);                                     \
        push(L, material->Method(tbx_checkpropertyid(L, 2, fn))); \
        return 1;                                                 \
    }

// ---- Material -------------------------------------------------------------------------

TBX_BINDING(Material_Get_USER_PropRenderQueue) {
    lua_pushinteger(L, self(L, fn)->GetActualRenderQueue());
    return 1;
}

TBX_BINDING(Material_Set_USER_PropRenderQueue) {
    rt::Material* material = self(L, fn);
    material->SetCustomRenderQueue(tbx_checkint(L, 2, fn));
    return 0;
}

TBX_BINDING(Material_Get_USER_PropPassCount) {
    lua_pushinteger(L, self(L, fn)->GetPassCount());
    return 1;
}

TBX_BINDING(Material_Get_USER_PropShader) {
    toluafix_pushusertype_tbxobject(L, self(L, fn)->GetShader());
    return 1;
}

TBX_BINDING(Material_Set_USER_PropShader) {
    rt::Material* material = self(L, fn);
    if (lua_gettop(L) < 2) tbx_ferror(L, fn);
    material->SetShader(tbx_checkobject<rt::Shader>(L, 2, fn));
    return 0;
}

// (Shader or nil [, hide flags, name after the shader]) or (Material [, hide flags]).
TBX_BINDING(Material_USER_Internal_Create) {
    const int top = lua_gettop(L);
    if (top < 1) return 0;
    int hideFlags = 0;
    bool flag = true;
    if (top > 2) {
        hideFlags = tbx_checkint(L, 2, fn);
        flag = tbx_checkboolean(L, 3, fn);
    }
    rt::Material* made = nullptr;
    if (!lua_isnil(L, 1) && tbx_isusertype(L, 1, TbxType<rt::Material>::name)) {
        rt::Material* source = tbx_topointer<rt::Material>(L, 1);
        if (!source) tbx_ferror(L, fn);
        made = rt::Material::CreateMaterialCopy(*source, hideFlags);
    } else if (tbx_isusertype(L, 1, TbxType<rt::Shader>::name)) {
        made = rt::Material::CreateMaterial(tbx_topointer<rt::Shader>(L, 1), hideFlags, flag);
    } else {
        tbx_ferror(L, fn);
    }
    toluafix_pushusertype_tbxobject(L, made);
    return 1;
}

TBX_PROPERTY_WRITE(Material_USER_INTERNAL_CALL_SetColor, self, SetColor, tbx_checkcolor)
TBX_PROPERTY_READ(Material_USER_GetColor, GetColor, tolua_pushColor)
TBX_PROPERTY_WRITE(Material_USER_SetTexture, self, SetTexture, tbx_checkobject<rt::Texture>)
TBX_PROPERTY_READ(Material_USER_GetTexture, GetTexture, toluafix_pushusertype_tbxobject)
TBX_PROPERTY_READ(Material_USER_Internal_GetTextureOffset, GetTextureOffset, tbx_pushvector2)
TBX_PROPERTY_READ(Material_USER_Internal_GetTextureScale, GetTextureScale, tbx_pushvector2)
TBX_PROPERTY_WRITE(Material_USER_INTERNAL_CALL_SetTextureOffset, self, SetTextureOffset, tbx_checkvector2)
TBX_PROPERTY_WRITE(Material_USER_INTERNAL_CALL_SetTextureScale, self, SetTextureScale, tbx_checkvector2)
TBX_PROPERTY_WRITE(Material_USER_INTERNAL_CALL_SetMatrix, self, SetMatrix, checkMatrix)

TBX_BINDING(Material_USER_GetMatrix) {
    rt::Material* material = self(L, fn);
    checkCount(L, 2, fn);
    pushOwned(L, new rt::Matrix4x4f(material->GetMatrix(tbx_checkpropertyid(L, 2, fn))));
    return 1;
}

TBX_PROPERTY_WRITE(Material_USER_SetFloat, self, SetFloat, tbx_checkfloat)
TBX_PROPERTY_READ(Material_USER_GetFloat, GetFloat, lua_pushnumber)
TBX_PROPERTY_READ(Material_USER_HasProperty, HasProperty, lua_pushboolean)

TBX_BINDING(Material_USER_GetTag) {
    rt::Material* material = self(L, fn);
    const std::string tag = tbx_checkstring(L, 2, fn);
    const bool searchFallbacks = tbx_checkboolean(L, 3, fn);
    const std::string defaultValue = tbx_checkstring(L, 4, fn);
    tbx_pushstring(L, material->GetTag(tag, searchFallbacks, defaultValue));
    return 1;
}

// Without both ends there is nothing to interpolate between: nothing happens.
TBX_BINDING(Material_USER_Lerp) {
    rt::Material* material = self(L, fn);
    rt::Material* start = tbx_checkobject<rt::Material>(L, 2, fn);
    rt::Material* end = tbx_checkobject<rt::Material>(L, 3, fn);
    const float t = tbx_checkfloat(L, 4, fn);
    if (start && end) material->Lerp(*start, *end, t);
    return 0;
}

// A pass the shader does not have (a negative one included) is refused with the runtime's
// error line.
TBX_BINDING(Material_USER_SetPass) {
    rt::Material* material = self(L, fn);
    const int pass = tbx_checkint(L, 2, fn);
    const int count = material->GetPassCount();
    if (pass < 0 || pass >= count) {
        rt::LogMessage(rt::kLogError, "Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.",
                       pass, material->GetName().c_str(), count);
        lua_pushboolean(L, 0);
        return 1;
    }
    rt::SetScriptingShader(material->GetShader());
    const rt::ChannelAssigns* channels = material->SetPass(pass);
    rt::SetScriptingChannels(channels);
    lua_pushboolean(L, channels != nullptr);
    return 1;
}

TBX_BINDING(Material_USER_EnableKeyword) {
    rt::Material* material = self(L, fn);
    material->EnableKeyword(tbx_checkstring(L, 2, fn));
    return 0;
}

TBX_BINDING(Material_USER_DisableKeyword) {
    rt::Material* material = self(L, fn);
    material->DisableKeyword(tbx_checkstring(L, 2, fn));
    return 0;
}

// ---- MaterialPropertyBlock ------------------------------------------------------------

namespace {
rt::MaterialPropertyBlock* block(lua_State* L, const char* fn) { return tbx_self<rt::MaterialPropertyBlock>(L, fn); }
}  // namespace

TBX_BINDING(MaterialPropertyBlock_New) {
    pushOwned(L, new rt::MaterialPropertyBlock());
    return 1;
}

TBX_PROPERTY_WRITE(MaterialPropertyBlock_USER_AddFloat, block, AddFloat, tbx_checkfloat)
TBX_PROPERTY_WRITE(MaterialPropertyBlock_USER_INTERNAL_CALL_AddVector, block, AddVector, tbx_checkvector4)
TBX_PROPERTY_WRITE(MaterialPropertyBlock_USER_INTERNAL_CALL_AddColor, block, AddColor, tbx_checkcolor)
TBX_PROPERTY_WRITE(MaterialPropertyBlock_USER_INTERNAL_CALL_AddMatrix, block, AddMatrix, checkMatrix)

// The block keeps the texture's device number; nil adds nothing.
TBX_BINDING(MaterialPropertyBlock_USER_AddTexture) {
    rt::MaterialPropertyBlock* b = block(L, fn);
    checkCount(L, 3, fn);
    const int prop = tbx_checkpropertyid(L, 2, fn);
    if (rt::Texture* texture = tbx_checkobject<rt::Texture>(L, 3, fn))
        b->AddTexture(prop, texture->GetDimension(), texture->GetTextureID());
    return 0;
}

TBX_BINDING(MaterialPropertyBlock_USER_Clear) {
    block(L, fn)->Clear();
    return 0;
}

// ---- Matrix4x4 ------------------------------------------------------------------------

// A new identity matrix.
#undef TBX_PROPERTY_WRITE
#undef TBX_PROPERTY_READ

TBX_BINDING(lua_Matrix4x4_constructor) {
    pushOwned(L, new rt::Matrix4x4f());
    return 1;
}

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

namespace {
const TbxMember kMaterialMembers[] = {
    TBX_PROPERTY("renderQueue", Material_Get_USER_PropRenderQueue, Material_Set_USER_PropRenderQueue),
    TBX_PROPERTY("passCount", Material_Get_USER_PropPassCount, nullptr),
    TBX_PROPERTY("shader", Material_Get_USER_PropShader, Material_Set_USER_PropShader),
    TBX_FUNCTION("New", Material_USER_Internal_Create),
    TBX_FUNCTION("SetColor", Material_USER_INTERNAL_CALL_SetColor),
    TBX_FUNCTION("GetColor", Material_USER_GetColor),
    TBX_FUNCTION("SetTexture", Material_USER_SetTexture),
    TBX_FUNCTION("GetTexture", Material_USER_GetTexture),
    TBX_FUNCTION("GetTextureOffset", Material_USER_Internal_GetTextureOffset),
    TBX_FUNCTION("GetTextureScale", Material_USER_Internal_GetTextureScale),
    TBX_FUNCTION("SetTextureOffset", Material_USER_INTERNAL_CALL_SetTextureOffset),
    TBX_FUNCTION("SetTextureScale", Material_USER_INTERNAL_CALL_SetTextureScale),
    TBX_FUNCTION("SetMatrix", Material_USER_INTERNAL_CALL_SetMatrix),
    TBX_FUNCTION("GetMatrix", Material_USER_GetMatrix),
    TBX_FUNCTION("SetFloat", Material_USER_SetFloat),
    TBX_FUNCTION("GetFloat", Material_USER_GetFloat),
    TBX_FUNCTION("HasProperty", Material_USER_HasProperty),
    TBX_FUNCTION("GetTag", Material_USER_GetTag),
    TBX_FUNCTION("Lerp", Material_USER_Lerp),
    TBX_FUNCTION("Lerp", Material_USER_Lerp),
    TBX_FUNCTION("SetPass", Material_USER_SetPass),
    TBX_FUNCTION("EnableKeyword", Material_USER_EnableKeyword),
    TBX_FUNCTION("DisableKeyword", Material_USER_DisableKeyword),
};

const TbxMember kMaterialPropertyBlockMembers[] = {
    TBX_FUNCTION("New", MaterialPropertyBlock_New),
    TBX_FUNCTION("AddFloat", MaterialPropertyBlock_USER_AddFloat),
    TBX_FUNCTION("AddVector", MaterialPropertyBlock_USER_INTERNAL_CALL_AddVector),
    TBX_FUNCTION("AddColor", MaterialPropertyBlock_USER_INTERNAL_CALL_AddColor),
    TBX_FUNCTION("AddMatrix", MaterialPropertyBlock_USER_INTERNAL_CALL_AddMatrix),
    TBX_FUNCTION("AddTexture", MaterialPropertyBlock_USER_AddTexture),
    TBX_FUNCTION("Clear", MaterialPropertyBlock_USER_Clear),
};

const TbxMember kMatrix4x4Members[] = {
    TBX_FUNCTION("new", lua_Matrix4x4_constructor),
};
}  // namespace

int lua_register_zvn_MaterialPropertyBlock(lua_State* L) {
    tbx_registerClass(L, "MaterialPropertyBlock", "ZVNEngine.MaterialPropertyBlock", "", -1,
                      lua_MaterialPropertyBlock_finalize, kMaterialPropertyBlockMembers);
    return 1;
}

int lua_register_zvn_Material(lua_State* L) {
    tbx_registerClass(L, "Material", "ZVNEngine.Material", "ZVNEngine.Object", rt::kClassMaterial, nullptr,
                      kMaterialMembers);
    return 1;
}

int lua_register_zvn_Matrix4x4(lua_State* L) {
    tbx_registerClass(L, "Matrix4x4", "ZVNEngine.Matrix4x4", "", -1, lua_Matrix4x4_finalize, kMatrix4x4Members);
    return 1;
}
