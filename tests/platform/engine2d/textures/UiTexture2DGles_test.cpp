// Files made by the outside tools, decoded by the 2D image, made into 2D textures and drawn
// on the OpenGL ES device (Mesa's software renderer): what is read back must be what the tool
// itself decodes the file to. Compressed files stay compressed up to the device unless their
// block shape sends them through the processor decoder.
#include "platform/engine2d/textures/UiTexture2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/textures/Image.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"
#include "support/GlesTestDevice.h"
#include "support/ImageToolFiles.h"
#include "support/PngImage.h"
#include "support/TestFiles.h"

using namespace rt;

namespace {

const int kW = 36, kH = 28;  // not powers of two, whole 4x4 blocks
const int kScale = 4;        // each texel drawn as 4x4 pixels
const int kTarget = 160;

class TextureUploads : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        android::setLogEcho(false);
        s_dir = new testfiles::TempDir("zv_tex_gles");
        const std::string d = s_dir->path() + "/";
        imagetools::Pixels rgba = imagetools::pattern(kW, kH, 4), rgb = imagetools::pattern(kW, kH, 3),
                           grey = imagetools::pattern(kW, kH, 1);
        s_ready = imagetools::writeWithConvert(rgba, d + "rgba.png", "", "PNG32:") &&
                  imagetools::writeWithConvert(grey, d + "grey.png") &&
                  imagetools::writeWithConvert(rgb, d + "rgb.png", "", "PNG24:") &&
                  imagetools::writeWithConvert(rgb, d + "c.jpg", "-quality 90") &&
                  imagetools::writeWithConvert(rgb, d + "c.tga", "-orient TopLeft") &&
                  imagetools::etc1Encode(d + "rgb.png", d + "c.pkm") && imagetools::etc1Decode(d + "c.pkm", d + "pkm.png") &&
                  imagetools::writeWithConvert(rgba, d + "dxt1.dds", "-define dds:compression=dxt1 -define dds:mipmaps=0") &&
                  imagetools::writeWithConvert(rgba, d + "dxt5.dds", "-define dds:compression=dxt5 -define dds:mipmaps=0") &&
                  imagetools::writeDxt3FromDxt5(d + "dxt5.dds", rgba, d + "dxt3.dds") &&
                  imagetools::astcencCompress(d + "rgba.png", d + "6x6.astc", "6x6") &&
                  imagetools::astcencDecompress(d + "6x6.astc", d + "6x6.png") &&
                  imagetools::astcencCompress(d + "rgba.png", d + "8x5.astc", "8x5") &&
                  imagetools::astcencDecompress(d + "8x5.astc", d + "8x5.png");
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(s_ready) << "the outside tools could not make the test files";
        std::string error;
        device = testgles::makeDevice(kTarget, kTarget, &error);
        ASSERT_NE(device, nullptr) << error;
        SetGfxDevice(device.get());
        e2d::Image::takeDeviceFormats();  // what the decoder's start does on the main thread
        testgles::setFlatStates(device.get(), kTarget, kTarget);
    }
    void TearDown() override {
        painter.releaseMaterial();
        e2d::Image::setDeviceFormats(0);
        SetGfxDevice(nullptr);
        device.reset();
    }

    // Draws the texture's whole image, kScale pixels per texel, top row at the top, with
    // blending off, and reads the texels back from the pixel centres of their cells.
    testimg::Image drawAndRead(UiTexture2D* texture, const std::string& pictureName) {
        Texture* tex = texture->getRuntimeTexture();
        tex->SetFilterMode(TextureFilterMode::Point);
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1, 0);
        const float x1 = kW * kScale, top = kTarget, bottom = kTarget - kH * kScale;
        EXPECT_TRUE(painter.draw(tex, 0, bottom, x1, top)) << "the material has no pass";
        std::vector<uint8_t> px(kTarget * kTarget * 4);
        EXPECT_TRUE(device->ReadPixels(0, 0, kTarget, kTarget, px.data()));
        testimg::Image shown = testimg::fromBottomUp(px.data(), kTarget, kTarget);
        testimg::writePng(testgles::pictureFolder() + "/uitexture-" + pictureName + ".png", shown);
        testimg::Image texels(kW, kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) std::memcpy(texels.at(x, y), shown.at(x * kScale + 1, y * kScale + 1), 4);
        return texels;
    }

    static std::string file(const std::string& name) { return s_dir->path() + "/" + name; }

    std::unique_ptr<GlesGfxDevice> device;
    testgles::QuadPainter painter;
    static testfiles::TempDir* s_dir;
    static bool s_ready;
};
testfiles::TempDir* TextureUploads::s_dir = nullptr;
bool TextureUploads::s_ready = false;

// The answer for a file: the tool's decoding of `reference` (the file itself or what the
// tool wrote), as RGBA; `opaque` forces alpha 255 where the format has none.
testimg::Image expectedOf(const std::string& reference, bool opaque) {
    imagetools::Pixels p;
    EXPECT_TRUE(imagetools::readWithConvert(reference, 4, &p));
    testimg::Image out(p.width, p.height);
    std::memcpy(out.rgba.data(), p.bytes.data(), p.bytes.size());
    if (opaque)
        for (int i = 0; i < p.width * p.height; ++i) out.rgba[i * 4 + 3] = 255;
    return out;
}

int worstDifference(const testimg::Image& a, const testimg::Image& b) {
    if (a.width != b.width || a.height != b.height) return 999;
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return worst;
}

TEST_F(TextureUploads, UploadsReadBackAsTheToolsDecodedImage) {
    struct Case {
        const char* name;
        std::string file;
        std::string reference;
        bool opaque;
        bool s3tc;           // DDS goes through initWithS3TCData
        int runtimeFormat;   // what the runtime texture must hold
        bool keptCompressed; // the image's data are the file's blocks
    };
    const Case cases[] = {
        {"png", file("rgba.png"), file("rgba.png"), false, false, kTexFormatRGBA32, false},
        {"grey-png", file("grey.png"), file("grey.png"), true, false, kTexFormatRGBA32, false},  // I8, converted
        {"jpeg", file("c.jpg"), file("c.jpg"), true, false, kTexFormatRGB24, false},
        {"tga", file("c.tga"), file("c.tga"), true, false, kTexFormatRGB24, false},
        {"pkm", file("c.pkm"), file("pkm.png"), true, false, kTexFormatETC1, true},
        {"dxt1", file("dxt1.dds"), file("dxt1.dds"), false, true, kTexFormatDXT1, true},
        {"dxt3", file("dxt3.dds"), file("dxt3.dds"), false, true, kTexFormatDXT3, true},
        {"dxt5", file("dxt5.dds"), file("dxt5.dds"), false, true, kTexFormatDXT5, true},
        {"astc6x6", file("6x6.astc"), file("6x6.png"), false, false, kTexFormatASTC6x6, true},
        {"astc8x5", file("8x5.astc"), file("8x5.png"), false, false, kTexFormatRGBA32, false},  // the processor's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = imagetools::readBytes(c.file);
        e2d::Image* image = new e2d::Image();
        bool decoded = c.s3tc ? image->initWithS3TCData(bytes.data(), static_cast<ssize_t>(bytes.size()))
                              : image->initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()), true);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(c.keptCompressed, image->keepsSourceBytes());
        UiTexture2D* texture = new UiTexture2D();
        ASSERT_TRUE(texture->initWithImage(image));
        image->release();
        auto* rtTex = dynamic_cast<Texture2D*>(texture->getRuntimeTexture());
        ASSERT_NE(nullptr, rtTex);
        EXPECT_EQ(c.runtimeFormat, rtTex->GetTextureFormat());
        testimg::Image shown = drawAndRead(texture, c.name);
        testimg::Image expected = expectedOf(c.reference, c.opaque);
        EXPECT_LE(worstDifference(expected, shown), 2);
        // Not a flat picture: the corners differ as the pattern's do.
        EXPECT_GT(std::abs(int(shown.at(0, 0)[0]) - int(shown.at(kW - 1, kH - 1)[0])), 100);
        texture->release();
    }
}

TEST_F(TextureUploads, RegionUpdatesOfConvertedTexturesReachTheDevice) {
    std::vector<unsigned char> grey(kW * kH, 20);
    UiTexture2D* texture = new UiTexture2D();
    ASSERT_TRUE(texture->initWithData(grey.data(), static_cast<ssize_t>(grey.size()), UiTexture2D::PixelFormat::I8, kW,
                                      kH, e2d::Size()));
    std::vector<unsigned char> patch(4 * 3, 230);
    ASSERT_TRUE(texture->updateWithData(patch.data(), 10, 5, 4, 3));
    testimg::Image shown = drawAndRead(texture, "grey-update");
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            bool inside = x >= 10 && x < 14 && y >= 5 && y < 8;
            ASSERT_NEAR(inside ? 230 : 20, shown.at(x, y)[1], 2) << x << "," << y;
            ASSERT_EQ(255, shown.at(x, y)[3]);
        }
    }
    texture->release();
}

}  // namespace
