// The lightmap colour vectors: a table of scales that do or do not reach the shaders at a
// rebuild (each component against the double 0.1), every kind of rebuild (load, set, append,
// clear), what clearing resets, and the script properties that write the fields without
// touching the vectors until the next rebuild.
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/settings/LightmapSettings.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"
#include "runtime_ext/RuntimeExtensions.h"
#include "runtime_ext/settings/LightmapShaderVectors.h"
#include "support/TbxStateFixture.h"

namespace {

// Drives LightmapSettings through its rebuilds and reads the outcome from the global built-in
// shader parameters, where a rebuild either writes the scale and add vectors together or leaves
// both as they were. The first fixture plants marker vectors in those two rows, so a skipped write
// shows as the markers surviving. The script fixture sets the same fields from a script and then
// rebuilds by hand to show when the rows follow. Settings and rows are process-wide, so both
// fixtures reset them after each test.
const bool s_installed = [] {
    installRuntimeExtensions();
    return true;
}();

// Markers that no test assigns as a scale or an add, so a row still holding them was not written
// by the rebuild.
const rt::Vector4f kOldScale(9, 9, 9, 9), kOldAdd(-9, -9, -9, -9);

rt::Vector4f scaleRow() { return rt::GetBuiltinShaderParamValues().GetVector(rt::kShaderVecLightMapScale); }
rt::Vector4f addRow() { return rt::GetBuiltinShaderParamValues().GetVector(rt::kShaderVecLightMapAdd); }

class LightmapShaderVectors : public ::testing::Test {
protected:
    void SetUp() override {
        rt::GetBuiltinShaderParamValues().SetVector(rt::kShaderVecLightMapScale, kOldScale);
        rt::GetBuiltinShaderParamValues().SetVector(rt::kShaderVecLightMapAdd, kOldAdd);
    }
    void TearDown() override {
        rt::GetLightmapSettings().Reset();
        rt::ResetBuiltinShaderParams();
    }
};

TEST_F(LightmapShaderVectors, WhichScalesReachTheShaders) {
    // The first three components must each pass, and one failure rejects the whole vector: 0.09 in
    // z is enough despite 0.2 in x and y. The sign counts, so z = -1 fails. The fourth component
    // is not tested: 0 and -3 there still pass.
    const struct {
        rt::Vector4f scale;
        bool used;
    } rows[] = {
        {{0.1f, 0.1f, 0.1f, 1}, true},  // 0.1f is a little above the double 0.1
        {{0.1f, 0.05f, 1, 1}, false},   {{0.2f, 0.2f, 0.09f, 1}, false},
        {{0.11f, 0.11f, 0.1f, 0}, true}, {{0.0999999f, 0.5f, 0.5f, 1}, false},
        {{0.5f, 0.5f, 0.5f, -3}, true},  {{0, 0, 0, 0}, false},
        {{1, 1, -1, 1}, false},
    };
    for (const auto& r : rows) {
        // Plants the markers again for each row. Without this a rejected scale would be compared
        // with what the last accepted row left behind.
        SetUp();
        // A local settings object is enough, because its rebuild writes to the same global rows
        // that scaleRow and addRow read.
        rt::LightmapSettings l;
        l.m_LightMapScale = r.scale;
        l.m_LightMapAdd = rt::Vector4f(0.25f, 0.5f, 0.75f, 1);
        EXPECT_EQ(LightMapScaleIsUsable(r.scale), r.used);
        l.Rebuild();
        EXPECT_EQ(scaleRow(), r.used ? r.scale : kOldScale) << r.scale.x << " " << r.scale.y << " " << r.scale.z;
        EXPECT_EQ(addRow(), r.used ? rt::Vector4f(0.25f, 0.5f, 0.75f, 1) : kOldAdd);
    }
}

TEST_F(LightmapShaderVectors, EveryRebuildAndWhatClearingResets) {
    rt::LightmapSettings& l = rt::GetLightmapSettings();
    l.m_LightMapScale = rt::Vector4f(0.5f, 0.5f, 0.5f, 1);
    l.m_LightMapAdd = rt::Vector4f(0.1f, 0, 0, 0);
    l.AwakeFromLoad();
    EXPECT_EQ(scaleRow(), rt::Vector4f(0.5f, 0.5f, 0.5f, 1));

    auto* a = new rt::Texture2D();
    ASSERT_TRUE(a->InitTexture(4, 4, rt::kTexFormatRGBA32));
    rt::LightmapData d;
    d.m_Lightmap.SetInstanceID(a->GetInstanceID());
    // The scale changes before each kind of rebuild, so the row can only match if that very call
    // rebuilt.
    l.m_LightMapScale = rt::Vector4f(1, 2, 3, 4);
    l.SetLightmaps({d});
    EXPECT_EQ(scaleRow(), rt::Vector4f(1, 2, 3, 4));
    // One LightmapData yields two texture slots, here the lightmap at 0 and its unset second
    // reference at 1. Appending another therefore makes four.
    ASSERT_EQ(l.GetLightmapTextures().size(), 2u);
    EXPECT_EQ(l.GetLightmapTextures()[0].m_ID, a->GetTextureID().m_ID);
    EXPECT_FALSE(l.GetLightmapTextures()[1].IsValid());  // an empty reference
    // Only the add changes here. It reaches its row because the scale left from before, (1, 2, 3,
    // 4), still passes the test.
    l.m_LightMapAdd = rt::Vector4f(0.2f, 0, 0, 0);
    l.AppendLightmaps({d});
    EXPECT_EQ(l.GetLightmapTextures().size(), 4u);
    EXPECT_EQ(addRow(), rt::Vector4f(0.2f, 0, 0, 0));

    l.m_UseShadowmask = true;
    const int rebuilds = l.GetRebuildCount();
    l.ClearLightmaps();
    EXPECT_EQ(l.GetRebuildCount(), rebuilds + 1);
    EXPECT_TRUE(l.m_Lightmaps.empty());
    EXPECT_FALSE(l.m_UseShadowmask);
    EXPECT_EQ(l.m_LightMapScale, rt::Vector4f(0, 0, 0, 0));
    EXPECT_EQ(l.m_LightMapAdd, rt::Vector4f(0.2f, 0, 0, 0));  // unchanged
    // The zeroed scale fails the test: the rows keep the last values.
    EXPECT_EQ(scaleRow(), rt::Vector4f(1, 2, 3, 4));
    // Deleted only after ClearLightmaps has emptied the list whose entries referred to this
    // texture.
    delete a;
}

class LightmapScripts : public zvtest::TbxStateTest {
protected:
    void TearDown() override {
        zvtest::TbxStateTest::TearDown();
        rt::GetLightmapSettings().Reset();
        rt::ResetBuiltinShaderParams();
    }
};

TEST_F(LightmapScripts, ThePropertiesWaitForTheNextRebuild) {
    // This fixture has no SetUp that plants markers, so the test sets the one it compares with.
    rt::GetBuiltinShaderParamValues().SetVector(rt::kShaderVecLightMapScale, kOldScale);
    ASSERT_EQ(run("LightmapSettings.lightMapScale = Vector4.New(0.5, 0.6, 0.7, 0.8)\n"
                  "LightmapSettings.lightMapAdd = Vector4.New(1, 2, 3, 4)\n"
                  "local v = LightmapSettings.lightMapScale\n"
                  "assert(near(v.x, 0.5) and near(v.w, 0.8))"),
              "");
    EXPECT_EQ(rt::GetLightmapSettings().m_LightMapScale, rt::Vector4f(0.5f, 0.6f, 0.7f, 0.8f));
    // The script has already changed the field, yet the row keeps the marker until the explicit
    // Rebuild below.
    EXPECT_EQ(scaleRow(), kOldScale);
    rt::GetLightmapSettings().Rebuild();
    EXPECT_EQ(scaleRow(), rt::Vector4f(0.5f, 0.6f, 0.7f, 0.8f));
    EXPECT_EQ(addRow(), rt::Vector4f(1, 2, 3, 4));
}

}  // namespace
