// The recording device: the log it keeps, what it hands to a wrapped device, the state
// objects it is given, and the device installation that re-uploads textures.
#include <gtest/gtest.h>

#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/gfx/Texture.h"

using namespace rt;

namespace {

// Makes a device current for one scope. The destructor also runs when a failed ASSERT returns
// early from a test, so the global pointer is cleared either way. Declare it after the device it
// installs: locals are destroyed in reverse order, so the device is uninstalled before it goes.
struct Installed {
    explicit Installed(GfxDevice* d) { SetGfxDevice(d); }
    ~Installed() { SetGfxDevice(nullptr); }
};

}  // namespace

TEST(GfxStates, OneObjectPerDescription) {
    const GfxBlendDesc alpha = GfxBlendDesc::Make(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha);
    // Equal descriptions must give the same pointer, which lets states be compared by address
    // alone.
    const DeviceBlendState* a = GfxDevice::CreateBlendState(alpha);
    EXPECT_EQ(a, GfxDevice::CreateBlendState(alpha));
    EXPECT_NE(a, GfxDevice::CreateBlendState(GfxBlendDesc::Make(BlendFactor::SrcAlpha, BlendFactor::One)));
    EXPECT_EQ(a->desc, alpha);

    GfxStencilDesc s;
    s.enabled = true;
    s.readMask = 3;
    const DeviceStencilState* st = GfxDevice::CreateStencilState(s);
    // Only the write mask differs from the description st was made from, so a new object here
    // shows that the write mask counts when descriptions are compared.
    s.writeMask = 3;
    EXPECT_NE(st, GfxDevice::CreateStencilState(s));
    EXPECT_EQ(GfxDevice::DefaultDepthState()->desc, GfxDepthDesc());
}

TEST(RecordingGfxDevice, LogsEveryCallAndForwardsItToTheWrappedDevice) {
    // A null wrapped device ends the chain: inner records and forwards to nothing.
    RecordingGfxDevice inner(nullptr);
    RecordingGfxDevice outer(&inner);
    outer.SetBlendState(GfxDevice::CreateBlendState(GfxBlendDesc::Make(BlendFactor::SrcAlpha, BlendFactor::One)), 0);
    outer.SetScissorRect(RectInt(1, 2, 3, 4));
    outer.SetViewport(RectInt(0, 0, 64, 32));
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    outer.SetViewMatrix(m);
    outer.SetOverlayDrawing(true);
    outer.DisableScissor();

    // A matrix that is not the identity is logged by the call's name alone; the identity gets a
    // suffix, as the camera reset test shows.
    const std::vector<std::string> want = {"SetBlendState SrcAlpha,One ref=0", "SetScissorRect 1,2,3,4",
                                           "SetViewport 0,0,64,32",            "SetViewMatrix",
                                           "SetOverlayDrawing 1",              "DisableScissor"};
    // Comparing whole vectors checks the order and that no extra call slipped in, not just that
    // each line is present.
    EXPECT_EQ(outer.Lines(), want);
    EXPECT_EQ(inner.Lines(), want);
    // Both keep the state their getters report.
    for (const GfxDevice* d : {static_cast<const GfxDevice*>(&outer), static_cast<const GfxDevice*>(&inner)}) {
        EXPECT_EQ(d->GetViewMatrix(), m);
        EXPECT_EQ(d->GetViewport(), RectInt(0, 0, 64, 32));
        EXPECT_TRUE(d->IsOverlayDrawing());
        EXPECT_FALSE(d->GetState().scissorEnabled);
    }
}

TEST(RecordingGfxDevice, CameraResetTurnsScissorAndStencilOffAndClearsTheMatrices) {
    RecordingGfxDevice d(nullptr);
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 2, 2));
    // The projection and scissor are set away from their reset values first, so the checks below
    // can't pass on a fresh device's defaults.
    d.SetProjectionMatrix(m);
    d.SetScissorRect(RectInt(0, 0, 5, 5));
    // Drops the setup calls from the log, leaving just what ResetCameraState issues.
    d.ClearCalls();
    d.ResetCameraState(RectInt(0, 0, 100, 50));
    EXPECT_EQ(d.Lines(), (std::vector<std::string>{"DisableScissor", "SetStencilState ref=0 enabled=0 mask=255/255 Always",
                                                   "SetViewport 0,0,100,50", "SetWorldMatrix identity",
                                                   "SetViewMatrix identity", "SetProjectionMatrix identity"}));
    EXPECT_TRUE(d.GetProjectionMatrix().IsIdentity());
}

TEST(RecordingGfxDevice, InstallingADeviceUploadsTheLiveTexturesAgain) {
    Texture2D tex;
    ASSERT_TRUE(tex.InitTexture(8, 4, kTexFormatRGBA32));
    Texture2D notApplied;
    ASSERT_TRUE(notApplied.InitTexture(2, 2, kTexFormatAlpha8));
    // Applied before the recording device is installed, so the upload found below can only come
    // from the installation.
    tex.Apply();

    RecordingGfxDevice d(nullptr);
    {
        Installed in(&d);
        // 8 x 4 pixels at 4 bytes each give the 128 bytes.
        const std::string upload = "UploadTexture2D id=" + std::to_string(tex.GetTextureID().m_ID) +
                                   " RGBA32 8x4 mips=1 size=128";
        // Matching lines are counted instead of comparing the whole log, since other live textures
        // may be uploaded by the same installation.
        int uploads = 0;
        for (const std::string& line : d.Lines()) uploads += line == upload;
        EXPECT_EQ(uploads, 1);
        // A texture never applied has nothing to upload.
        for (const GfxCall& c : d.CallsOf(GfxCallKind::UploadTexture2D))
            EXPECT_NE(c.ints[0], static_cast<int>(notApplied.GetTextureID().m_ID));
    }
    EXPECT_NE(&GetGfxDevice(), &d);
}

TEST(RecordingGfxDevice, ADestroyedDeviceIsUninstalled) {
    // Made on the heap so that it can be destroyed while it is still the current device. Nothing
    // here calls SetGfxDevice(nullptr); the device's destruction has to uninstall it.
    auto* d = new RecordingGfxDevice(nullptr);
    SetGfxDevice(d);
    EXPECT_EQ(&GetGfxDevice(), d);
    delete d;
    EXPECT_NE(&GetGfxDevice(), d);
}

TEST(Texture2D, RegionUpdatesAreCheckedAgainstTheTexture) {
    RecordingGfxDevice d(nullptr);
    Installed in(&d);
    Texture2D tex;
    ASSERT_TRUE(tex.InitTexture(4, 4, kTexFormatRGBA32));
    tex.Apply();
    const uint8_t red[2 * 2 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    d.ClearCalls();
    EXPECT_TRUE(tex.UpdateImageRegion(2, 1, 2, 2, red));
    // The byte offset is (y * width + x) * 4. Pixel (2, 1) starts at 24 and is the region's first;
    // its left neighbour at 20 must stay 0; byte 47 is the alpha of (3, 2), the region's last
    // pixel.
    EXPECT_EQ(tex.GetRawImageData()[(1 * 4 + 2) * 4], 255);
    EXPECT_EQ(tex.GetRawImageData()[(1 * 4 + 1) * 4], 0);
    EXPECT_EQ(tex.GetRawImageData()[(2 * 4 + 3) * 4 + 3], 255);
    ASSERT_EQ(d.CountOf(GfxCallKind::UploadTextureSubData2D), 1);

    // In turn: 3 + 2 passes the width of 4, 3 + 2 passes the height of 4, a negative origin, and
    // an empty width.
    struct Case { int x, y, w, h; } bad[] = {{3, 0, 2, 1}, {0, 3, 1, 2}, {-1, 0, 1, 1}, {0, 0, 0, 1}};
    for (const Case& c : bad) EXPECT_FALSE(tex.UpdateImageRegion(c.x, c.y, c.w, c.h, red)) << c.x << "," << c.y;
    // Still the one upload from the good update: a refused region never reaches the device.
    EXPECT_EQ(d.CountOf(GfxCallKind::UploadTextureSubData2D), 1);

    Texture2D etc;
    ASSERT_TRUE(etc.InitTexture(4, 4, kTexFormatETC1));
    // Refused even though the region covers the whole image, because the format is block
    // compressed.
    EXPECT_FALSE(etc.UpdateImageRegion(0, 0, 4, 4, red));
    EXPECT_FALSE(etc.SetImageData(red, 9));  // an ETC1 4 x 4 image is 8 bytes
    EXPECT_FALSE(tex.InitTexture(0, 4, kTexFormatRGBA32));
    EXPECT_FALSE(tex.InitTexture(4, 4, TextureFormat(2)));
    // A failed InitTexture leaves the earlier 4 x 4 texture as it was.
    EXPECT_EQ(tex.GetWidth(), 4);
}

TEST(Mesh, DrawsOnlySubMeshesItHas) {
    RecordingGfxDevice d(nullptr);
    Installed in(&d);
    Mesh mesh;
    mesh.ResizeVertices(4, kChannelMaskPosition | kChannelMaskColor | kChannelMaskTexCoord0);
    // Each sub-mesh starts at the sum of the counts before it, here 0, 6 and 6, with 9 indices in
    // total.
    const int counts[] = {6, 0, 3};
    mesh.SetSubMeshIndexCounts(counts, 3);
    EXPECT_EQ(mesh.GetIndexCount(), 9);
    EXPECT_EQ(mesh.GetSubMesh(2).firstIndex, 6);
    const ChannelAssigns ch{kChannelMaskPosition};
    EXPECT_TRUE(mesh.DrawSubMesh(0, ch, 65536));
    EXPECT_FALSE(mesh.DrawSubMesh(1, ch, 1));   // no indices
    EXPECT_TRUE(mesh.DrawSubMesh(2, ch, 65537));
    EXPECT_FALSE(mesh.DrawSubMesh(3, ch, 1));   // no such sub-mesh
    EXPECT_FALSE(mesh.DrawSubMesh(-1, ch, 1));
    // Refused draws leave no line in the log, and the last argument arrives unchanged as the
    // flags.
    EXPECT_EQ(d.Lines(), (std::vector<std::string>{"DrawBuffers sub=0 first=0 count=6 flags=65536",
                                                   "DrawBuffers sub=2 first=6 count=3 flags=65537"}));
    mesh.Clear();
    EXPECT_FALSE(mesh.DrawSubMesh(0, ch, 1));
}

TEST(TextureFormat, ImageSizes) {
    // Block formats round up to whole blocks: ETC1 at 5 x 4 takes 2 x 1 blocks of 8 bytes, ASTC
    // 4x4 at 5 x 5 takes 2 x 2 blocks of 16. PVRTC has a floor of 32 bytes, so a 4 x 4 image costs
    // more than its bits per pixel suggest. A zero side gives 0.
    struct Case { TextureFormat f; int w, h; size_t bytes; } cases[] = {
        {kTexFormatRGBA32, 3, 2, 24},  {kTexFormatRGB24, 3, 2, 18},   {kTexFormatRGB565, 3, 2, 12},
        {kTexFormatAlpha8, 3, 2, 6},   {kTexFormatRGBA4444, 1, 1, 2}, {kTexFormatETC1, 5, 4, 16},
        {kTexFormatDXT1, 4, 4, 8},     {kTexFormatDXT5, 8, 4, 32},    {kTexFormatETC2RGBA8, 1, 1, 16},
        {kTexFormatASTC4x4, 5, 5, 64}, {kTexFormatASTC12x12, 13, 12, 32},
        {kTexFormatPVRTC4, 4, 4, 32},  {kTexFormatPVRTC2, 4, 4, 32},  {kTexFormatRGBA32, 0, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextureImageSize(c.w, c.h, c.f), c.bytes) << TextureFormatName(c.f) << " " << c.w << "x" << c.h;
    // The levels are 4 x 2, 2 x 1 and 1 x 1; a side that reaches 1 stays there.
    EXPECT_EQ(TextureSizeWithMips(4, 2, kTexFormatRGBA32, 3), 32u + 8u + 4u);
    EXPECT_FALSE(IsValidTextureFormat(2));
    EXPECT_TRUE(IsCompressedTextureFormat(kTexFormatASTC6x6));
    EXPECT_FALSE(IsCompressedTextureFormat(kTexFormatRGB565));
}
