// ZVNEngine.Texture, ZVNEngine.Texture2D and ZVNEngine.RenderTexture, and the global table
// Graphics: texture parameters and the runtime's texture limits, textures and render
// textures made by scripts, pixels, the temporary pool and blits.
#include <cstdio>

#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRegistrations.h"
#include "bindings/tbx/TbxRenderTypes.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/gfx/Graphics.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/Texture.h"

namespace {

using rt::RenderTexture;
using rt::Texture;
using rt::Texture2D;
using tbx::function;
using tbx::method;
using zvb::property;

// Scripts reach the pixels only of textures that keep them readable; the call then stops.
bool readable(const rt::Texture2D& t) {
    // The readable case returns before anything is printed. On false the caller chooses its own
    // fallback: setPixel leaves the texture alone and getPixel returns zeros, so a script goes on
    // running after the message.
    if (t.IsReadable()) return true;
    std::printf(
        "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture "
        "readable in the Texture Import Settings.\n",
        t.GetName().c_str());
    // Flushing pushes the message out at once instead of leaving it in the buffer of stdout, where
    // a later crash would lose it.
    std::fflush(stdout);
    return false;
}

// ---- Texture --------------------------------------------------------------------------

// Modes outside point (0), bilinear (1) and trilinear (2) take the nearest of them.
void setFilterMode(Texture* t, int mode) {
    // The clamp works on the plain integer before the cast, so the enum never receives a value
    // outside 0 to 2. For example -3 becomes 0 and 7 becomes 2.
    t->SetFilterMode(static_cast<rt::TextureFilterMode>(mode < 0 ? 0 : mode > 2 ? 2 : mode));
}
// 0 repeats; every other mode clamps.
void setWrapMode(Texture* t, int mode) {
    // The comparison is with 0 alone, so 1, 2 and -1 all clamp and no value is refused.
    t->SetWrapMode(mode == 0 ? rt::TextureWrapMode::Repeat : rt::TextureWrapMode::Clamp);
}
// The parameter is an integer, so a fractional bias cannot reach the runtime through this
// property; the cast only gives SetMipMapBias the type it takes.
void setMipMapBias(Texture* t, int bias) { t->SetMipMapBias(static_cast<float>(bias)); }
// The runtime's handle is an integer; it is recast to a pointer for Lua, the reverse of the cast
// made in updateExternalTexture.
void* nativeTexturePtr(Texture* t) { return reinterpret_cast<void*>(t->GetNativeTexturePtr()); }

// ---- Texture2D ------------------------------------------------------------------------

// (width, height [, format 4, mipmap true, linear false, native texture]): a readable
// texture, uploaded blank.
int createTexture2D(lua_State* L, const char* fn) {
    // Defaults depend on how many arguments were passed, not on whether they are nil. New(64, 64,
    // nil, false) has a count of 4, so the nil goes to tbx_checkint and does not select the
    // default format.
    const int top = lua_gettop(L);
    const int width = tbx_checkint(L, 1, fn);
    const int height = tbx_checkint(L, 2, fn);
    const int format = top >= 3 ? tbx_checkint(L, 3, fn) : rt::kTexFormatRGBA32;
    const bool mipmap = top >= 4 ? tbx_checkboolean(L, 4, fn) : true;
    const bool linear = top >= 5 ? tbx_checkboolean(L, 5, fn) : false;
    // lua_touserdata returns null for a value that is not userdata, so a sixth argument of another
    // type becomes 0 and counts as no native texture, without an error.
    const uintptr_t native = top >= 6 ? reinterpret_cast<uintptr_t>(lua_touserdata(L, 6)) : 0;

    // The cast gives null both when nothing was produced and when the object is of another class,
    // so the one test of t below covers the two cases.
    rt::Texture2D* t = dynamic_cast<rt::Texture2D*>(rt::ProduceObject(rt::kClassTexture2D));
    // The order of the tests matters: t is checked before it is used, and the sizes are known to
    // be positive before FullMipCount and InitTexture see them. Without mipmaps the texture gets
    // exactly one level.
    const bool sized = t && width > 0 && height > 0 &&
                       t->InitTexture(width, height, static_cast<rt::TextureFormat>(format),
                                      mipmap ? rt::Texture2D::FullMipCount(width, height) : 1);
    if (!sized) {
        // Lua has not been given the object yet, so it has to be destroyed here. Deleting a null
        // pointer does nothing, which covers the case where no texture was produced.
        delete t;
        std::printf("Failed to create texture because of invalid parameters.\n");
        std::fflush(stdout);
        // Returning 0 means no results, so the script's variable becomes nil; no Lua error is
        // raised for a bad size.
        return 0;
    }
    // The colour space and the readable flag are set before Apply. The flag is also what lets
    // setPixel and getPixel accept the new texture later, since both ask readable() first.
    t->SetLinear(linear);
    t->SetIsReadable(true);
    // Zero stands for no native texture, in which case the texture stays as InitTexture left it.
    if (native) t->UpdateExternalTexture(native);
    t->Apply();
    // The push comes last, so Lua gets the object only once it is fully set up and no failure path
    // can delete a texture a script already holds.
    toluafix_pushusertype_tbxobject(L, t);
    return 1;
}

int updateExternalTexture(lua_State* L, const char* fn) {
    rt::Texture2D* t = tbx_self<rt::Texture2D>(L, fn);
    // Stricter than the sixth argument of New: nil and full userdata are refused too. For full
    // userdata lua_touserdata would return the address of Lua's own memory block, which is not a
    // texture handle.
    if (lua_type(L, 2) != LUA_TLIGHTUSERDATA) tbx_ferror(L, fn);
    t->UpdateExternalTexture(reinterpret_cast<uintptr_t>(lua_touserdata(L, 2)));
    return 0;
}

void setPixel(Texture2D* t, int x, int y, rt::ColorRGBAf color) {
    // An unreadable texture is reported by readable() and the write is dropped; the script sees no
    // error and gets no return value.
    if (readable(*t)) t->SetPixel(0, x, y, color);
}
rt::ColorRGBAf getPixel(Texture2D* t, int x, int y) {
    // The fallback has zero alpha as well as zero colour. A stored pixel can hold the same value,
    // so the result alone does not tell a script that the read was refused; the printed message
    // does.
    return readable(*t) ? t->GetPixel(0, x, y) : rt::ColorRGBAf(0, 0, 0, 0);
}

// ---- RenderTexture --------------------------------------------------------------------

// (width, height [, depth 16 [, format 0]]). A size the runtime cannot make gives no texture.
int createRenderTexture(lua_State* L, const char* fn) {
    // As in createTexture2D, the argument count selects the defaults, so an explicit nil for depth
    // or format is checked as an integer instead of being replaced.
    const int top = lua_gettop(L);
    const int width = tbx_checkint(L, 1, fn);
    const int height = tbx_checkint(L, 2, fn);
    const int depth = top >= 3 ? tbx_checkint(L, 3, fn) : 16;
    const int format = top >= 4 ? tbx_checkint(L, 4, fn) : 0;
    rt::RenderTexture* t = dynamic_cast<rt::RenderTexture*>(rt::ProduceObject(rt::kClassRenderTexture));
    // The size is not range-checked here; the results of the two setters decide. They run left to
    // right, so the height is tried only after the width was accepted, and a refusal of either
    // deletes the half-made object and returns no value, without a message.
    if (!t || !t->SetWidth(width) || !t->SetHeight(height)) {
        delete t;
        return 0;
    }
    // Scripts give depth in bits, and DepthFormatForBits turns that into the runtime's format, as
    // setDepth does for the property. Leaving the argument out therefore asks for 16 bits.
    t->SetDepthFormat(rt::RenderTexture::DepthFormatForBits(depth));
    t->SetColorFormat(format);
    toluafix_pushusertype_tbxobject(L, t);
    return 1;
}

RenderTexture* temporary(int width, int height, int depth) {
    // Both script forms of GetTemporary end here, so the three fixed arguments are the same
    // whether or not a depth was passed. A change to them affects both forms.
    return RenderTexture::GetTemporary(width, height, depth, 7, 2, 1);
}
// Chosen by the number of arguments: GetTemporary(256, 128) comes here and asks for a depth of 0,
// while GetTemporary(256, 128, 24) goes straight to temporary().
RenderTexture* temporaryWithoutDepth(int width, int height) { return temporary(width, height, 0); }
// The result of SetWidth, which createRenderTexture tests, is dropped here because a property
// assignment has nowhere to return it. A script can read the width back to see which value is in
// force.
void setWidth(RenderTexture* t, int width) { t->SetWidth(width); }
void setHeight(RenderTexture* t, int height) { t->SetHeight(height); }
// The conversion keeps the property symmetrical: it is read with GetDepthBits and written in bits
// too, although the runtime stores a depth format.
void setDepth(RenderTexture* t, int bits) { t->SetDepthFormat(RenderTexture::DepthFormatForBits(bits)); }

// ---- Graphics -------------------------------------------------------------------------

// (source, dest): the plain copy; (source, dest, material [, pass -1 [, bind source true]]).
int blit(lua_State* L, const char* fn) {
    // The argument count alone picks the form. Exactly two arguments give the plain copy; a third,
    // even nil, moves the call to the material form.
    const int top = lua_gettop(L);
    if (top < 2) tbx_ferror(L, fn);
    rt::Texture* source = tbx_checkobject<rt::Texture>(L, 1, fn);
    rt::RenderTexture* dest = tbx_checkobject<rt::RenderTexture>(L, 2, fn);
    if (top == 2) {
        rt::Blit(source, dest);
        return 0;
    }
    rt::Material* material = tbx_checkobject<rt::Material>(L, 3, fn);
    // Source and destination may be nil, but the material may not, so Blit(a, b, nil) ends in
    // tbx_ferror and does not fall back to the plain copy.
    if (!material) tbx_ferror(L, fn);
    // The default of -1 is passed to the runtime unchanged, and so is any pass number the script
    // gives.
    const int pass = top >= 4 ? tbx_checkint(L, 4, fn) : -1;
    const bool flag = top >= 5 ? tbx_checkboolean(L, 5, fn) : true;
    rt::Blit(source, dest, material, pass, flag);
    return 0;
}

// masterTextureLimit and anisotropicFiltering belong to the class and use forms without a
// receiver; the other entries need a texture. filterMode and wrapMode are written through the
// local wrappers, which bring any integer into range first. width, height and texelSize have no
// setter at this level.
const zvb::Member kTextureMembers[] = {
    property("masterTextureLimit", "Texture_Get_Custom_PropMasterTextureLimit",
             function<&Texture::GetMasterTextureLimit>, "Texture_Set_Custom_PropMasterTextureLimit",
             tbx::staticSetter<&Texture::SetMasterTextureLimit>),
    property("anisotropicFiltering", "Texture_Get_Custom_PropAnisotropicFiltering",
             function<&Texture::GetAnisotropicFiltering>, "Texture_Set_Custom_PropAnisotropicFiltering",
             tbx::staticSetter<&Texture::SetAnisotropicFiltering>),
    property("width", "Texture_CUSTOM_Internal_GetWidth", method<&Texture::GetWidth>),
    property("height", "Texture_CUSTOM_Internal_GetHeight", method<&Texture::GetHeight>),
    property("filterMode", "Texture_Get_Custom_PropFilterMode", method<&Texture::GetFilterMode>,
             "Texture_Set_Custom_PropFilterMode", method<&setFilterMode>),
    property("anisoLevel", "Texture_Get_Custom_PropAnisoLevel", method<&Texture::GetAnisoLevel>,
             "Texture_Set_Custom_PropAnisoLevel", method<&Texture::SetAnisoLevel>),
    property("wrapMode", "Texture_Get_Custom_PropWrapMode", method<&Texture::GetWrapMode>,
             "Texture_Set_Custom_PropWrapMode", method<&setWrapMode>),
    property("mipMapBias", "GetMipMapBias", method<&Texture::GetMipMapBias>, "Texture_Set_Custom_PropMipMapBias",
             method<&setMipMapBias>),
    property("texelSize", "Texture_CUSTOM_Internal_GetTexelSize", method<&Texture::GetTexelSize>),
    {"GetNativeTexturePtr", method<&nativeTexturePtr>, "Texture_CUSTOM_GetNativeTexturePtr"},
};

// format is registered as a method and not as a property, so scripts call it as t:format(). The
// entries built with tbx::body read the Lua stack themselves, which is why they carry a
// hand-written signature; it must be kept in step with the argument handling in the function.
const zvb::Member kTexture2DMembers[] = {
    property("mipmapCount", "Texture2D_Get_Custom_PropMipmapCount", method<&Texture2D::GetMipCount>),
    property("whiteTexture", "Texture2D_Get_Custom_PropWhiteTexture", function<&Texture2D::GetWhiteTexture>),
    property("blackTexture", "Texture2D_Get_Custom_PropBlackTexture", function<&Texture2D::GetBlackTexture>),
    {"New", tbx::body<&createTexture2D>, "Texture2D_CUSTOM_Internal_Create",
     "function (width: integer, height: integer [, format: integer [, mipmap: boolean [, linear: boolean [, "
     "native: light userdata]]]]) -> ZVNEngine.Texture2D or nothing"},
    {"UpdateExternalTexture", tbx::body<&updateExternalTexture>, "Texture2D_CUSTOM_UpdateExternalTexture",
     "method (native: light userdata)"},
    {"format", method<&Texture2D::GetTextureFormat>, "Texture2D_Get_Custom_PropFormat"},
    {"SetPixel", method<&setPixel>, "Texture2D_CUSTOM_SetPixel"},
    {"GetPixel", method<&getPixel>, "Texture2D_CUSTOM_GetPixel"},
    property("mipmapCount", "Texture2D_Get_Custom_PropMipmapCount", method<&Texture2D::GetMipCount>),
};

// width and height appear again here, this time with setters, because the entries of the base
// class can only be read. GetTemporary is called without a receiver, whereas ReleaseTemporary acts
// on the render texture it is called on.
const zvb::Member kRenderTextureMembers[] = {
    {"New", tbx::body<&createRenderTexture>, "RenderTexture_CUSTOM_Internal_CreateRenderTexture",
     "function (width: integer, height: integer [, depth: integer [, format: integer]]) -> ZVNEngine.RenderTexture "
     "or nothing"},
    {"GetTemporary", tbx::functionByArity<&temporaryWithoutDepth, &temporary>, "RenderTexture_CUSTOM_GetTemporary"},
    {"ReleaseTemporary", method<&RenderTexture::ReleaseTemporary>, "RenderTexture_CUSTOM_ReleaseTemporary"},
    {"DiscardContents", method<&RenderTexture::DiscardContents>, "RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents"},
    property("width", "RenderTexture_CUSTOM_Internal_GetWidth", method<&RenderTexture::GetWidth>,
             "RenderTexture_CUSTOM_Internal_SetWidth", method<&setWidth>),
    property("height", "RenderTexture_CUSTOM_Internal_GetHeight", method<&RenderTexture::GetHeight>,
             "RenderTexture_CUSTOM_Internal_SetHeight", method<&setHeight>),
    property("sRGB", "RenderTexture_Get_Custom_PropSRGB", method<&RenderTexture::GetSRGBReadWrite>,
             "RenderTexture_CUSTOM_Internal_SetSRGBReadWrite", method<&RenderTexture::SetSRGBReadWrite>),
    property("depth", "RenderTexture_Get_Custom_PropDepth", method<&RenderTexture::GetDepthBits>,
             "RenderTexture_Set_Custom_PropDepth", method<&setDepth>),
    property("isPowerOfTwo", "RenderTexture_Get_Custom_PropIsPowerOfTwo", method<&RenderTexture::IsPowerOfTwo>),
    property("format", "RenderTexture_Get_Custom_PropFormat", method<&RenderTexture::GetColorFormat>,
             "RenderTexture_Set_Custom_PropFormat", method<&RenderTexture::SetColorFormat>),
    property("useMipMap", "RenderTexture_Get_Custom_PropUseMipMap", method<&RenderTexture::GetMipMap>,
             "RenderTexture_Set_Custom_PropUseMipMap", method<&RenderTexture::SetMipMap>),
    property("generateMips", "RenderTexture_Get_Custom_PropGenerateMips", method<&RenderTexture::GetGenerateMips>,
             "RenderTexture_Set_Custom_PropGenerateMips", method<&RenderTexture::SetGenerateMips>),
    property("antiAliasing", "RenderTexture_Get_Custom_PropAntiAliasing", method<&RenderTexture::GetAntiAliasing>,
             "RenderTexture_Set_Custom_PropAntiAliasing", method<&RenderTexture::SetAntiAliasing>),
};

// blit accepts two to five arguments and decides between them itself, so it is bound as a raw body
// and both of its forms are spelled out by hand.
const zvb::Member kGraphicsMembers[] = {
    {"Blit", tbx::body<&blit>, "Graphics_USER_Blit",
     "function (source: ZVNEngine.Texture or nil, dest: ZVNEngine.RenderTexture or nil) | (source, dest, material: "
     "ZVNEngine.Material [, pass: integer [, bindSource: boolean]])"},
};

}  // namespace
int lua_register_zvn_Texture(lua_State* L) {
    tbx_registerClass(L, "Texture", "ZVNEngine.Texture", "ZVNEngine.Object", rt::kClassTexture, nullptr,
                      kTextureMembers);
    return 1;
}

int lua_register_zvn_Texture2D(lua_State* L) {
    // The base is linked by name: this string must equal the one lua_register_zvn_Texture
    // registers, or the members shared by all textures would not be found from here.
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
    // Graphics has no base and no runtime class, hence the empty base name and -1 for the class
    // id; its one entry works without a receiver.
    tbx_registerClass(L, "Graphics", "Graphics", "", -1, nullptr, kGraphicsMembers);
    return 1;
}
