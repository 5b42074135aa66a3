// The stored render settings (356 bytes) and lightmap settings (56 + 16 per lightmap) of
// version 2, both ways, against layouts written here field by field
// (support/SettingsLayoutWriter.h): defaults, every field changed, references through a
// file's (file id, path id), the type trees, the reference remapping, and damaged bytes
// (every shorter length, one byte more, lightmap counts the bytes cannot hold) that change
// nothing and say so.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/settings/LightmapSettings.h"
#include "platform/runtime/settings/RenderSettings.h"
#include "support/AllocationWatch.h"
#include "support/SettingsLayoutWriter.h"

namespace {

// A file that stores objects under (file id, path id): file 3, path = instance id + 1000.
class FileIDs : public rt::PPtrFileMapper {
public:
    // Every id is mapped, 0 included, which gives (3, 1000). Layouts compared through this mapper
    // therefore set all their references; an empty one need not come back as it was stored.
    bool InstanceIDToFileAndPath(int instanceID, int* fileID, int* pathID) const override {
        *fileID = 3;
        *pathID = instanceID + 1000;
        return true;
    }
    // Undoes the mapping above, (3, 1011) to 11. A file id other than 3 gives 0, no object.
    int FileAndPathToInstanceID(int fileID, int pathID) const override { return fileID == 3 ? pathID - 1000 : 0; }
};

// The stored form of an instance id, 11 as (3, 1011). It must follow the same rule as FileIDs, or
// the expected bytes and the mapper drift apart.
zvtest::Ref inFile(int instanceID) { return zvtest::Ref{3, instanceID + 1000}; }

// Every field away from its default.
zvtest::RenderSettingsLayout changedRenderSettings() {
    // A field left at its default would read back right even if the reader skipped it, so a new
    // stored field needs a changed value here too.
    zvtest::RenderSettingsLayout r;
    r.fog = true;
    r.fogColor = {0.1f, 0.2f, 0.3f, 0.4f};
    r.fogMode = 1;
    r.fogDensity = 0.25f;
    r.linearFogStart = 5.0f;
    r.linearFogEnd = 95.0f;
    r.ambientLight = {0.3f, 0.35f, 0.4f, 0.9f};
    // The six references have different ids, 11 to 16, so two that are swapped on reading can be
    // told apart.
    r.skyboxMaterial = inFile(11);
    r.haloStrength = 0.75f;
    r.flareStrength = 0.5f;
    r.flareFadeSpeed = 2.0f;
    r.haloTexture = inFile(12);
    r.spotCookie = inFile(13);
    r.fogType = 0;
    r.fogInfo = {21, 31, -3, 0.8f};
    r.heightFogInfo = {3, 0.6f, 0.006f, 150};
    r.fogColor2 = {0.6f, 0.5f, 0.4f, 1};
    r.fogColor3 = {0.7f, 0.1f, 0.2f, 0.5f};
    r.skyboxFBX = inFile(14);
    r.skyboxScale = 2.5f;
    r.skyDomeMaterial = inFile(15);
    r.cubeMap = inFile(16);
    r.envInfo = {1, 0.25f, 0.5f, 3.5f};
    // For this switch and the sun light, false is the changed value, since both are on by default.
    r.atomsphere = false;
    r.atomsphereScale = 1.5f;
    r.atomsphereQuality = 0.5f;
    r.atomsphereLighting = 0.75f;
    r.mieScattering = 0.05f;
    r.mieStrength = 9;
    r.rayleighR = 0.006f;
    r.rayleighG = 0.01f;
    r.rayleighB = 0.02f;
    r.rayleighStrength = 30;
    r.sunLight = false;
    // Channels above 1 must survive the trip; a reader that clamps colours would change the 2 and
    // the 1.5.
    r.sunColor = {2, 1.5f, 0.5f, 0.25f};
    r.sunDistance = 20;
    r.zenithColor = {0.01f, 0.2f, 0.6f, 1};
    r.horizonColor = {0.2f, 0.4f, 0.5f, 1};
    r.skyColorDelta = 0.3f;
    r.skyColorOffset = 0.9f;
    r.moonLight = true;
    r.moonColor = {0.9f, 0.9f, 0.8f, 1};
    r.moonDistance = 12.5f;
    r.moonCorona = {0.3f, 0.3f, 0.4f, 1};
    r.moonCoronaScale = 8;
    r.mapAndFogHeight = 4.5f;
    r.mapAndFogCoe = 0.125f;
    return r;
}

// The runtime's log messages, taken by the console printer.
std::vector<std::string> s_log;
// Formats the message at once, because the argument list is not valid after the call. Text beyond
// 511 characters is cut, so a phrase to be searched for has to come before that.
void keepLog(int kind, const char* format, va_list args) {
    (void)kind;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    s_log.push_back(text);
}
// Searches everything kept since s_log was last cleared, so a test that tries many inputs has to
// clear it before each one.
bool logged(const std::string& needle) {
    for (const std::string& line : s_log)
        if (line.find(needle) != std::string::npos) return true;
    return false;
}

class SettingsTransfers : public ::testing::Test {
protected:
    // The printer and both settings objects are shared by the process; the log is emptied first so
    // that it holds messages of this test alone.
    void SetUp() override {
        s_log.clear();
        rt::SetConsolePrinter(keepLog);
        rt::GetRenderSettings().Reset();
        rt::GetLightmapSettings().Reset();
    }
    void TearDown() override {
        // Takes keepLog off again, so that later tests do not go on filling s_log.
        rt::SetConsolePrinter(nullptr);
        rt::GetRenderSettings().Reset();
        rt::GetLightmapSettings().Reset();
    }
};

// Returns a copy, so Dump works on a node of its own and the builder's tree is left alone.
rt::TypeTreeNode dumpable(const rt::TypeTreeNode& n) { return n; }

TEST_F(SettingsTransfers, FreshRenderSettingsWriteTheDocumentedDefaults) {
    rt::RenderSettings settings;
    // No mapper is passed, and the default layout is compared as it stands, empty references
    // included.
    const std::vector<uint8_t> bytes = settings.WriteToBytes();
    EXPECT_EQ(bytes.size(), 356u);
    EXPECT_EQ(bytes, zvtest::RenderSettingsLayout().bytes());
}

// Stored bytes go through the mapper into instance ids and back. Reading and writing could mix up
// two fields in the same way and still give equal bytes, so a good part of the fields is also
// checked by value.
TEST_F(SettingsTransfers, RenderSettingsReadAndWriteBackByteForByte) {
    const FileIDs file;
    const std::vector<uint8_t> stored = changedRenderSettings().bytes();
    ASSERT_EQ(stored.size(), 356u);
    rt::RenderSettings s;
    ASSERT_TRUE(s.ReadFromBytes(stored.data(), stored.size(), &file));
    EXPECT_TRUE(s.m_Fog);
    EXPECT_EQ(s.m_FogMode, 1);
    // The floats are copied bit for bit, so exact comparison holds even for 0.1, which has no
    // exact binary form.
    EXPECT_EQ(s.m_FogColor, rt::ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(s.m_SkyboxMaterial.GetInstanceID(), 11);
    EXPECT_EQ(s.m_SpotCookie.GetInstanceID(), 13);
    EXPECT_EQ(s.m_FogType, 0);
    EXPECT_EQ(s.m_FogInfo, rt::Vector4f(21, 31, -3, 0.8f));
    EXPECT_EQ(s.m_SkyboxFBX.GetInstanceID(), 14);
    EXPECT_EQ(s.m_SkyDomeMaterial.GetInstanceID(), 15);
    EXPECT_EQ(s.m_CubeMap.GetInstanceID(), 16);
    EXPECT_EQ(s.m_EnvInfo, rt::Vector4f(1, 0.25f, 0.5f, 3.5f));
    EXPECT_FALSE(s.m_Atomsphere);
    EXPECT_EQ(s.m_AtomsphereQuality, 0.5f);
    EXPECT_EQ(s.m_RayleighStrength, 30.0f);
    EXPECT_FALSE(s.m_SunLight);
    EXPECT_EQ(s.m_SunColor, rt::ColorRGBAf(2, 1.5f, 0.5f, 0.25f));
    EXPECT_TRUE(s.m_MoonLight);
    EXPECT_EQ(s.m_MoonCorona, rt::ColorRGBAf(0.3f, 0.3f, 0.4f, 1));
    EXPECT_EQ(s.m_MoonCoronaScale, 8.0f);
    EXPECT_EQ(s.m_MapAndFogCoe, 0.125f);
    // Covers the fields not checked above. It takes the same mapper as the read, so that 11 is
    // written as (3, 1011) again.
    EXPECT_EQ(s.WriteToBytes(&file), stored);
}

// These switches are not part of the stored bytes. A reader that fills a fresh object and assigns
// it over this one would lose them, so they are set before reading and checked after.
TEST_F(SettingsTransfers, ReadingKeepsTheRuntimeSwitches) {
    rt::RenderSettings s;
    s.m_DOF = true;
    s.m_DoFParams = rt::Vector4f(1, 2, 3, 4);
    s.m_Blur = true;
    s.m_UIGrab = true;
    const std::vector<uint8_t> stored = changedRenderSettings().bytes();
    ASSERT_TRUE(s.ReadFromBytes(stored.data(), stored.size()));
    EXPECT_TRUE(s.m_DOF);
    EXPECT_EQ(s.m_DoFParams, rt::Vector4f(1, 2, 3, 4));
    EXPECT_TRUE(s.m_Blur);
    EXPECT_TRUE(s.m_UIGrab);
}

TEST_F(SettingsTransfers, DamagedRenderSettingsChangeNothing) {
    const FileIDs file;
    const std::vector<uint8_t> stored = changedRenderSettings().bytes();
    rt::RenderSettings s;
    // Differs from the default and from the stored 0, so both a reset and a partly applied read
    // would show.
    s.m_FogType = 7;
    const std::vector<uint8_t> before = s.WriteToBytes();
    // Every length short of the whole form, and one byte more.
    for (size_t size = 0; size <= stored.size() + 1; ++size) {
        if (size == stored.size()) continue;
        std::vector<uint8_t> bytes = stored;
        bytes.resize(size, 0);
        // Cleared for each length, so the message found below belongs to this attempt and not to
        // the one before.
        s_log.clear();
        EXPECT_FALSE(s.ReadFromBytes(bytes.data(), bytes.size(), &file)) << size;
        // Writing the settings out again compares all the stored fields at once, so a reader must
        // not touch the object until the whole input has proved good.
        EXPECT_EQ(s.WriteToBytes(), before) << size;
        EXPECT_TRUE(logged("RenderSettings: the stored settings are damaged")) << size;
    }
}

TEST_F(SettingsTransfers, RenderSettingsTypeTree) {
    // The expected tree is built by hand in stored order, since a dump with the same fields in
    // another order does not match.
    zvtest::TypeTreeBuilder t("RenderSettings");
    // A colour's channels carry meta flags 1, as in every class that stores one.
    auto colour = [&t](const char* name) {
        t.begin("ColorRGBA", name, 0x200000)
            .field("float", "r", 4, 1)
            .field("float", "g", 4, 1)
            .field("float", "b", 4, 1)
            .field("float", "a", 4, 1)
            .end();
    };
    auto vector = [&t](const char* name) {
        t.begin("Vector4f", name, 0x200000)
            .field("float", "x", 4, 0)
            .field("float", "y", 4, 0)
            .field("float", "z", 4, 0)
            .field("float", "w", 4, 0)
            .end();
    };
    auto f = [&t](const char* name) { t.field("float", name, 4, 0); };
    // A bool takes one byte and align() marks the padding after it, which brings the next field to
    // a multiple of 4.
    t.field("bool", "m_Fog", 1, 0).align();
    colour("m_FogColor");
    t.field("int", "m_FogMode", 4, 0);
    f("m_FogDensity");
    f("m_LinearFogStart");
    f("m_LinearFogEnd");
    colour("m_AmbientLight");
    t.pptr("PPtr<Material>", "m_SkyboxMaterial", 0);
    f("m_HaloStrength");
    f("m_FlareStrength");
    f("m_FlareFadeSpeed");
    t.pptr("PPtr<Texture2D>", "m_HaloTexture", 0).pptr("PPtr<Texture2D>", "m_SpotCookie", 0);
    t.field("int", "m_FogType", 4, 0);
    vector("m_FogInfo");
    vector("m_HeightFogInfo");
    colour("m_FogColor2");
    colour("m_FogColor3");
    t.pptr("PPtr<GameObject>", "m_SkyboxFBX", 0);
    f("m_SkyboxScale");
    t.pptr("PPtr<Material>", "m_SkyDomeMaterial", 0).pptr("PPtr<Texture2D>", "m_CubeMap", 0);
    vector("m_EnvInfo");
    t.field("bool", "m_Atomsphere", 1, 0).align();
    // These nine floats follow one another without padding. The names must be spelled as in the
    // tree, which says m_RayleighScatteringR where the layout helper says rayleighR.
    for (const char* name : {"m_AtomsphereScale", "m_AtomsphereQuality", "m_AtomsphereLighting", "m_MieScattering",
                             "m_MieStrength", "m_RayleighScatteringR", "m_RayleighScatteringG", "m_RayleighScatteringB",
                             "m_RayleighStrength"})
        f(name);
    t.field("bool", "m_SunLight", 1, 0).align();
    colour("m_SunColor");
    f("m_SunDistance");
    colour("m_ZenithColor");
    colour("m_HorizonColor");
    f("m_SkyColorDelta");
    f("m_SkyColorOffset");
    t.field("bool", "m_MoonLight", 1, 0).align();
    colour("m_MoonColor");
    f("m_MoonDistance");
    colour("m_MoonCorona");
    f("m_MoonCoronaScale");
    f("m_MapAndFogHeight");
    f("m_MapAndFogCoe");
    rt::RenderSettings s;
    // By hand: nine colours and three vectors of 16 bytes make 192, six references of 8 make 48,
    // twenty-three floats and two ints of 4 make 100, and four bools make 4, together 344.
    const rt::TypeTreeNode tree = s.GenerateTypeTree();
    EXPECT_EQ(dumpable(t.root()).Dump(), tree.Dump());
    // The padding after the four bools is not counted: 356 - 4 x 3.
    EXPECT_EQ(tree.byteSize, 344);
}

TEST_F(SettingsTransfers, RenderSettingsReferencesTakePartInTheRemapping) {
    rt::RenderSettings s;
    s.m_SkyboxMaterial.SetInstanceID(1);
    s.m_HaloTexture.SetInstanceID(2);
    s.m_SpotCookie.SetInstanceID(3);
    s.m_SkyboxFBX.SetInstanceID(4);
    s.m_SkyDomeMaterial.SetInstanceID(5);
    s.m_CubeMap.SetInstanceID(6);
    std::vector<int> seen;
    // The callback gets the current id and its result replaces it. Recording the ids shows the
    // order of the visits and that none is skipped or seen twice.
    s.RemapPPtrs([&seen](int id) {
        seen.push_back(id);
        return id * 10;
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Times ten, so a replaced id cannot be taken for one of the original ones.
    EXPECT_EQ(s.m_SkyboxFBX.GetInstanceID(), 40);
    EXPECT_EQ(s.m_SkyDomeMaterial.GetInstanceID(), 50);
    EXPECT_EQ(s.m_CubeMap.GetInstanceID(), 60);
}

TEST_F(SettingsTransfers, FreshLightmapSettingsWrite56Bytes) {
    rt::LightmapSettings l;
    EXPECT_EQ(l.WriteToBytes(), zvtest::LightmapSettingsLayout().bytes());
    // Probes 8, count 4, mode 4, colour space 4, two bools with two bytes of padding, and two
    // vectors of 16: 56 with no lightmaps.
    EXPECT_EQ(l.WriteToBytes().size(), 56u);
}

TEST_F(SettingsTransfers, LightmapSettingsReadAndWriteBackByteForByte) {
    const FileIDs file;
    // No lightmap, one and several: the fields after the array move with its length, so an array
    // read wrongly would disturb them too.
    for (int n : {0, 1, 3}) {
        zvtest::LightmapSettingsLayout layout;
        layout.lightProbes = inFile(40);
        // Pairs get 50 and 51, then 52 and 53, then 54 and 55, so a swap within a pair or between
        // pairs is noticed.
        for (int i = 0; i < n; ++i) layout.lightmaps.push_back({inFile(50 + 2 * i), inFile(51 + 2 * i)});
        layout.lightmapsMode = 2;
        layout.bakedColorSpace = 1;
        layout.useDualLightmapsInForward = true;
        layout.useShadowmask = true;
        layout.lightMapScale = {0.5f, 0.75f, 1.0f, 2.0f};
        layout.lightMapAdd = {0.1f, 0.2f, 0.3f, 0.4f};
        const std::vector<uint8_t> stored = layout.bytes();
        // A lightmap is two references of 8 bytes. Three of them make 56 + 48 = 104.
        ASSERT_EQ(stored.size(), 56u + 16u * n);
        rt::LightmapSettings l;
        ASSERT_TRUE(l.ReadFromBytes(stored.data(), stored.size(), &file)) << n;
        EXPECT_EQ(l.m_LightProbes.GetInstanceID(), 40);
        // Has to stop the test on a mismatch, because the loop below indexes up to n.
        ASSERT_EQ(l.m_Lightmaps.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(l.m_Lightmaps[i].m_Lightmap.GetInstanceID(), 50 + 2 * i);
            EXPECT_EQ(l.m_Lightmaps[i].m_IndirectLightmap.GetInstanceID(), 51 + 2 * i);
        }
        EXPECT_EQ(l.m_LightmapsMode, 2);
        EXPECT_EQ(l.m_BakedColorSpace, 1);
        EXPECT_TRUE(l.m_UseDualLightmapsInForward);
        EXPECT_TRUE(l.m_UseShadowmask);
        EXPECT_EQ(l.m_LightMapScale, rt::Vector4f(0.5f, 0.75f, 1.0f, 2.0f));
        EXPECT_EQ(l.m_LightMapAdd, rt::Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
        EXPECT_EQ(l.WriteToBytes(&file), stored) << n;
    }
}

TEST_F(SettingsTransfers, TheShadowMaskIsTheByteAfterTheDualFlagThenTwoBytesOfPadding) {
    rt::LightmapSettings l;
    // One flag is set and the other left off, so the two bytes can be told apart. With no
    // lightmaps the flags start at byte 20; each stored pair would push them 16 further.
    l.m_UseShadowmask = true;
    const std::vector<uint8_t> bytes = l.WriteToBytes();
    // probes 8, count 4, mode 4, colour space 4: the two bools at 20 and 21.
    ASSERT_EQ(bytes.size(), 56u);
    EXPECT_EQ(bytes[20], 0);
    EXPECT_EQ(bytes[21], 1);
    EXPECT_EQ(bytes[22], 0);
    EXPECT_EQ(bytes[23], 0);
    rt::LightmapSettings back;
    ASSERT_TRUE(back.ReadFromBytes(bytes.data(), bytes.size()));
    EXPECT_TRUE(back.m_UseShadowmask);
    EXPECT_FALSE(back.m_UseDualLightmapsInForward);
    // The second write must give the same bytes, padding included.
    EXPECT_EQ(back.WriteToBytes(), bytes);
}

TEST_F(SettingsTransfers, DamagedLightmapSettingsChangeNothing) {
    zvtest::LightmapSettingsLayout good;
    // Two pairs make a good form of 56 + 32 = 88 bytes. The damaged inputs below are all made from
    // it.
    good.lightmaps.push_back({{7, 0}, {8, 0}});
    good.lightmaps.push_back({{9, 0}, {10, 0}});
    good.useShadowmask = true;
    const std::vector<uint8_t> stored = good.bytes();

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Lengths 0 to 87. An empty vector may hand over a null pointer with size 0, and that has to
    // be refused like the other short inputs.
    for (size_t size = 0; size < stored.size(); ++size)
        cases.push_back({"cut", std::vector<uint8_t>(stored.begin(), stored.begin() + static_cast<long>(size))});
    std::vector<uint8_t> longer = stored;
    longer.push_back(0);
    cases.push_back({"one byte more", longer});
    // The form holds two pairs. Three would leave 28 bytes for the 44 that follow the array, and
    // five need 80 of the 76 bytes left after the count. INT_MAX times 16 overflows 32 bits, and
    // the negative counts turn huge if taken as unsigned.
    for (int32_t count : {3, 5, 1000, INT_MAX, -1, INT_MIN}) {
        zvtest::LightmapSettingsLayout l = good;
        // Makes the layout write the given count in place of the true number of pairs, while the
        // pairs themselves stay.
        l.countOverridden = true;
        l.count = count;
        cases.push_back({"count", l.bytes()});
    }
    zvtest::LightmapSettingsLayout fewer = good;
    // One pair makes a form of 72 bytes, so 16 of the 88 are left over. The count itself looks
    // plausible; what gives it away is that the input must be used up exactly.
    fewer.countOverridden = true;
    fewer.count = 1;  // one pair claimed, two present: the rest is read as the later fields, and too long
    cases.push_back({"count below the pairs", fewer.bytes()});

    rt::LightmapSettings l;
    l.m_LightmapsMode = 2;
    // One lightmap to begin with, where the damaged forms hold two, so an array that was cleared
    // or refilled before the read failed would show.
    l.m_Lightmaps.push_back(rt::LightmapData());
    const std::vector<uint8_t> before = l.WriteToBytes();
    for (const Case& c : cases) {
        s_log.clear();
        // Made anew for each case, just before the read, so that it measures the requests of this
        // attempt.
        zvtest::AllocationWatch watch;
        EXPECT_FALSE(l.ReadFromBytes(c.bytes.data(), c.bytes.size())) << c.what << " " << c.bytes.size();
        // Without support for watching allocations this check is left out and the others still
        // run. The limit makes sure the count is checked against the bytes present before memory
        // is asked for; INT_MAX pairs would need gigabytes.
        if (zvtest::AllocationWatch::available()) {
            EXPECT_LT(watch.largestRequest(), 4096u) << c.what;
        }
        EXPECT_EQ(l.WriteToBytes(), before) << c.what << " " << c.bytes.size();
        EXPECT_TRUE(logged("LightmapSettings: the stored settings are damaged")) << c.what;
    }
}

TEST_F(SettingsTransfers, LightmapSettingsTypeTree) {
    zvtest::TypeTreeBuilder t("LightmapSettings");
    t.pptr("PPtr<LightProbes>", "m_LightProbes", 0);
    // The list is a vector node holding an Array node, which in turn holds the count and one
    // description of an element, however many elements are stored.
    t.begin("vector", "m_Lightmaps", 0).begin("Array", "Array", 0).field("int", "size", 4, 0);
    t.begin("LightmapData", "data", 0)
        .pptr("PPtr<Texture2D>", "m_Lightmap", 0)
        .pptr("PPtr<Texture2D>", "m_IndirectLightmap", 0)
        .end();
    // Closes the Array and then the vector, so the next fields are again children of the root.
    t.end().end();
    t.field("int", "m_LightmapsMode", 4, 0).field("int", "m_BakedColorSpace", 4, 0);
    // The two bools share one alignment step, unlike the render settings, where each bool has its
    // own. That is why two bytes of padding follow and not three after each.
    t.field("bool", "m_UseDualLightmapsInForward", 1, 0).field("bool", "m_UseShadowmask", 1, 0).align();
    for (const char* name : {"m_LightMapScale", "m_LightMapAdd"})
        t.begin("Vector4f", name, 0x200000)
            .field("float", "x", 4, 0)
            .field("float", "y", 4, 0)
            .field("float", "z", 4, 0)
            .field("float", "w", 4, 0)
            .end();
    // A copy whose sizes can be corrected. Child 1 is m_Lightmaps, after the light probes, and its
    // child 0 is the Array node.
    rt::TypeTreeNode expected = t.root();
    // An array has no fixed size, nor has what holds it.
    expected.children[1].byteSize = -1;
    expected.children[1].children[0].byteSize = -1;
    expected.byteSize = -1;
    rt::LightmapSettings l;
    EXPECT_EQ(expected.Dump(), l.GenerateTypeTree().Dump());
}

TEST_F(SettingsTransfers, LightmapReferencesTakePartInTheRemapping) {
    rt::LightmapSettings l;
    l.m_LightProbes.SetInstanceID(1);
    // Makes two empty pairs, whose references then get the ids 2 to 5 in stored order.
    l.m_Lightmaps.resize(2);
    l.m_Lightmaps[0].m_Lightmap.SetInstanceID(2);
    l.m_Lightmaps[0].m_IndirectLightmap.SetInstanceID(3);
    l.m_Lightmaps[1].m_Lightmap.SetInstanceID(4);
    l.m_Lightmaps[1].m_IndirectLightmap.SetInstanceID(5);
    std::vector<int> seen;
    l.RemapPPtrs([&seen](int id) {
        seen.push_back(id);
        return id + 100;
    });
    // The probes are visited first, then the pairs one after another, the lightmap before the
    // indirect one.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    // The last reference of the last pair shows that the result is written back into the array
    // elements themselves: 5 + 100 = 105.
    EXPECT_EQ(l.m_Lightmaps[1].m_IndirectLightmap.GetInstanceID(), 105);
}

}  // namespace
