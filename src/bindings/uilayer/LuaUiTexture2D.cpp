// ui.Texture2D: the 2D layer's texture over a runtime texture.
#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/uilayer/UiLayerClasses.h"
#include "platform/engine2d/textures/UiTexture2D.h"

namespace zvb {

namespace {

// Lets Lua scripts query a texture, change its sampling and attach a separate alpha texture. Most
// entries go straight to the engine class; the functions here settle result types, drop an
// unneeded object or keep the reference count right. There is no create entry, so scripts get
// their textures from other calls, such as a sprite's getTexture.
std::string Texture_getDescription(UiTexture2D* t) { return t->getDescription(); }
int Texture_getPixelFormat(UiTexture2D* t) { return static_cast<int>(t->getPixelFormat()); }
// The object is ignored: the setting belongs to the class, so calling this on one texture sets it
// for them all.
void Texture_setTextureCache(UiTexture2D*, int megabytes) { UiTexture2D::setTextureCache(megabytes); }
UiTexture2D* Texture_getAlphaTexture(UiTexture2D* t) { return t->getAlphaTexture(); }
// The texture takes over one reference of its alpha texture: the script's object gets one of
// its own first.
void Texture_setAlphaTexture(UiTexture2D* t, UiTexture2D* alpha) {
    // Setting the same alpha texture again must stop here, or the retain below would add a
    // reference on each repeat.
    if (alpha == t->getAlphaTexture()) return;
    // With a count of 1 held for the script, this makes it 2, and the next line hands one of them
    // to t. When the script's reference goes, 1 is left for t.
    alpha->retain();
    t->setAlphaTexture(alpha);
}

}  // namespace

void registerUiLayerTexture(lua_State* L) {
    // Ref is the base, so the node group, which registers it, has to run first.
    registerClass(L, classSpec<UiTexture2D, e2d::Ref>("Texture2D", "lua_uiLayer_Texture2D_"),
                  {
                      {"getPixelsWide", method<&UiTexture2D::getPixelsWide>},
                      {"getPixelsHigh", method<&UiTexture2D::getPixelsHigh>},
                      {"getContentSize", method<&UiTexture2D::getContentSize>},
                      {"getPixelFormat", method<&Texture_getPixelFormat>},
                      {"getMaxS", method<&UiTexture2D::getMaxS>},
                      {"getMaxT", method<&UiTexture2D::getMaxT>},
                      {"getName", method<&UiTexture2D::getName>},
                      {"hasPremultipliedAlpha", method<&UiTexture2D::hasPremultipliedAlpha>},
                      {"hasMipmaps", method<&UiTexture2D::hasMipmaps>},
                      {"getDescription", method<&Texture_getDescription>},
                      {"setAliasTexParameters", method<&UiTexture2D::setAliasTexParameters>},
                      {"setAntiAliasTexParameters", method<&UiTexture2D::setAntiAliasTexParameters>},
                      // The system's additions.
                      {"setTextureCache", method<&Texture_setTextureCache>},
                      {"getTextureMemory", method<&UiTexture2D::getTextureMemory>},
                      {"getAlphaTexture", method<&Texture_getAlphaTexture>},
                      {"setAlphaTexture", method<&Texture_setAlphaTexture>},
                  });
}

}  // namespace zvb
