// The built-in shader parameter tables: the 104 vector rows in order (the system's twelve
// among them at their places), the texture rows with the shadow map's slot left without a
// default, the texel-size rows that go with them, the keyword numbers, and the values
// written through a device: logged by the recording device, kept for a device installed later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/gfx/ShaderKeywords.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"

namespace {

// Appends 0 to count - 1 to the stem: "_ShadowOffsets" with 4 gives "_ShadowOffsets0" to
// "_ShadowOffsets3".
std::vector<std::string> numbered(const char* stem, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(stem + std::to_string(i));
    return out;
}

// The table as documented, written out here.
std::vector<std::string> documentedVectorRows() {
    std::vector<std::string> rows;
    // Rows are only ever appended, so a name's place in the list is its row number. The four light
    // groups take rows 0 to 31, and "glstate_lightmodel_ambient" follows at 32.
    auto add = [&rows](const std::vector<std::string>& names) { rows.insert(rows.end(), names.begin(), names.end()); };
    add(numbered("zorv_LightColor", 8));
    add(numbered("zorv_LightPosition", 8));
    add(numbered("zorv_SpotDirection", 8));
    add(numbered("zorv_LightAtten", 8));
    add({"glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos",
         "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "_LightPositionRange", "zorv_LightmapFade"});
    add(numbered("_ShadowOffsets", 4));
    add({"_LightShadowData", "_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar"});
    add(numbered("zorv_ShadowSplitSpheres", 4));
    add({"zorv_ShadowSplitSqRadii", "_ShadowFadeCenterAndType", "zorv_SHAr", "zorv_SHAg", "zorv_SHAb", "zorv_SHBr",
         "zorv_SHBg", "zorv_SHBb", "zorv_SHC", "_Time", "_SinTime", "_CosTime", "_PiTime", "zorv_DeltaTime",
         "AmbientColor", "SunColor", "SunDirection", "zorv_4LightAtten0", "zorv_LightmapST", "FogInfo", "HeightFogInfo",
         "zorv_FogParams", "zorv_FogColor", "_CameraInfo", "zorv_NPOTScale"});
    add(numbered("zorv_CameraWorldClipPlanes", 6));
    add({"white_TexelSize", "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize",
         "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize", "lightmap_TexelSize",
         "zorv_Lightmap_TexelSize", "zorv_LightmapInd_TexelSize", "zorv_LightmapThird_TexelSize",
         "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "LightMapScale", "LightMapAdd", "EnvInfo", "FogColor",
         "FogColor2", "FogColor3"});
    return rows;
}

TEST(BuiltinShaderParams, TheVectorTableHas104RowsInTheDocumentedOrder) {
    const std::vector<std::string> rows = documentedVectorRows();
    // Both counts are asserted first because the loop indexes the list and the runtime's table up
    // to 103.
    ASSERT_EQ(rows.size(), 104u);
    ASSERT_EQ(rt::kShaderVecCount, 104);
    for (int i = 0; i < 104; ++i) {
        EXPECT_EQ(rt::GetBuiltinVectorParamName(i), rows[static_cast<size_t>(i)]) << i;
        // The lookup goes through the property's ID and must lead back to the same row, so a
        // duplicated or misplaced name fails in at least one direction.
        EXPECT_EQ(rt::FindBuiltinVectorParam(rt::PropertyToID(rows[static_cast<size_t>(i)])), i) << rows[i];
    }
    // Outside the table the name is an empty string and not null, so callers can print it. A
    // property that is no built-in row is reported as -1.
    EXPECT_STREQ(rt::GetBuiltinVectorParamName(104), "");
    EXPECT_STREQ(rt::GetBuiltinVectorParamName(-1), "");
    EXPECT_EQ(rt::FindBuiltinVectorParam(rt::PropertyToID("_MainTex_ST")), -1);
}

TEST(BuiltinShaderParams, TheSystemsRowsSitWhereTheInsertionsPutThem) {
    // Row numbers are written as plain literals here, so a row added or moved both in the runtime
    // and in the list above still shows up.
    const struct {
        const char* name;
        int row;
    } rows[] = {{"AmbientColor", 67}, {"SunColor", 68},  {"SunDirection", 69},  {"FogInfo", 72},
                {"HeightFogInfo", 73}, {"_CameraInfo", 76}, {"LightMapScale", 98}, {"LightMapAdd", 99},
                {"EnvInfo", 100},     {"FogColor", 101}, {"FogColor2", 102},   {"FogColor3", 103},
                {"zorv_FogParams", 74}, {"zorv_FogColor", 75}, {"_LightColor0", 34}, {"_WorldSpaceLightPos0", 33},
                {"_ProjectionParams", 36}};
    for (const auto& r : rows) EXPECT_EQ(rt::FindBuiltinVectorParam(rt::PropertyToID(r.name)), r.row) << r.name;
    // Code that writes a row by its constant and code that finds it by name must reach the same
    // one.
    EXPECT_EQ(rt::kShaderVecCameraInfo, 76);
    EXPECT_EQ(rt::kShaderVecSunColor, 68);
    EXPECT_EQ(rt::kShaderVecFogColor3, 103);
}

TEST(BuiltinShaderParams, TextureRowsAndTheShadowMapsSlot) {
    // A name's place in this array is its slot. The shadow map sits in the middle, at 6, so the
    // slots after it shift if it is dropped.
    const char* const names[] = {"white", "black", "red", "gray", "grey", "grayscaleRamp", "_ShadowMapTexture",
                                 "bump", "lightmap", "zorv_Lightmap", "zorv_LightmapInd", "zorv_LightmapThird"};
    ASSERT_EQ(rt::kShaderTexCount, 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_STREQ(rt::GetBuiltinTextureParamName(i), names[i]);
        EXPECT_EQ(rt::FindBuiltinTextureParam(rt::PropertyToID(names[i])), i);
    }
    EXPECT_EQ(rt::kShaderTexShadowMap, 6);

    // The values are shared by the process, so a shadow map written by an earlier test has to be
    // cleared before the empty slot can be checked.
    rt::ResetBuiltinShaderParams();
    rt::SetupBuiltinShaderTextures();
    const rt::BuiltinShaderParamValues& v = rt::GetBuiltinShaderParamValues();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(v.GetTexture(i).IsValid(), i != 6) << names[i];
    EXPECT_EQ(v.GetTexture(rt::kShaderTexWhite).m_ID, rt::Texture2D::GetWhiteTexture()->GetTextureID().m_ID);
    EXPECT_EQ(v.GetTexture(rt::kShaderTexBlack).m_ID, rt::Texture2D::GetBlackTexture()->GetTextureID().m_ID);
    // Both spellings have a slot of their own but must hold one and the same texture.
    EXPECT_EQ(v.GetTexture(rt::kShaderTexGray).m_ID, v.GetTexture(rt::kShaderTexGrey).m_ID);
    // Each texture row's texel size lands in the texel-size row of the same place.
    EXPECT_EQ(v.GetVector(rt::FindBuiltinVectorParam(rt::PropertyToID("white_TexelSize"))),
              rt::Vector4f(0.25f, 0.25f, 4, 4));
    EXPECT_EQ(v.GetVector(rt::FindBuiltinVectorParam(rt::PropertyToID("grayscaleRamp_TexelSize"))),
              rt::Vector4f(1.0f / 256, 1, 256, 1));
    // Texel-size rows are matched by position and not by name. The first is row 84, so slot 6 uses
    // row 90, which is called "greyscaleRamp_TexelSize" even though the slot holds the shadow map.
    const int shadowTexel = rt::FindBuiltinVectorParam(rt::PropertyToID("greyscaleRamp_TexelSize"));
    EXPECT_EQ(shadowTexel, rt::kShaderVecTexelSize0 + rt::kShaderTexShadowMap);
    EXPECT_EQ(v.GetVector(shadowTexel), rt::Vector4f());  // no map, no size
    // Setting the texture must fill its texel-size row as well. The reference v refers to the same
    // values, so the change shows through it without being fetched again.
    rt::GetBuiltinShaderParamValues().SetTexture(rt::kShaderTexShadowMap, rt::TextureID(77), 512, 256);
    EXPECT_EQ(v.GetVector(shadowTexel), rt::Vector4f(1.0f / 512, 1.0f / 256, 512, 256));
    // The ID 77 is made up for this test and must not stay behind for later ones.
    rt::ResetBuiltinShaderParams();
}

TEST(BuiltinShaderParams, KeywordsEndWithTheShadowMask) {
    // A keyword's place in this array is its expected number, so a keyword inserted before the end
    // would shift the ones after it and fail here.
    const char* const names[] = {"SPOT",          "DIRECTIONAL",   "POINT",          "SHADOWS_OFF",
                                 "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE",  "SHADOWS_SOFT",
                                 "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF", "LIGHTMAP_ON",
                                 "VERTEXLIGHT_ON", "SHADOWS_SHADOWMASK"};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(rt::GetShaderKeywordIndex(names[i]), i) << names[i];
    EXPECT_EQ(rt::GetShaderKeywordIndex("SHADOWS_SHADOWMASK"), 13);
}

TEST(BuiltinShaderParams, WritesThroughTheDeviceAreLoggedAndOutliveIt) {
    rt::ResetBuiltinShaderParams();
    {
        // The device lives only in this block. It is gone when the values are read again below, so
        // they cannot come from it.
        rt::RecordingGfxDevice device(nullptr);
        rt::SetGfxDevice(&device);
        rt::GetGfxDevice().SetBuiltinVectorParam(rt::kShaderVecFogInfo, rt::Vector4f(1, 0.5f, -2, 4));
        rt::Matrix4x4f m;
        m.SetTranslate(rt::Vector3f(1, 2, 3));
        rt::GetGfxDevice().SetBuiltinMatrixParam(rt::kShaderMatWorld2Shadow, m);
        rt::GetGfxDevice().SetBuiltinTextureParam(rt::kShaderTexShadowMap, rt::TextureID(9), 1024, 512);
        rt::GetGfxDevice().SetBuiltinVectorParam(200, rt::Vector4f(1, 1, 1, 1));  // outside: ignored
        std::vector<std::string> lines;  // installing the device uploads the textures: left out
        // Only the built-in parameter calls are kept, in the order they were made, so the first
        // line belongs to the vector write, the second to the matrix and the third to the texture.
        for (const rt::GfxCall& c : device.Calls())
            if (c.kind == rt::GfxCallKind::SetBuiltinVectorParam || c.kind == rt::GfxCallKind::SetBuiltinMatrixParam ||
                c.kind == rt::GfxCallKind::SetBuiltinTextureParam)
                lines.push_back(c.ToString());
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], "SetBuiltinVectorParam FogInfo 1,0.5,-2,4");
        EXPECT_EQ(lines[1], "SetBuiltinMatrixParam _World2Shadow");
        EXPECT_EQ(lines[2], "SetBuiltinTextureParam _ShadowMapTexture id=9 1024x512");
        // The installed pointer has to be withdrawn before the block ends, or it would point to a
        // destroyed device.
        rt::SetGfxDevice(nullptr);
    }
    // Another device sees what the first one was told.
    rt::RecordingGfxDevice later(nullptr);
    rt::SetGfxDevice(&later);
    const rt::BuiltinShaderParamValues& v = rt::GetBuiltinShaderParamValues();
    EXPECT_EQ(v.GetVector(rt::kShaderVecFogInfo), rt::Vector4f(1, 0.5f, -2, 4));
    EXPECT_EQ(v.GetMatrix(rt::kShaderMatWorld2Shadow).GetPosition(), rt::Vector3f(1, 2, 3));
    // This matrix has not been written since the reset, so it must still be the identity. It also
    // shows that the write to the other matrix touched only its own slot.
    EXPECT_TRUE(v.GetMatrix(rt::kShaderMatShadowMatrix).IsIdentity());
    EXPECT_EQ(v.GetTexture(rt::kShaderTexShadowMap).m_ID, 9u);
    rt::SetGfxDevice(nullptr);
    // Clears the fog, matrix and shadow map values, which would otherwise outlive this device too
    // and reach the next test.
    rt::ResetBuiltinShaderParams();
}

}  // namespace
