// The OpenGL ES device on Mesa's software renderer: read-back, the render states, and
// compressed textures made here with the outside encoders, which must sample as the tools
// themselves decode them.
#include <gtest/gtest.h>

#include <cstring>

#include <GLES3/gl3.h>

#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"
#include "support/GlesTestDevice.h"
#include "support/PngImage.h"
#include "support/ShellCommand.h"
#include "support/TestFiles.h"

using namespace rt;

namespace {

const int kSize = 128;

class GlesDevice : public ::testing::Test {
public:
    void SetUp() override {
        std::string error;
        device = testgles::makeDevice(kSize, kSize, &error);
        ASSERT_NE(device, nullptr) << error;
        SetGfxDevice(device.get());
        testgles::setFlatStates(device.get(), kSize, kSize);
        device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1, 0);
    }
    void TearDown() override {
        painter.releaseMaterial();
        SetGfxDevice(nullptr);
        device.reset();
    }

    // A quad over pixels [x0, x1) x [y0, y1) (y up) showing the whole texture, top row at the
    // top, in one colour.
    void drawQuad(Texture* tex, int x0, int y0, int x1, int y1, ColorRGBA32 c = ColorRGBA32(255, 255, 255, 255)) {
        ASSERT_TRUE(painter.draw(tex, x0, y0, x1, y1, c)) << "the material has no pass";
    }

    testimg::Image readBack() {
        std::vector<uint8_t> px(kSize * kSize * 4);
        EXPECT_TRUE(device->ReadPixels(0, 0, kSize, kSize, px.data()));
        return testimg::fromBottomUp(px.data(), kSize, kSize);
    }

    std::unique_ptr<GlesGfxDevice> device;
    testgles::QuadPainter painter;
};

std::string shellQuote(const std::string& s) { return "'" + s + "'"; }

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

}  // namespace

TEST_F(GlesDevice, ClearsReadsBackAndReportsItsFormats) {
    EXPECT_FALSE(device->GetRendererName().empty());
    device->Clear(kGfxClearColor, ColorRGBAf(1, 0.5f, 0, 1), 1, 0);
    testimg::Image img = readBack();
    const uint8_t* p = img.at(10, 100);
    EXPECT_EQ(p[0], 255);
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 255);

    for (TextureFormat f : {kTexFormatRGBA32, kTexFormatRGB24, kTexFormatAlpha8, kTexFormatRGB565,
                            kTexFormatRGBA4444, kTexFormatETC1, kTexFormatDXT1, kTexFormatDXT5, kTexFormatASTC4x4})
        EXPECT_TRUE(device->IsFormatSupported(f)) << TextureFormatName(f);
    // The software renderer has no PVRTC decoder.
    EXPECT_FALSE(device->IsFormatSupported(kTexFormatPVRTC4));
}

TEST_F(GlesDevice, UnsetTexturesAndUnsupportedFormatsDrawWhite) {
    Texture2D pvr;
    ASSERT_TRUE(pvr.InitTexture(8, 8, kTexFormatPVRTC4));
    pvr.Apply();  // refused with a log line
    drawQuad(&pvr, 0, 0, 32, 32, ColorRGBA32(255, 0, 255, 255));
    drawQuad(nullptr, 64, 64, 96, 96, ColorRGBA32(0, 255, 0, 255));
    testimg::Image img = readBack();
    EXPECT_EQ(std::vector<uint8_t>(img.at(16, kSize - 16), img.at(16, kSize - 16) + 4),
              (std::vector<uint8_t>{255, 0, 255, 255}));
    EXPECT_EQ(std::vector<uint8_t>(img.at(80, kSize - 80), img.at(80, kSize - 80) + 4),
              (std::vector<uint8_t>{0, 255, 0, 255}));
}

TEST_F(GlesDevice, StencilMasksLaterDrawsToWhereItWasWritten) {
    GfxStencilDesc write;
    write.enabled = true;
    write.front.compare = write.back.compare = CompareFunc::Never;
    write.front.fail = write.back.fail = StencilOp::Replace;
    GfxStencilDesc test;
    test.enabled = true;
    test.front.compare = test.back.compare = CompareFunc::Equal;
    device->SetStencilState(GfxDevice::CreateStencilState(write), 1);
    drawQuad(nullptr, 32, 32, 64, 64);  // writes only the stencil
    device->SetStencilState(GfxDevice::CreateStencilState(test), 1);
    drawQuad(nullptr, 0, 0, kSize, kSize, ColorRGBA32(255, 0, 0, 255));
    device->SetStencilState(nullptr, 0);
    testimg::Image img = readBack();
    EXPECT_EQ(img.at(40, kSize - 40)[0], 255);
    EXPECT_EQ(img.at(10, kSize - 10)[0], 0);
    EXPECT_EQ(img.at(70, kSize - 40)[0], 0);
}

TEST_F(GlesDevice, RegionUpdatesReachTheTexture) {
    Texture2D tex;
    ASSERT_TRUE(tex.InitTexture(2, 2, kTexFormatRGBA32));
    std::memset(tex.GetRawImageData(), 0, tex.GetRawImageDataSize());
    tex.SetFilterMode(TextureFilterMode::Point);
    tex.Apply();
    const uint8_t blue[4] = {0, 0, 255, 255};
    ASSERT_TRUE(tex.UpdateImageRegion(1, 0, 1, 1, blue));  // top right texel
    drawQuad(&tex, 0, 0, 64, 64);
    testimg::Image img = readBack();
    EXPECT_EQ(img.at(48, kSize - 48)[2], 255);  // top right quarter of the quad
    EXPECT_EQ(img.at(16, kSize - 48)[2], 0);
}

// Each encoder makes the compressed file and decodes it again; the device must show what the
// tool decodes, texel for texel.
TEST_F(GlesDevice, CompressedTexturesSampleAsTheirToolsDecodeThem) {
    testfiles::TempDir dir("zv_gles_tex");
    const int n = 32;
    testimg::Image src(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint8_t* p = src.at(x, y);
            p[0] = static_cast<uint8_t>(x * 8);
            p[1] = static_cast<uint8_t>(y * 8);
            p[2] = static_cast<uint8_t>(((x / 4) ^ (y / 4)) & 1 ? 220 : 30);
            p[3] = 255;
        }
    const std::string srcPng = dir / "src.png";
    ASSERT_TRUE(testimg::writePng(srcPng, src));

    struct Case {
        const char* name;
        TextureFormat format;
        std::string encode, decode, file;
    } cases[] = {
        {"etc1", kTexFormatETC1, "etc1tool " + shellQuote(srcPng) + " --encode -o " + shellQuote(dir / "t.pkm"),
         "etc1tool " + shellQuote(dir / "t.pkm") + " --decode -o " + shellQuote(dir / "etc1.png"), dir / "t.pkm"},
        {"dxt1", kTexFormatDXT1,
         "convert " + shellQuote(srcPng) + " -define dds:compression=dxt1 -define dds:mipmaps=0 " +
             shellQuote(dir / "t.dds"),
         "convert " + shellQuote(dir / "t.dds") + " " + shellQuote("PNG32:" + (dir / "dxt1.png")), dir / "t.dds"},
        {"astc4x4", kTexFormatASTC4x4,
         "astcenc -cl " + shellQuote(srcPng) + " " + shellQuote(dir / "t.astc") + " 4x4 -fast -silent",
         "astcenc -dl " + shellQuote(dir / "t.astc") + " " + shellQuote(dir / "astc4x4.png") + " -silent",
         dir / "t.astc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        ASSERT_EQ(zvtest::runShell(c.encode + " 2>&1", &out), 0) << out;
        ASSERT_EQ(zvtest::runShell(c.decode + " 2>&1", &out), 0) << out;
        testfiles::Bytes file;
        ASSERT_TRUE(testfiles::readFileBytes(c.file, &file));
        // The blocks follow each file's header: PKM 16 bytes, DDS 128, .astc 16.
        size_t header = 0;
        if (c.format == kTexFormatETC1) {
            ASSERT_EQ(std::memcmp(file.data(), "PKM 10", 6), 0);
            header = 16;
        } else if (c.format == kTexFormatDXT1) {
            ASSERT_EQ(std::memcmp(file.data(), "DDS ", 4), 0);
            ASSERT_EQ(std::memcmp(file.data() + 84, "DXT1", 4), 0);
            header = 128;
        } else {
            ASSERT_EQ(le32(file.data()), 0x5CA1AB13u);
            ASSERT_EQ(file[4], 4);
            ASSERT_EQ(file[5], 4);
            header = 16;
        }
        const size_t need = TextureImageSize(n, n, c.format);
        ASSERT_GE(file.size(), header + need);

        Texture2D tex;
        ASSERT_TRUE(tex.InitTexture(n, n, c.format));
        ASSERT_TRUE(tex.SetImageData(file.data() + header, need));
        tex.SetFilterMode(TextureFilterMode::Point);
        tex.Apply();
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1, 0);
        drawQuad(&tex, 0, 0, n * 4, n * 4);  // 4 pixels per texel
        testimg::Image shown = readBack();
        testimg::writePng(testgles::pictureFolder() + "/compressed-" + c.name + ".png", shown);

        testimg::Image decoded;
        ASSERT_TRUE(testimg::readPng(dir / (std::string(c.name) + ".png"), decoded));
        ASSERT_EQ(decoded.width, n);
        int worst = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    worst = std::max(worst, std::abs(int(shown.at(x, y)[ch]) - int(decoded.at(x / 4, y / 4)[ch])));
        EXPECT_LE(worst, 2);
        // The encoders lose a little: the picture is the source's, not a flat colour.
        int fromSource = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) fromSource = std::max(fromSource, std::abs(int(decoded.at(x, y)[0]) - x * 8));
        EXPECT_LT(fromSource, 40);
    }
}

// OpenGL ES queues a frame's work: without an end that waits, a game issues frames faster
// than they are drawn and the queued ones pile up (with their memory). Ending a frame waits
// until the frame before it is drawn, so at most two are in flight: here every frame is much
// slower to draw (64 quads over the whole target) than to issue, and a fence the test puts at
// the end of each frame's drawing has passed once the next frame has ended. The recording
// device logs no call for the end and hands it to the device it wraps.
TEST_F(GlesDevice, EndingAFrameWaitsForTheFrameBefore) {
    RecordingGfxDevice recording(device.get());
    for (GfxDevice* ender : {static_cast<GfxDevice*>(device.get()), static_cast<GfxDevice*>(&recording)}) {
        const int kQuads = 64;
        Mesh mesh;
        mesh.ResizeVertices(kQuads * 4, kChannelMaskPosition | kChannelMaskColor | kChannelMaskTexCoord0);
        const int count = kQuads * 6;
        mesh.SetSubMeshIndexCounts(&count, 1);
        GLsync before = nullptr;
        for (int n = 1; n <= 6; ++n) {
            MeshVertex* v = mesh.GetVertexData();
            for (int q = 0; q < kQuads; ++q) {
                const float xs[4] = {0, 0, kSize, kSize}, ys[4] = {kSize, 0, kSize, 0};
                for (int k = 0; k < 4; ++k) {
                    v[q * 4 + k].position = Vector3f(xs[k], ys[k], 0);
                    v[q * 4 + k].color = ColorRGBA32(static_cast<uint8_t>(40 * n), 255, 0, 255);
                    v[q * 4 + k].uv = Vector2f(0, 0);
                }
                const uint16_t b = static_cast<uint16_t>(q * 4);
                const uint16_t t[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                       static_cast<uint16_t>(b + 3), static_cast<uint16_t>(b + 2),
                                       static_cast<uint16_t>(b + 1)};
                std::memcpy(mesh.GetIndexData() + q * 6, t, sizeof t);
            }
            mesh.MarkDirty();
            ASSERT_TRUE(painter.drawMesh(mesh));
            GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            ASSERT_NE(drawn, nullptr);
            ender->EndFrame();
            if (before) {
                GLint status = 0;
                glGetSynciv(before, GL_SYNC_STATUS, 1, nullptr, &status);
                EXPECT_EQ(status, GL_SIGNALED) << "frame " << n - 1 << " still drawing after frame " << n << " ended";
                glDeleteSync(before);
            }
            before = drawn;
        }
        glDeleteSync(before);
        testimg::Image img = readBack();
        EXPECT_EQ(std::vector<uint8_t>(img.at(10, kSize - 10), img.at(10, kSize - 10) + 4),
                  (std::vector<uint8_t>{240, 255, 0, 255}));
    }
    EXPECT_TRUE(recording.Calls().empty());
}
