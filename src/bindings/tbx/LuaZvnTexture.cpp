// ZVNEngine.Texture, ZVNEngine.Texture2D and ZVNEngine.RenderTexture, and the global table
// Graphics: texture parameters and the runtime's texture limits, textures and render
// textures made by scripts, pixels, the temporary pool and blits.
#include <cstdio>

#include "bindings/tbx/TbxArgs.h"
#include "bindings/tbx/TbxObjects.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxRenderTypes.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/gfx/Graphics.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/Texture.h"

namespace {

rt::Texture* texture(lua_State* L, const char* fn) { return tbx_self<rt::Texture>(L, fn); }
rt::Texture2D* texture2D(lua_State* L, const char* fn) { return tbx_self<rt::Texture2D>(L, fn); }
rt::RenderTexture* renderTexture(lua_State* L, const char* fn) { return tbx_self<rt::RenderTexture>(L, fn); }

// Static properties: the value comes last (after the class table when one is passed).
int staticValue(lua_State* L, const char* fn) { return tbx_checkint(L, lua_gettop(L), fn); }

// Scripts reach the pixels only of textures that keep them readable; the call then stops.
bool readable(const rt::Texture2D& t) {
    if (t.IsReadable()) return true;
    std::printf(
        "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture "
        "readable in the Texture Import Settings.\n",
        t.GetName().c_str());
    std::fflush(stdout);
    return false;
}

}  // namespace

// ---- Texture --------------------------------------------------------------------------

TBX_BINDING(Texture_Get_Custom_PropMasterTextureLimit) {
    lua_pushinteger(L, rt::Texture::GetMasterTextureLimit());
    return 1;
}

TBX_BINDING(Texture_Set_Custom_PropMasterTextureLimit) {
    rt::Texture::SetMasterTextureLimit(staticValue(L, fn));
    return 0;
}

TBX_BINDING(Texture_Get_Custom_PropAnisotropicFiltering) {
    lua_pushinteger(L, rt::Texture::GetAnisotropicFiltering());
    return 1;
}

TBX_BINDING(Texture_Set_Custom_PropAnisotropicFiltering) {
    rt::Texture::SetAnisotropicFiltering(staticValue(L, fn));
    return 0;
}

TBX_BINDING(Texture_CUSTOM_Internal_GetWidth) {
    lua_pushinteger(L, texture(L, fn)->GetWidth());
    return 1;
}

TBX_BINDING(Texture_CUSTOM_Internal_GetHeight) {
    lua_pushinteger(L, texture(L, fn)->GetHeight());
    return 1;
}

TBX_BINDING(Texture_Get_Custom_PropFilterMode) {
    lua_pushinteger(L, static_cast<int>(texture(L, fn)->GetFilterMode()));
    return 1;
}

// Modes outside point (0), bilinear (1) and trilinear (2) take the nearest of them.
TBX_BINDING(Texture_Set_Custom_PropFilterMode) {
    rt::Texture* t = texture(L, fn);
    const int mode = tbx_checkint(L, 2, fn);
    t->SetFilterMode(static_cast<rt::TextureFilterMode>(mode < 0 ? 0 : mode > 2 ? 2 : mode));
    return 0;
}

TBX_BINDING(Texture_Get_Custom_PropAnisoLevel) {
    lua_pushinteger(L, texture(L, fn)->GetAnisoLevel());
    return 1;
}

TBX_BINDING(Texture_Set_Custom_PropAnisoLevel) {
    rt::Texture* t = texture(L, fn);
    t->SetAnisoLevel(tbx_checkint(L, 2, fn));
    return 0;
}

TBX_BINDING(Texture_Get_Custom_PropWrapMode) {
    lua_pushinteger(L, static_cast<int>(texture(L, fn)->GetWrapMode()));
    return 1;
}

// 0 repeats; every other mode clamps.
TBX_BINDING(Texture_Set_Custom_PropWrapMode) {
    rt::Texture* t = texture(L, fn);
    t->SetWrapMode(tbx_checkint(L, 2, fn) == 0 ? rt::TextureWrapMode::Repeat : rt::TextureWrapMode::Clamp);
    return 0;
}

TBX_BINDING(GetMipMapBias) {
    lua_pushnumber(L, texture(L, fn)->GetMipMapBias());
    return 1;
}

TBX_BINDING(Texture_Set_Custom_PropMipMapBias) {
    rt::Texture* t = texture(L, fn);
    t->SetMipMapBias(static_cast<float>(tbx_checkint(L, 2, fn)));
    return 0;
}

TBX_BINDING(Texture_CUSTOM_Internal_GetTexelSize) {
    tbx_pushvector2(L, texture(L, fn)->GetTexelSize());
    return 1;
}

TBX_BINDING(Texture_CUSTOM_GetNativeTexturePtr) {
    lua_pushlightuserdata(L, reinterpret_cast<void*>(texture(L, fn)->GetNativeTexturePtr()));
    return 1;
}

// ---- Texture2D ------------------------------------------------------------------------

TBX_BINDING(Texture2D_Get_Custom_PropMipmapCount) {
    lua_pushinteger(L, texture2D(L, fn)->GetMipCount());
    return 1;
}

TBX_BINDING(Texture2D_Get_Custom_PropWhiteTexture) {
    toluafix_pushusertype_tbxobject(L, rt::Texture2D::GetWhiteTexture());
    return 1;
}

TBX_BINDING(Texture2D_Get_Custom_PropBlackTexture) {
    toluafix_pushusertype_tbxobject(L, rt::Texture2D::GetBlackTexture());
    return 1;
}

// (width, height [, format 4, mipmap true, linear false, native texture]): a readable
// texture, uploaded blank.
TBX_BINDING(Texture2D_CUSTOM_Internal_Create) {
    const int top = lua_gettop(L);
    const int width = tbx_checkint(L, 1, fn);
    const int height = tbx_checkint(L, 2, fn);
    const int format = top >= 3 ? tbx_checkint(L, 3, fn) : rt::kTexFormatRGBA32;
    const bool mipmap = top >= 4 ? tbx_checkboolean(L, 4, fn) : true;
    const bool linear = top >= 5 ? tbx_checkboolean(L, 5, fn) : false;
    const uintptr_t native = top >= 6 ? reinterpret_cast<uintptr_t>(lua_touserdata(L, 6)) : 0;

    rt::Texture2D* t = dynamic_cast<rt::Texture2D*>(rt::ProduceObject(rt::kClassTexture2D));
    const bool sized = t && width > 0 && height > 0 &&
                       t->InitTexture(width, height, static_cast<rt::TextureFormat>(format),
                                      mipmap ? rt::Texture2D::FullMipCount(width, height) : 1);
    if (!sized) {
        delete t;
        std::printf("Failed to create texture because of invalid parameters.\n");
        std::fflush(stdout);
        return 0;
    }
    t->SetLinear(linear);
    t->SetIsReadable(true);
    if (native) t->UpdateExternalTexture(native);
    t->Apply();
    toluafix_pushusertype_tbxobject(L, t);
    return 1;
}

TBX_BINDING(Texture2D_CUSTOM_UpdateExternalTexture) {
    rt::Texture2D* t = texture2D(L, fn);
    if (lua_type(L, 2) != LUA_TLIGHTUSERDATA) tbx_ferror(L, fn);
    t->UpdateExternalTexture(reinterpret_cast<uintptr_t>(lua_touserdata(L, 2)));
    return 0;
}

TBX_BINDING(Texture2D_Get_Custom_PropFormat) {
    lua_pushinteger(L, texture2D(L, fn)->GetTextureFormat());
    return 1;
}

TBX_BINDING(Texture2D_CUSTOM_SetPixel) {
    rt::Texture2D* t = texture2D(L, fn);
    const int x = tbx_checkint(L, 2, fn);
    const int y = tbx_checkint(L, 3, fn);
    const rt::ColorRGBAf color = tbx_checkcolor(L, 4, fn);
    if (readable(*t)) t->SetPixel(0, x, y, color);
    return 0;
}

TBX_BINDING(Texture2D_CUSTOM_GetPixel) {
    rt::Texture2D* t = texture2D(L, fn);
    const int x = tbx_checkint(L, 2, fn);
    const int y = tbx_checkint(L, 3, fn);
    tolua_pushColor(L, readable(*t) ? t->GetPixel(0, x, y) : rt::ColorRGBAf(0, 0, 0, 0));
    return 1;
}

// ---- RenderTexture --------------------------------------------------------------------

// (width, height [, depth 16 [, format 0]]). A size the runtime cannot make gives no texture.
TBX_BINDING(RenderTexture_CUSTOM_Internal_CreateRenderTexture) {
    const int top = lua_gettop(L);
    const int width = tbx_checkint(L, 1, fn);
    const int height = tbx_checkint(L, 2, fn);
    const int depth = top >= 3 ? tbx_checkint(L, 3, fn) : 16;
    const int format = top >= 4 ? tbx_checkint(L, 4, fn) : 0;
    rt::RenderTexture* t = dynamic_cast<rt::RenderTexture*>(rt::ProduceObject(rt::kClassRenderTexture));
    if (!t || !t->SetWidth(width) || !t->SetHeight(height)) {
        delete t;
        return 0;
    }
    t->SetDepthFormat(rt::RenderTexture::DepthFormatForBits(depth));
    t->SetColorFormat(format);
    toluafix_pushusertype_tbxobject(L, t);
    return 1;
}

TBX_BINDING(RenderTexture_CUSTOM_GetTemporary) {
    const int width = tbx_checkint(L, 1, fn);
    const int height = tbx_checkint(L, 2, fn);
    const int depth = lua_gettop(L) >= 3 ? tbx_checkint(L, 3, fn) : 0;
    toluafix_pushusertype_tbxobject(L, rt::RenderTexture::GetTemporary(width, height, depth, 7, 2, 1));
    return 1;
}

TBX_BINDING(RenderTexture_CUSTOM_ReleaseTemporary) {
    rt::RenderTexture::ReleaseTemporary(renderTexture(L, fn));
    return 0;
}

TBX_BINDING(RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents) {
    renderTexture(L, fn)->DiscardContents();
    return 0;
}

TBX_BINDING(RenderTexture_CUSTOM_Internal_GetWidth) {
    lua_pushinteger(L, renderTexture(L, fn)->GetWidth());
    return 1;
}

TBX_BINDING(RenderTexture_CUSTOM_Internal_SetWidth) {
    rt::RenderTexture* t = renderTexture(L, fn);
    t->SetWidth(tbx_checkint(L, 2, fn));
    return 0;
}

TBX_BINDING(RenderTexture_CUSTOM_Internal_GetHeight) {
    lua_pushinteger(L, renderTexture(L, fn)->GetHeight());
    return 1;
}

TBX_BINDING(RenderTexture_CUSTOM_Internal_SetHeight) {
    rt::RenderTexture* t = renderTexture(L, fn);
    t->SetHeight(tbx_checkint(L, 2, fn));
    return 0;
}

TBX_BINDING(RenderTexture_Get_Custom_PropSRGB) {
    lua_pushboolean(L, renderTexture(L, fn)->GetSRGBReadWrite());
    return 1;
}

TBX_BINDING(RenderTexture_CUSTOM_Internal_SetSRGBReadWrite) {
    rt::RenderTexture* t = renderTexture(L, fn);
    t->SetSRGBReadWrite(tbx_checkboolean(L, 2, fn));
    return 0;
}

TBX_BINDING(RenderTexture_Get_Custom_PropDepth) {
    lua_pushinteger(L, renderTexture(L, fn)->GetDepthBits());
    return 1;
}

TBX_BINDING(RenderTexture_Set_Custom_PropDepth) {
    rt::RenderTexture* t = renderTexture(L, fn);
    t->SetDepthFormat(rt::RenderTexture::DepthFormatForBits(tbx_checkint(L, 2, fn)));
    return 0;
}

TBX_BINDING(RenderTexture_Get_Custom_PropIsPowerOfTwo) {
    lua_pushboolean(L, renderTexture(L, fn)->IsPowerOfTwo());
    return 1;
}

TBX_BINDING(RenderTexture_Get_Custom_PropFormat) {
    lua_pushinteger(L, renderTexture(L, fn)->GetColorFormat());
    return 1;
}

TBX_BINDING(RenderTexture_Set_Custom_PropFormat) {
    rt::RenderTexture* t = renderTexture(L, fn);
    t->SetColorFormat(tbx_checkint(L, 2, fn));
    return 0;
}

TBX_BINDING(RenderTexture_Get_Custom_PropUseMipMap) {
    lua_pushboolean(L, renderTexture(L, fn)->GetMipMap());
    return 1;
}

TBX_BINDING(RenderTexture_Set_Custom_PropUseMipMap) {
    rt::RenderTexture* t = renderTexture(L, fn);
    t->SetMipMap(tbx_checkboolean(L, 2, fn));
    return 0;
}

TBX_BINDING(RenderTexture_Get_Custom_PropGenerateMips) {
    lua_pushboolean(L, renderTexture(L, fn)->GetGenerateMips());
    return 1;
}

TBX_BINDING(RenderTexture_Set_Custom_PropGenerateMips) {
    rt::RenderTexture* t = renderTexture(L, fn);
    t->SetGenerateMips(tbx_checkboolean(L, 2, fn));
    return 0;
}

TBX_BINDING(RenderTexture_Get_Custom_PropAntiAliasing) {
    lua_pushinteger(L, renderTexture(L, fn)->GetAntiAliasing());
    return 1;
}

TBX_BINDING(RenderTexture_Set_Custom_PropAntiAliasing) {
    rt::RenderTexture* t = renderTexture(L, fn);
    t->SetAntiAliasing(tbx_checkint(L, 2, fn));
    return 0;
}

// ---- Graphics -------------------------------------------------------------------------

// (source, dest): the plain copy; (source, dest, material [, pass -1 [, bind source true]]).
TBX_BINDING(Graphics_USER_Blit) {
    const int top = lua_gettop(L);
    if (top < 2) tbx_ferror(L, fn);
    rt::Texture* source = tbx_checkobject<rt::Texture>(L, 1, fn);
    rt::RenderTexture* dest = tbx_checkobject<rt::RenderTexture>(L, 2, fn);
    if (top == 2) {
        rt::Blit(source, dest);
        return 0;
    }
    rt::Material* material = tbx_checkobject<rt::Material>(L, 3, fn);
    if (!material) tbx_ferror(L, fn);
    const int pass = top >= 4 ? tbx_checkint(L, 4, fn) : -1;
    const bool flag = top >= 5 ? tbx_checkboolean(L, 5, fn) : true;
    rt::Blit(source, dest, material, pass, flag);
    return 0;
}

namespace {
const TbxMember kTextureMembers[] = {
    TBX_PROPERTY("masterTextureLimit", Texture_Get_Custom_PropMasterTextureLimit,
                 Texture_Set_Custom_PropMasterTextureLimit),
    TBX_PROPERTY("anisotropicFiltering", Texture_Get_Custom_PropAnisotropicFiltering,
                 Texture_Set_Custom_PropAnisotropicFiltering),
    TBX_PROPERTY("width", Texture_CUSTOM_Internal_GetWidth, nullptr),
    TBX_PROPERTY("height", Texture_CUSTOM_Internal_GetHeight, nullptr),
    TBX_PROPERTY("filterMode", Texture_Get_Custom_PropFilterMode, Texture_Set_Custom_PropFilterMode),
    TBX_PROPERTY("anisoLevel", Texture_Get_Custom_PropAnisoLevel, Texture_Set_Custom_PropAnisoLevel),
    TBX_PROPERTY("wrapMode", Texture_Get_Custom_PropWrapMode, Texture_Set_Custom_PropWrapMode),
    TBX_PROPERTY("mipMapBias", GetMipMapBias, Texture_Set_Custom_PropMipMapBias),
    TBX_PROPERTY("texelSize", Texture_CUSTOM_Internal_GetTexelSize, nullptr),
    TBX_FUNCTION("GetNativeTexturePtr", Texture_CUSTOM_GetNativeTexturePtr),
};

const TbxMember kTexture2DMembers[] = {
    TBX_PROPERTY("mipmapCount", Texture2D_Get_Custom_PropMipmapCount, nullptr),
    TBX_PROPERTY("whiteTexture", Texture2D_Get_Custom_PropWhiteTexture, nullptr),
    TBX_PROPERTY("blackTexture", Texture2D_Get_Custom_PropBlackTexture, nullptr),
    TBX_FUNCTION("New", Texture2D_CUSTOM_Internal_Create),
    TBX_FUNCTION("UpdateExternalTexture", Texture2D_CUSTOM_UpdateExternalTexture),
    TBX_FUNCTION("format", Texture2D_Get_Custom_PropFormat),
    TBX_FUNCTION("SetPixel", Texture2D_CUSTOM_SetPixel),
    TBX_FUNCTION("GetPixel", Texture2D_CUSTOM_GetPixel),
    TBX_PROPERTY("mipmapCount", Texture2D_Get_Custom_PropMipmapCount, nullptr),
};

const TbxMember kRenderTextureMembers[] = {
    TBX_FUNCTION("New", RenderTexture_CUSTOM_Internal_CreateRenderTexture),
    TBX_FUNCTION("GetTemporary", RenderTexture_CUSTOM_GetTemporary),
    TBX_FUNCTION("ReleaseTemporary", RenderTexture_CUSTOM_ReleaseTemporary),
    TBX_FUNCTION("DiscardContents", RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents),
    TBX_PROPERTY("width", RenderTexture_CUSTOM_Internal_GetWidth, RenderTexture_CUSTOM_Internal_SetWidth),
    TBX_PROPERTY("height", RenderTexture_CUSTOM_Internal_GetHeight, RenderTexture_CUSTOM_Internal_SetHeight),
    TBX_PROPERTY("sRGB", RenderTexture_Get_Custom_PropSRGB, RenderTexture_CUSTOM_Internal_SetSRGBReadWrite),
    TBX_PROPERTY("depth", RenderTexture_Get_Custom_PropDepth, RenderTexture_Set_Custom_PropDepth),
    TBX_PROPERTY("isPowerOfTwo", RenderTexture_Get_Custom_PropIsPowerOfTwo, nullptr),
    TBX_PROPERTY("format", RenderTexture_Get_Custom_PropFormat, RenderTexture_Set_Custom_PropFormat),
    TBX_PROPERTY("useMipMap", RenderTexture_Get_Custom_PropUseMipMap, RenderTexture_Set_Custom_PropUseMipMap),
    TBX_PROPERTY("generateMips", RenderTexture_Get_Custom_PropGenerateMips, RenderTexture_Set_Custom_PropGenerateMips),
    TBX_PROPERTY("antiAliasing", RenderTexture_Get_Custom_PropAntiAliasing, RenderTexture_Set_Custom_PropAntiAliasing),
};

const TbxMember kGraphicsMembers[] = {
    TBX_FUNCTION("Blit", Graphics_USER_Blit),
};
}  // namespace

int lua_register_zvn_Texture(lua_State* L) {
    tbx_registerClass(L, "Texture", "ZVNEngine.Texture", "ZVNEngine.Object", rt::kClassTexture, nullptr,
                      kTextureMembers);
    return 1;
}

int lua_register_zvn_Texture2D(lua_State* L) {
    tbx_registerClass(L, "Texture2D", "ZVNEngine.Texture2D", "ZVNEngine.Texture", rt::kClassTexture2D, nullptr,
                      kTexture2DMembers);
    return 1;
}

int lua_register_zvn_RenderTexture(lua_State* L) {
    tbx_registerClass(L, "RenderTexture", "ZVNEngine.RenderTexture", "ZVNEngine.Texture", rt::kClassRenderTexture,
                      nullptr, kRenderTextureMembers);
    return 1;
}

int lua_register_zvn_Graphics(lua_State* L) {
    tbx_registerClass(L, "Graphics", "Graphics", "", -1, nullptr, kGraphicsMembers);
    return 1;
}
