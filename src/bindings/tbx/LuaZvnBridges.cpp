// The bridge methods: a runtime texture inside a 2D texture, a runtime material and property
// block on a 2D sprite, and the game scene's full-3D flag. Argument 1 that is not of the 2D
// class, or a missing or wrong argument 2, raises "ferror in function '<name>'."; a nil
// receiver raises "invalid 'self' in function '<name>'".
#include "bindings/tbx/TbxBridges.h"

#include "bindings/tbx/TbxForms.h"
#include "bindings/tbx/TbxRenderTypes.h"
#include "platform/engine2d/nodes/Sprite.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/Texture.h"
#include "ui2d/scene/GameScene.h"

// The 2D classes as receivers of this module's members.
TBX_TYPE(UiTexture2D, "ui.Texture2D", kTbxInvalidSelf);
TBX_TYPE(e2d::Sprite, "ui.Sprite", kTbxInvalidSelf);
TBX_TYPE(GameScene, "ui.GameScene", kTbxInvalidSelf);

namespace {

// Without an argument nothing happens.
int setfull3d(lua_State* L, const char* fn) {
    GameScene* scene = tbx_self<GameScene>(L, fn);
    if (lua_gettop(L) < 2) return 0;
    if (!lua_isboolean(L, 2)) tbx_ferror(L, fn);
    scene->setfull3d(lua_toboolean(L, 2) != 0);
    return 0;
}

const TbxBridge kBridges[] = {
    {"ui.Texture2D", {"setInternal", tbx::method<&UiTexture2D::setInternal>, "tolua_uilayer_Texture2D_setInternal"}},
    {"ui.Sprite", {"setMaterial", tbx::method<&e2d::Sprite::setMaterial>, "tolua_uilayer_Sprite_setMaterial"}},
    {"ui.Sprite",
     {"setPropertyBlock", tbx::method<&e2d::Sprite::setPropertyBlock>, "tolua_uilayer_Sprite_setPropertyBlock"}},
    {"ui.GameScene", {"setfull3d", tbx::body<&setfull3d>, "lua_engine_GameScene_setfull3d", "method ([full3d: boolean])"}},
};

}  // namespace

const TbxBridge* tbxBridges(std::size_t* count) {
    *count = sizeof(kBridges) / sizeof(kBridges[0]);
    return kBridges;
}
