// The bridge methods: a runtime texture inside a 2D texture, a runtime material and property
// block on a 2D sprite, and the game scene's full-3D flag. Argument 1 that is not of the 2D
// class, or a missing or wrong argument 2, raises "ferror in function '<name>'."; a nil
// receiver raises "invalid 'self' in function '<name>'".
#include "bindings/tbx/TbxBridges.h"

#include <tolua++.h>

#include "bindings/common/BindingPush.h"
#include "bindings/tbx/TbxBinding.h"
#include "bindings/tbx/TbxObjects.h"
#include "bindings/tbx/TbxRenderTypes.h"
#include "platform/engine2d/nodes/Sprite.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/Texture.h"
#include "ui2d/scene/GameScene.h"

namespace {

template <class T>
T* bridgeSelf(lua_State* L, const char* type, const char* fn) {
    if (lua_gettop(L) <= 0 || !tbx_isusertype(L, 1, type)) tbx_ferror(L, fn);
    void* p = tolua_tousertype(L, 1, nullptr);
    if (!p) tbx_nullerror(L, fn, kTbxInvalidSelf);
    return zvb::toSelf<T>(p);
}

TBX_BINDING(tolua_uilayer_Texture2D_setInternal) {
    UiTexture2D* texture = bridgeSelf<UiTexture2D>(L, "ui.Texture2D", fn);
    texture->setInternal(tbx_checkobject<rt::Texture>(L, 2, fn));
    return 0;
}

TBX_BINDING(tolua_uilayer_Sprite_setMaterial) {
    e2d::Sprite* sprite = bridgeSelf<e2d::Sprite>(L, "ui.Sprite", fn);
    sprite->setMaterial(tbx_checkobject<rt::Material>(L, 2, fn));
    return 0;
}

TBX_BINDING(tolua_uilayer_Sprite_setPropertyBlock) {
    e2d::Sprite* sprite = bridgeSelf<e2d::Sprite>(L, "ui.Sprite", fn);
    sprite->setPropertyBlock(tbx_checkobject<rt::MaterialPropertyBlock>(L, 2, fn));
    return 0;
}

// Without an argument nothing happens.
TBX_BINDING(lua_engine_GameScene_setfull3d) {
    GameScene* scene = bridgeSelf<GameScene>(L, "ui.GameScene", fn);
    if (lua_gettop(L) < 2) return 0;
    if (!lua_isboolean(L, 2)) tbx_ferror(L, fn);
    scene->setfull3d(lua_toboolean(L, 2) != 0);
    return 0;
}

const TbxBridge kBridges[] = {
    {"ui.Texture2D", "setInternal", tolua_uilayer_Texture2D_setInternal},
    {"ui.Sprite", "setMaterial", tolua_uilayer_Sprite_setMaterial},
    {"ui.Sprite", "setPropertyBlock", tolua_uilayer_Sprite_setPropertyBlock},
    {"ui.GameScene", "setfull3d", lua_engine_GameScene_setfull3d},
};

}  // namespace

const TbxBridge* tbxBridges(std::size_t* count) {
    *count = sizeof(kBridges) / sizeof(kBridges[0]);
    return kBridges;
}
