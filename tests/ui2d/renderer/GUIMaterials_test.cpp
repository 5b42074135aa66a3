// The GUI materials and render states, and the property-block helpers of the 2D layer.
#include <gtest/gtest.h>

#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"
#include "ui2d/renderer/GUIShaders.h"
#include "ui2d/renderer/UiMaterialHelpers.h"

using rt::BlendFactor;

// The globals checked here are filled by InitializeGUIShaders, so that call has to come before any
// of them is read. The blend states and materials go through local tables, while the cull and
// depth states are checked one by one.
TEST(GUIShaders, StatesAndMaterialsAreMadeOnceFromTheirShaders) {
    InitializeGUIShaders();
    // A source factor of One suits colours already multiplied by their alpha, SrcAlpha those that
    // are not. The destination factor then decides between covering (OneMinusSrcAlpha) and adding
    // (One).
    struct Blend { const rt::DeviceBlendState* state; BlendFactor src, dst; } blends[] = {
        {gBlendDISABLE, BlendFactor::One, BlendFactor::Zero},
        {gBlendALPHA_PREMULTIPLIED, BlendFactor::One, BlendFactor::OneMinusSrcAlpha},
        {gBlendALPHA_NON_PREMULTIPLIED, BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha},
        {gBlendADDITIVE, BlendFactor::SrcAlpha, BlendFactor::One},
        {gBlendADDITIVE_ALPHA_PREMULTIPLIED, BlendFactor::One, BlendFactor::One},
    };
    for (const Blend& b : blends) {
        ASSERT_NE(b.state, nullptr);
        EXPECT_EQ(b.state->desc, rt::GfxBlendDesc::Make(b.src, b.dst));
        EXPECT_EQ(b.state->desc.writeMask, rt::kColorWriteAll);
    }
    EXPECT_EQ(gCullOff->desc.cull, rt::CullMode::Off);
    EXPECT_EQ(gCullOff->desc.depthBias, 0);
    EXPECT_FALSE(gWriteZOff->desc.write);
    EXPECT_EQ(gWriteZOff->desc.compare, rt::CompareFunc::Always);
    EXPECT_TRUE(gWriteZOn->desc.write);
    EXPECT_EQ(gWriteZOn->desc.compare, rt::CompareFunc::LessEqual);

    struct Mat { rt::Material* m; const char* shader; } mats[] = {
        {gGUITextureMat, "GUI/Texture"},
        {gGUITextureAlphaTexMat, "GUI/Texture-alphatex"},
        {gGUITextureRGBAlphaMat, "GUI/Texture-rgbalpha"},
        {gGUITextMat, "GUI/Text"},
        {gGUITextureMatGray, "GUI/Texture-gray"},
        {gGUITextureAlphaTexMatGray, "GUI/Texture-alphatex-gray"},
        {gGUITextureRGBAlphaMatGray, "GUI/Texture-rgbalpha-gray"},
        {gUiPSAddtive, "zvn/UiPS-Addtive"},
        {gUiPSAddtive_A, "zvn/UiPS-Additive-A"},
    };
    for (const Mat& m : mats) {
        // ASSERT rather than EXPECT, because the next lines dereference the pointer; the streamed
        // shader name tells which row failed.
        ASSERT_NE(m.m, nullptr) << m.shader;
        EXPECT_EQ(m.m->GetShader()->GetName(), m.shader);
        EXPECT_EQ(m.m->GetHideFlags(), 13);
    }
    // The second call must keep the same object, not build an equal one, so the pointer itself is
    // compared. Code that has stored the global would otherwise be left with a stale material.
    rt::Material* before = gGUITextureMat;
    InitializeGUIShaders();
    EXPECT_EQ(gGUITextureMat, before);
}

TEST(UiMaterialHelpers, CopyTakesTheMaterialsCurrentValues) {
    // The test owns this material and deletes it at the end, apart from the block copied from it,
    // which has its own release call.
    rt::Material* m = rt::Material::CreateMaterial(rt::Shader::Find("zvn/Alpha-UVOffset"), 13);
    rt::Texture2D tex;
    tex.InitTexture(2, 2, rt::kTexFormatRGBA32);
    const int mainTex = rt::PropertyToID("_MainTex"), color = rt::PropertyToID("_Color");
    m->SetTexture(mainTex, &tex);
    m->SetColor(color, rt::ColorRGBAf(0.5f, 0.25f, 1, 1));
    m->SetFloat(rt::PropertyToID("_Cutoff"), 0.3f);

    rt::MaterialPropertyBlock* block = copyMaterialPropertyBlock(m);
    ASSERT_NE(block->FindTexture(mainTex), nullptr);
    EXPECT_EQ(block->FindTexture(mainTex)->texture, tex.GetTextureID());
    EXPECT_EQ(block->FindTexture(mainTex)->dimension, rt::kTexDim2D);
    EXPECT_EQ(block->FindVector(color)->value, rt::Vector4f(0.5f, 0.25f, 1, 1));
    EXPECT_FLOAT_EQ(block->FindFloat(rt::PropertyToID("_Cutoff"))->value, 0.3f);
    EXPECT_NE(block->FindVector(rt::PropertyToID("_UVOffset")), nullptr);  // the shader's default

    // The copy is the block's own: changing the material later does not reach it.
    m->SetColor(color, rt::ColorRGBAf(0, 0, 0, 0));
    EXPECT_EQ(block->FindVector(color)->value, rt::Vector4f(0.5f, 0.25f, 1, 1));

    rt::Texture2D other;
    other.InitTexture(2, 2, rt::kTexFormatRGBA32);
    addMaterialPropertyBlockMainTex(block, &other);
    EXPECT_EQ(block->FindTexture(mainTex)->texture, other.GetTextureID());
    // Still one texture: the new main texture took the place of the old entry under the same
    // property id instead of being appended beside it.
    EXPECT_EQ(block->GetTextures().size(), 1u);
    addMaterialPropertyBlockMainTex(nullptr, &other);  // ignored

    releaseMaterialPropertyBlock(block);
    releaseMaterialPropertyBlock(nullptr);
    // A null material gives an empty block, not a null pointer, so the result can be used without
    // a check and still has to be released.
    rt::MaterialPropertyBlock* empty = copyMaterialPropertyBlock(nullptr);
    EXPECT_TRUE(empty->IsEmpty());
    releaseMaterialPropertyBlock(empty);
    delete m;
}
