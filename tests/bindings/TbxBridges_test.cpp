// The ZVNEngine module's methods on the 2D layer's classes, from scripts in the main Lua
// state: a runtime texture inside a 2D texture, a runtime material and property block on a
// sprite, the game scene's full-3D flag, and the texts of their wrong calls.
#include <gtest/gtest.h>
#include <tolua++.h>

#include "bindings/common/BindingPush.h"
#include "platform/engine2d/nodes/Sprite.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/core/Object.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "support/UiBindingFixture.h"
#include "ui2d/scene/GameScene.h"

namespace {

// Holds a texture and a sprite twice over: as C++ pointers and as the Lua globals tex2d and
// sprite. A test can thus act from a script and then check the effect on the native object itself.
class TbxBridges : public zvtest::UiBindingTest {
protected:
    void SetUp() override {
        UiBindingTest::SetUp();
        // The reference that comes with new belongs to the fixture, and TearDown gives it back.
        texture = new UiTexture2D();
        zvb::pushRefObject(L, texture, "ui.Texture2D");
        lua_setglobal(L, "tex2d");
        sprite = e2d::Sprite::create();
        // Pairs with the release in TearDown, so the raw pointer stays valid for the C++ checks
        // whatever the script side lets go.
        sprite->retain();
        zvb::pushRefObject(L, sprite, "ui.Sprite");
        lua_setglobal(L, "sprite");
        // errorOf turns a raising call into its message and a call that raises nothing into nil.
        // The wrong-call test is built on it, so a failure to define it ends the set-up at once.
        ASSERT_EQ(run(R"(
            function errorOf(f, ...)
                local ok, e = pcall(f, ...)
                return not ok and tostring(e) or nil
            end)"),
                  "");
    }
    // The order matters. The globals go first and a full collection lets Lua drop what they named
    // while the fixture's references still keep both objects alive. Then those references are
    // released, and the base comes last because the steps above need L.
    void TearDown() override {
        lua_pushnil(L);
        lua_setglobal(L, "sprite");
        lua_pushnil(L);
        lua_setglobal(L, "tex2d");
        lua_gc(L, LUA_GCCOLLECT, 0);
        sprite->release();
        texture->release();
        UiBindingTest::TearDown();
    }
    UiTexture2D* texture = nullptr;
    e2d::Sprite* sprite = nullptr;
};

TEST_F(TbxBridges, TheModuleAddsItsMethodsToTheTwoDClasses) {
    // An error logged while the state was being set up would make the checks below misleading, so
    // the log is looked at first.
    EXPECT_FALSE(logged("[LUA ERROR]"));
    EXPECT_EQ(eval("type(ui.Texture2D.setInternal)"), "function");
    EXPECT_EQ(eval("type(ui.Sprite.setMaterial)"), "function");
    EXPECT_EQ(eval("type(ui.Sprite.setPropertyBlock)"), "function");
    EXPECT_EQ(eval("type(ui.GameScene.setfull3d)"), "function");
}

TEST_F(TbxBridges, ARuntimeTextureGoesInsideATwoDTexture) {
    // Width and height differ, so a swap of the two would show. The content size must follow the
    // runtime texture as well as the pixel counts.
    ASSERT_EQ(run(R"(
        runtimeTexture = ZVNEngine.Texture2D.New(300, 200)
        tex2d:setInternal(runtimeTexture)
        assert(tex2d:getPixelsWide() == 300 and tex2d:getPixelsHigh() == 200)
    )"), "");
    EXPECT_EQ(texture->getContentSize().width, 300.0f);
    EXPECT_EQ(texture->getContentSize().height, 200.0f);
    // nil is an accepted argument here: it empties the 2D texture, whose width falls from 300 to
    // 0.
    ASSERT_EQ(run("tex2d:setInternal(nil)"), "");
    EXPECT_EQ(texture->getPixelsWide(), 0);
}

TEST_F(TbxBridges, ASpriteTakesAMaterialAndItsOwnCopyOfABlock) {
    // The block is changed to 9 after the sprite took it, then dropped and collected. A sprite
    // that shared the script's block would read 9 below, or a block already gone.
    ASSERT_EQ(run(R"(
        material = Material.New(Shader.Find("Default"))
        sprite:setMaterial(material)
        local block = MaterialPropertyBlock.New()
        block:AddFloat("_Glow", 2.5)
        sprite:setPropertyBlock(block)
        block:AddFloat("_Glow", 9)   -- the sprite's copy keeps what it was given
        block = nil
        collectgarbage()
    )"), "");
    ASSERT_NE(sprite->getMaterial(), nullptr);
    EXPECT_EQ(sprite->getMaterial()->GetName(), "Default");
    const rt::MaterialPropertyBlock* block = sprite->getPropertyBlock();
    ASSERT_NE(block, nullptr);
    // Floats are looked up by property id, so the script's text "_Glow" and this call have to
    // arrive at the same id.
    const auto* glow = block->FindFloat(rt::PropertyToID("_Glow"));
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->value, 2.5f);

    ASSERT_EQ(run("sprite:setPropertyBlock(nil); sprite:setMaterial(nil)"), "");
    EXPECT_EQ(sprite->getPropertyBlock(), nullptr);
    EXPECT_EQ(sprite->getMaterial(), nullptr);
}

TEST_F(TbxBridges, TheGameSceneKeepsItsFullThreeDFlag) {
    ASSERT_EQ(run("scene = keep(ui.GameScene:create())"), "");
    lua_getglobal(L, "scene");
    // tolua_tousertype gives a void pointer, which has to become the base type e2d::Ref first and
    // be cast down from there. A direct cast to GameScene would skip any pointer adjustment
    // between the two.
    auto* scene = static_cast<GameScene*>(static_cast<e2d::Ref*>(tolua_tousertype(L, -1, nullptr)));
    lua_pop(L, 1);
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->isFull3d());
    // The flag is raised before the call without an argument, so that a missing argument taken for
    // false would be noticed.
    ASSERT_EQ(run("scene:setfull3d(true)"), "");
    EXPECT_TRUE(scene->isFull3d());
    ASSERT_EQ(run("scene:setfull3d()"), "");  // no argument: nothing changes, nothing raised
    EXPECT_TRUE(scene->isFull3d());
    ASSERT_EQ(run("scene:setfull3d(false)"), "");
    EXPECT_FALSE(scene->isFull3d());
}

TEST_F(TbxBridges, WrongCallsRaiseTheirBindingsTexts) {
    struct Case {
        const char* call;
        const char* text;
    };
    // Two kinds of refusal are told apart. A missing argument or one of the wrong type, the
    // receiver included, gives the ferror text. A nil receiver gets past the type check and is
    // refused as an invalid 'self'.
    const Case cases[] = {
        {"ui.Texture2D.setInternal(sprite, nil)", "ferror in function 'tolua_uilayer_Texture2D_setInternal'."},
        {"ui.Texture2D.setInternal()", "ferror in function 'tolua_uilayer_Texture2D_setInternal'."},
        {"tex2d:setInternal()", "ferror in function 'tolua_uilayer_Texture2D_setInternal'."},
        {"tex2d:setInternal(Material.New(Shader.Find('Default')))",
         "ferror in function 'tolua_uilayer_Texture2D_setInternal'."},
        {"ui.Texture2D.setInternal(nil, nil)", "invalid 'self' in function 'tolua_uilayer_Texture2D_setInternal'"},
        {"sprite:setMaterial(5)", "ferror in function 'tolua_uilayer_Sprite_setMaterial'."},
        {"ui.Sprite.setMaterial(nil, nil)", "invalid 'self' in function 'tolua_uilayer_Sprite_setMaterial'"},
        {"sprite:setPropertyBlock('block')", "ferror in function 'tolua_uilayer_Sprite_setPropertyBlock'."},
        {"ui.Sprite.setPropertyBlock(tex2d, nil)", "ferror in function 'tolua_uilayer_Sprite_setPropertyBlock'."},
        {"ui.GameScene.setfull3d(sprite, true)", "ferror in function 'lua_engine_GameScene_setfull3d'."},
        {"ui.GameScene:create():setfull3d(1)", "ferror in function 'lua_engine_GameScene_setfull3d'."},
        {"ui.GameScene.setfull3d(nil, true)", "invalid 'self' in function 'lua_engine_GameScene_setfull3d'"},
    };
    for (const Case& c : cases) {
        // The call is wrapped in a function so that it raises inside errorOf's pcall. If it raises
        // nothing, the text holds no expected fragment and the check below fails.
        const std::string text = eval(std::string("errorOf(function() ") + c.call + " end)");
        EXPECT_NE(text.find(c.text), std::string::npos) << c.call << " raised: " << text;
    }
    // The refused setMaterial calls in the table must not have left a material behind.
    EXPECT_EQ(sprite->getMaterial(), nullptr);
}

}  // namespace
