// Shader lookup, materials and property blocks of the runtime's graphics layer.
#include <gtest/gtest.h>

#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"

using namespace rt;

TEST(Shader, EveryNameTheTwoDLayerLooksUpHasAProgram) {
    // The flags say whether the shader must declare _MainTex and _AlphaTex; a false one means the
    // property must be absent. Names are matched as text, so their odd spellings have to stay as
    // they are.
    struct Case { const char* name; bool mainTex, alphaTex; } cases[] = {
        {"GUI/Texture", true, false},          {"GUI/Texture-alphatex", true, true},
        {"GUI/Texture-rgbalpha", true, false}, {"GUI/Text", true, false},
        {"GUI/Texture-gray", true, false},     {"GUI/Texture-alphatex-gray", true, true},
        {"GUI/Texture-rgbalpha-gray", true, false}, {"zvn/UiPS-Addtive", true, false},
        {"zvn/UiPS-Additive-A", true, false},  {"zvn/uiPrimitives", false, false},
        {"zvn/Alpha-UVOffset", true, false},
    };
    for (const Case& c : cases) {
        Shader* s = Shader::Find(c.name);
        // An ASSERT, because the lines below dereference the shader.
        ASSERT_NE(s, nullptr) << c.name;
        ASSERT_EQ(s->GetPassCount(), 1) << c.name;
        EXPECT_EQ(s->FindProperty(PropertyToID("_MainTex")) != nullptr, c.mainTex) << c.name;
        EXPECT_EQ(s->FindProperty(PropertyToID("_AlphaTex")) != nullptr, c.alphaTex) << c.name;
        EXPECT_NE(s->GetPass(0)->fragmentSource.find("gl_FragColor"), std::string::npos) << c.name;
    }
    // Built-in resources are looked up by their own names, apart from the names Find knows.
    EXPECT_NE(Shader::FindBuiltin("Internal-GUITexture.shader"), nullptr);
    EXPECT_EQ(Shader::FindBuiltin("GUI/Texture"), nullptr);  // not a built-in resource
}

TEST(Shader, FindTriesTheNameMapThenTheAliasTable) {
    EXPECT_EQ(Shader::Find("no/such shader"), nullptr);
    // This test does not take its aliases out again, so pick names that no other test expects to
    // be unknown.
    Shader::AddAlias("Legacy/GUI Texture", "GUI/Texture");
    EXPECT_EQ(Shader::Find("Legacy/GUI Texture"), Shader::Find("GUI/Texture"));
    // A name in the map wins over an alias of the same text.
    Shader::AddAlias("GUI/Text", "GUI/Texture");
    // The name is compared because a non-null result would not tell the shader from the alias's
    // target.
    EXPECT_EQ(Shader::Find("GUI/Text")->GetName(), "GUI/Text");
    // An alias may be added for a target that does not exist; the lookup through it then gives
    // null.
    Shader::AddAlias("Dangling", "no/such shader");
    EXPECT_EQ(Shader::Find("Dangling"), nullptr);
}

TEST(Material, StartsWithTheShadersDefaultsAndEnumeratesItsProperties) {
    Material* m = Material::CreateMaterial(Shader::Find("zvn/UiPS-Addtive"), 13);
    EXPECT_EQ(m->GetHideFlags(), 13);
    // Nothing has set the value yet, so the 1 comes from the shader's own default.
    EXPECT_FLOAT_EQ(m->GetFloat(PropertyToID("_AddPower")), 1.0f);
    ASSERT_EQ(m->GetTextureProperties().size(), 1u);
    EXPECT_EQ(m->GetTextureProperties()[0].nameID, PropertyToID("_MainTex"));
    // A texture property is listed even while no texture is assigned, with 0 as its instance id.
    EXPECT_EQ(m->GetTextureProperties()[0].textureInstanceID, 0);
    // The shader's queue applies until a custom one is set on the material.
    EXPECT_EQ(m->GetActualRenderQueue(), 3000);
    m->SetCustomRenderQueue(2100);
    EXPECT_EQ(m->GetActualRenderQueue(), 2100);

    Texture2D tex;
    tex.InitTexture(2, 2, kTexFormatRGBA32);
    m->SetTexture(PropertyToID("_MainTex"), &tex);
    m->SetColor(PropertyToID("_Tint"), ColorRGBAf(1, 0.5f, 0, 1));
    EXPECT_EQ(m->GetTexture(PropertyToID("_MainTex")), &tex);
    // The value sheet holds the texture's device id, while GetTexture gives back the object
    // itself.
    EXPECT_EQ(m->GetValues().FindTexture(PropertyToID("_MainTex"))->texture, tex.GetTextureID());
    EXPECT_TRUE(m->HasProperty(PropertyToID("_Tint")));
    EXPECT_EQ(m->GetColor(PropertyToID("_Tint")), ColorRGBAf(1, 0.5f, 0, 1));

    Material* copy = Material::CreateMaterialCopy(*m, 0);
    EXPECT_EQ(copy->GetShader(), m->GetShader());
    EXPECT_EQ(copy->GetTexture(PropertyToID("_MainTex")), &tex);
    EXPECT_EQ(copy->GetActualRenderQueue(), 2100);
    // The copy has its own values: writing 3 to it must leave the original at 1.
    copy->SetFloat(PropertyToID("_AddPower"), 3);
    EXPECT_FLOAT_EQ(m->GetFloat(PropertyToID("_AddPower")), 1.0f);
    delete copy;
    delete m;
}

TEST(Material, WithoutAShaderUsesTheDefaultAndSetPassReachesTheDevice) {
    RecordingGfxDevice d(nullptr);
    SetGfxDevice(&d);
    Material* m = Material::CreateMaterial(nullptr, 13);
    EXPECT_EQ(m->GetShader(), Shader::GetDefault());
    ASSERT_NE(m->SetPass(0), nullptr);
    EXPECT_EQ(m->SetPass(1), nullptr);
    // The refused pass 1 adds no line, so the log holds the one successful SetPass.
    EXPECT_EQ(d.Lines(), std::vector<std::string>{"SetShaderPass Default pass=0"});
    EXPECT_EQ(Material::GetDefaultMaterial(), Material::GetDefaultMaterial());
    delete m;
    SetGfxDevice(nullptr);
}

TEST(MaterialPropertyBlock, ContentComparisonIgnoresOrderButNotValues) {
    MaterialPropertyBlock a, b;
    a.AddTexture(PropertyToID("_MainTex"), kTexDim2D, TextureID(7));
    a.AddFloat(PropertyToID("_AddPower"), 2);
    // The same entries as in a, added the other way round.
    b.AddFloat(PropertyToID("_AddPower"), 2);
    b.AddTexture(PropertyToID("_MainTex"), kTexDim2D, TextureID(7));
    EXPECT_TRUE(a.SameContent(b));
    b.AddFloat(PropertyToID("_AddPower"), 3);  // replaces
    EXPECT_EQ(b.GetFloats().size(), 1u);
    EXPECT_FALSE(a.SameContent(b));
    // Puts the float back to a's value, so the added vector is the one difference left.
    b.AddFloat(PropertyToID("_AddPower"), 2);
    // An entry counts by being there, even with a default value.
    b.AddVector(PropertyToID("_UVOffset"), Vector4f());
    // Both directions are checked: a test that merely looked for a's entries in b would find them
    // all and pass one way.
    EXPECT_FALSE(a.SameContent(b));
    EXPECT_FALSE(b.SameContent(a));
    b.Clear();
    EXPECT_TRUE(b.IsEmpty());
}
