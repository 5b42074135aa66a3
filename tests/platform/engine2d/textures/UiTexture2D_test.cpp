// The 2D texture over runtime textures: the format table, the uploads it makes (read from a
// recording device), memory accounting, the alpha texture, wrapping a runtime texture, and its
// report texts.
#include "platform/engine2d/textures/UiTexture2D.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/gfx/Texture.h"

namespace {

using PF = UiTexture2D::PixelFormat;

class UiTexture2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        android::clearLog();
        rt::SetGfxDevice(&device);
    }
    void TearDown() override {
        for (UiTexture2D* t : made) t->release();
        rt::SetGfxDevice(nullptr);
    }
    UiTexture2D* make() {
        made.push_back(new UiTexture2D());
        return made.back();
    }
    rt::Texture2D* runtimeOf(UiTexture2D* t) { return dynamic_cast<rt::Texture2D*>(t->getRuntimeTexture()); }

    rt::RecordingGfxDevice device{nullptr};
    std::vector<UiTexture2D*> made;
};

TEST_F(UiTexture2DTest, EveryPixelFormatBecomesItsRuntimeFormat) {
    const std::pair<PF, int> table[] = {
        {PF::RGBA8888, 4}, {PF::RGB888, 3},   {PF::RGB565, 7},      {PF::A8, 1},           {PF::I8, 4},
        {PF::AI88, 4},     {PF::RGBA4444, 13}, {PF::RGB5A1, 4},     {PF::PVRTC4, 32},      {PF::PVRTC4A, 33},
        {PF::PVRTC2, 30},  {PF::PVRTC2A, 31}, {PF::ETC, 34},        {PF::ETC2_RGB, 45},    {PF::ETC2_RGBA8, 47},
        {PF::ETC2_RGB_A1, 46}, {PF::S3TC_DXT1, 10}, {PF::S3TC_DXT3, 11}, {PF::S3TC_DXT5, 12},
    };
    std::vector<unsigned char> bytes(16 * 16 * 4, 0x5A);
    for (const auto& row : table) {
        SCOPED_TRACE(static_cast<int>(row.first));
        UiTexture2D* t = make();
        ASSERT_TRUE(t->initWithData(bytes.data(), static_cast<ssize_t>(bytes.size()), row.first, 16, 16, e2d::Size()));
        rt::Texture2D* rtTex = runtimeOf(t);
        ASSERT_NE(nullptr, rtTex);
        EXPECT_EQ(row.second, rtTex->GetTextureFormat());
        EXPECT_EQ(13, rtTex->GetHideFlags());
        EXPECT_EQ(row.first, t->getPixelFormat());
        EXPECT_TRUE(t->ownsRuntimeTexture());
        EXPECT_EQ(static_cast<int>(rt::TextureImageSize(16, 16, static_cast<rt::TextureFormat>(row.second))),
                  t->getTextureMemory());
    }
    UiTexture2D* none = make();
    EXPECT_FALSE(none->initWithData(bytes.data(), 16, PF::AUTO, 2, 2, e2d::Size()));
    EXPECT_EQ(nullptr, none->getRuntimeTexture());
}

TEST_F(UiTexture2DTest, InitUploadsOnceAndCountsItsMemory) {
    const int64_t before = UiTexture2D::getTotalTextureMemory();
    std::vector<unsigned char> rgba(6 * 4 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i);
    UiTexture2D* t = new UiTexture2D();
    ASSERT_TRUE(t->initWithData(rgba.data(), static_cast<ssize_t>(rgba.size()), PF::RGBA8888, 6, 4, e2d::Size(1, 1)));
    EXPECT_EQ(6, t->getPixelsWide());
    EXPECT_EQ(4, t->getPixelsHigh());
    EXPECT_EQ(e2d::Size(6, 4), t->getContentSize());
    EXPECT_EQ(1.0f, t->getMaxS());
    EXPECT_FALSE(t->hasMipmaps());
    EXPECT_EQ(96, t->getTextureMemory());
    EXPECT_EQ(before + 96, UiTexture2D::getTotalTextureMemory());
    std::vector<rt::GfxCall> uploads = device.CallsOf(rt::GfxCallKind::UploadTexture2D);
    ASSERT_EQ(1u, uploads.size());
    EXPECT_EQ(static_cast<int>(t->getName()), uploads[0].ints[0]);
    EXPECT_EQ(rt::kTexFormatRGBA32, uploads[0].ints[1]);
    EXPECT_EQ(6, uploads[0].ints[2]);
    EXPECT_EQ(4, uploads[0].ints[3]);
    EXPECT_EQ(0, std::memcmp(runtimeOf(t)->GetRawImageData(), rgba.data(), rgba.size()));

    // A second init leaves the texture as it is.
    std::vector<unsigned char> other(64, 1);
    EXPECT_FALSE(t->initWithData(other.data(), 64, PF::RGBA8888, 4, 4, e2d::Size()));
    EXPECT_EQ(6, t->getPixelsWide());
    EXPECT_EQ(0, std::memcmp(runtimeOf(t)->GetRawImageData(), rgba.data(), rgba.size()));
    EXPECT_EQ(1, device.CountOf(rt::GfxCallKind::UploadTexture2D));

    char text[128];
    std::snprintf(text, sizeof text, "<UiTexture2D | Name = %u | Dimensions = 6 x 4 | Coordinates = (1.00, 1.00)>",
                  t->getName());
    EXPECT_EQ(text, t->getDescription());
    t->release();
    EXPECT_EQ(before, UiTexture2D::getTotalTextureMemory());
    EXPECT_EQ(1, device.CountOf(rt::GfxCallKind::DeleteTexture));
}

TEST_F(UiTexture2DTest, SizesBelowOneAndShortDataAreRefused) {
    unsigned char bytes[64] = {0};
    const struct {
        int w, h;
        ssize_t len;
    } cases[] = {{0, 4, 64}, {4, 0, 64}, {4, 4, 0}, {-1, 4, 64}};
    for (const auto& c : cases) {
        android::clearLog();
        UiTexture2D* t = make();
        EXPECT_FALSE(t->initWithData(bytes, c.len, PF::RGBA8888, c.w, c.h, e2d::Size()));
        EXPECT_TRUE(android::logContains("Invalid size"));
        EXPECT_EQ(nullptr, t->getRuntimeTexture());
    }
    UiTexture2D* t = make();
    EXPECT_FALSE(t->initWithData(bytes, 63, PF::RGBA8888, 4, 4, e2d::Size()));  // one byte short
    EXPECT_FALSE(t->initWithData(bytes, 64, PF::S3TC_DXT5, 16, 16, e2d::Size()));  // 256 needed
    EXPECT_EQ(0, device.CountOf(rt::GfxCallKind::UploadTexture2D));
}

TEST_F(UiTexture2DTest, FormatsWithoutARuntimeFormatAreUploadedAsRgba) {
    const unsigned char grey[4] = {0, 100, 200, 255};
    const unsigned char greyAlpha[4] = {10, 20, 30, 40};
    const unsigned char rgb5a1[4] = {0x01, 0xF8, 0xC0, 0x07};  // red opaque, green clear
    const struct {
        PF format;
        const unsigned char* data;
        int width;
        std::vector<unsigned char> expected;
    } cases[] = {
        {PF::I8, grey, 4, {0, 0, 0, 255, 100, 100, 100, 255, 200, 200, 200, 255, 255, 255, 255, 255}},
        {PF::AI88, greyAlpha, 2, {10, 10, 10, 20, 30, 30, 30, 40}},
        {PF::RGB5A1, rgb5a1, 2, {255, 0, 0, 255, 0, 255, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        UiTexture2D* t = make();
        ASSERT_TRUE(t->initWithData(c.data, 4, c.format, c.width, 1, e2d::Size()));
        rt::Texture2D* rtTex = runtimeOf(t);
        ASSERT_EQ(rt::kTexFormatRGBA32, rtTex->GetTextureFormat());
        EXPECT_EQ(c.expected, std::vector<unsigned char>(rtTex->GetRawImageData(),
                                                         rtTex->GetRawImageData() + rtTex->GetRawImageDataSize()));
    }
}

TEST_F(UiTexture2DTest, UpdatesStayInsideTheTexture) {
    std::vector<unsigned char> rgb(8 * 4 * 3, 0);
    UiTexture2D* t = make();
    ASSERT_TRUE(t->initWithData(rgb.data(), static_cast<ssize_t>(rgb.size()), PF::RGB888, 8, 4, e2d::Size()));
    const unsigned char patch[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_TRUE(t->updateWithData(patch, 6, 2, 2, 2));
    std::vector<rt::GfxCall> subs = device.CallsOf(rt::GfxCallKind::UploadTextureSubData2D);
    ASSERT_EQ(1u, subs.size());
    const unsigned char* img = runtimeOf(t)->GetRawImageData();
    EXPECT_EQ(1, img[(2 * 8 + 6) * 3]);
    EXPECT_EQ(10, img[(3 * 8 + 7) * 3]);
    for (const int* r : {(const int[]){7, 0, 2, 2}, (const int[]){0, 3, 1, 2}, (const int[]){-1, 0, 1, 1},
                         (const int[]){0, 0, 9, 1}, (const int[]){0, 0, 0, 1}}) {
        EXPECT_FALSE(t->updateWithData(patch, r[0], r[1], r[2], r[3]));
    }
    EXPECT_EQ(1, device.CountOf(rt::GfxCallKind::UploadTextureSubData2D));

    // A grey texture's region is converted as its whole image was.
    const unsigned char grey[4] = {0};
    UiTexture2D* g = make();
    ASSERT_TRUE(g->initWithData(grey, 4, PF::I8, 2, 2, e2d::Size()));
    const unsigned char one = 77;
    EXPECT_TRUE(g->updateWithData(&one, 1, 1, 1, 1));
    EXPECT_EQ((std::vector<unsigned char>{77, 77, 77, 255}),
              std::vector<unsigned char>(runtimeOf(g)->GetRawImageData() + 12, runtimeOf(g)->GetRawImageData() + 16));
}

TEST_F(UiTexture2DTest, SetInternalWrapsARuntimeTextureWithoutOwningIt) {
    auto render = std::make_unique<rt::Texture2D>();
    ASSERT_TRUE(render->InitTexture(300, 200, rt::kTexFormatRGBA32));
    const int64_t before = UiTexture2D::getTotalTextureMemory();
    unsigned char px[16] = {0};
    UiTexture2D* t = new UiTexture2D();
    ASSERT_TRUE(t->initWithData(px, 16, PF::RGBA8888, 2, 2, e2d::Size()));
    EXPECT_EQ(before + 16, UiTexture2D::getTotalTextureMemory());
    t->setInternal(render.get());
    EXPECT_EQ(before, UiTexture2D::getTotalTextureMemory());  // the owned one went
    EXPECT_EQ(1, device.CountOf(rt::GfxCallKind::DeleteTexture));
    EXPECT_EQ(300, t->getPixelsWide());
    EXPECT_EQ(200, t->getPixelsHigh());
    EXPECT_EQ(e2d::Size(300, 200), t->getContentSize());
    EXPECT_FALSE(t->ownsRuntimeTexture());
    EXPECT_EQ(render.get(), t->getRuntimeTexture());
    t->release();
    EXPECT_EQ(1, device.CountOf(rt::GfxCallKind::DeleteTexture));  // the wrapped one lives on
    EXPECT_EQ(300, render->GetWidth());
    EXPECT_EQ(before, UiTexture2D::getTotalTextureMemory());
}

TEST_F(UiTexture2DTest, AlphaTextureIsTakenOverOnceAndReleasedOnce) {
    UiTexture2D* colour = new UiTexture2D();
    UiTexture2D* alpha = new UiTexture2D();
    UiTexture2D* other = new UiTexture2D();
    alpha->retain();  // the reference the colour texture takes over
    colour->setAlphaTexture(alpha);
    EXPECT_EQ(UiTexture2D::kAlphaSeparate, colour->getAlphaKind());
    colour->setAlphaTexture(alpha);  // again, as a sprite does on every draw
    EXPECT_EQ(2u, alpha->getReferenceCount());
    other->retain();
    colour->setAlphaTexture(other);
    EXPECT_EQ(1u, alpha->getReferenceCount());
    colour->release();
    EXPECT_EQ(1u, other->getReferenceCount());
    alpha->release();
    other->release();

    UiTexture2D* combined = make();
    combined->setCombineAlpha(false);
    EXPECT_EQ(UiTexture2D::kAlphaPlain, combined->getAlphaKind());
    combined->setCombineAlpha(true);
    EXPECT_EQ(UiTexture2D::kAlphaCombined, combined->getAlphaKind());
    EXPECT_TRUE(combined->isCombineAlpha());
}

TEST_F(UiTexture2DTest, TextureCacheSizesInMegabytes) {
    EXPECT_EQ(100, UiTexture2D::s_maxCacheMemory);
    EXPECT_EQ(40, UiTexture2D::s_cacheMemoryTarget);
    UiTexture2D::setTextureCache(50);
    EXPECT_EQ(50, UiTexture2D::s_maxCacheMemory);
    EXPECT_EQ(40, UiTexture2D::s_cacheMemoryTarget);
    UiTexture2D::setTextureCache(33);
    EXPECT_EQ(26, UiTexture2D::s_cacheMemoryTarget);  // 26.4 truncated
    UiTexture2D::s_maxCacheMemory = 100;
    UiTexture2D::s_cacheMemoryTarget = 40;
}

TEST_F(UiTexture2DTest, ImagesGiveTheirFormatsAndFlags) {
    UiTexture2D* t = make();
    android::clearLog();
    EXPECT_FALSE(t->initWithImage(nullptr));
    e2d::Image empty;
    EXPECT_FALSE(t->initWithImage(&empty));
    EXPECT_TRUE(android::logContains("missing image"));

    // A premultiplied 2x2 RGBA PVR and a DDS with two levels (only the first is used).
    std::vector<unsigned char> pvr(52, 0);
    auto put = [](std::vector<unsigned char>& b, std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put(pvr, 0, 0x03525650);
    put(pvr, 4, 2);
    pvr[8] = 'r', pvr[9] = 'g', pvr[10] = 'b', pvr[11] = 'a', pvr[12] = pvr[13] = pvr[14] = pvr[15] = 8;
    put(pvr, 24, 2), put(pvr, 28, 2), put(pvr, 44, 1);
    pvr.resize(52 + 16, 0x80);
    e2d::Image image;
    ASSERT_TRUE(image.initWithImageData(pvr.data(), static_cast<ssize_t>(pvr.size()), true));
    ASSERT_TRUE(t->initWithImage(&image, PF::RGB565));
    EXPECT_EQ(PF::RGBA8888, t->getPixelFormat());
    EXPECT_TRUE(t->hasPremultipliedAlpha());

    std::vector<unsigned char> dds(128, 0);
    std::memcpy(dds.data(), "DDS ", 4);
    put(dds, 12, 8), put(dds, 16, 8), put(dds, 28, 2);
    std::memcpy(&dds[84], "DXT1", 4);
    dds.resize(128 + 32 + 8, 0x11);
    e2d::Image s3tc;
    ASSERT_TRUE(s3tc.initWithS3TCData(dds.data(), static_cast<ssize_t>(dds.size())));
    UiTexture2D* d = make();
    ASSERT_TRUE(d->initWithImage(&s3tc));
    EXPECT_EQ(rt::kTexFormatDXT1, runtimeOf(d)->GetTextureFormat());
    EXPECT_EQ(32, d->getTextureMemory());

    // Compressed ASTC carries its runtime format.
    std::vector<unsigned char> astc = {0x13, 0xAB, 0xA1, 0x5C, 6, 6, 1, 12, 0, 0, 6, 0, 0, 1, 0, 0};
    astc.resize(16 + 2 * 16, 0);
    e2d::Image::setDeviceFormats(uint64_t(1) << 56);
    e2d::Image a;
    ASSERT_TRUE(a.initWithImageData(astc.data(), static_cast<ssize_t>(astc.size()), true));
    e2d::Image::setDeviceFormats(0);
    UiTexture2D* at = make();
    ASSERT_TRUE(at->initWithImage(&a));
    EXPECT_EQ(rt::kTexFormatASTC6x6, runtimeOf(at)->GetTextureFormat());
    EXPECT_EQ(12, at->getPixelsWide());
}

TEST_F(UiTexture2DTest, FormatNamesAndParameterChecks) {
    const std::pair<PF, const char*> names[] = {
        {PF::RGBA8888, "RGBA8888"}, {PF::RGB888, "RGB888"}, {PF::RGB565, "RGB565"}, {PF::A8, "A8"},
        {PF::I8, "I8"},             {PF::AI88, "AI88"},     {PF::RGBA4444, "RGBA4444"}, {PF::RGB5A1, "RGB5A1"},
        {PF::PVRTC4, "PVRTC4"},     {PF::PVRTC2, "PVRTC2"}};
    for (const auto& n : names) EXPECT_STREQ(n.second, UiTexture2D::getStringForFormat(n.first));
    android::clearLog();
    EXPECT_STREQ("", UiTexture2D::getStringForFormat(PF::ETC));
    EXPECT_TRUE(android::logContains("unrecognized pixel format"));
    EXPECT_TRUE(android::logContains("stringForFormat: 14, cannot give useful result"));

    unsigned char px[3 * 5 * 4] = {0};
    UiTexture2D* t = make();
    ASSERT_TRUE(t->initWithData(px, sizeof px, PF::RGBA8888, 3, 5, e2d::Size()));
    android::clearLog();
    t->setTexParameters({UiTexture2D::kGLLinear, UiTexture2D::kGLLinear, UiTexture2D::kGLClampToEdge,
                         UiTexture2D::kGLClampToEdge});
    EXPECT_EQ(0u, android::logCount());
    t->setTexParameters({UiTexture2D::kGLLinear, UiTexture2D::kGLLinear, UiTexture2D::kGLRepeat,
                         UiTexture2D::kGLClampToEdge});
    EXPECT_TRUE(android::logContains("GL_CLAMP_TO_EDGE should be used in NPOT dimensions"));
    e2d::PixelBox box(e2d::Box(0, 0, 3, 5), PF::RGBA8888, px);
    EXPECT_FALSE(t->download(box));
    EXPECT_EQ(nullptr, box.getData());
}

TEST(PixelBoxTest, SubVolumesPointIntoTheirParent) {
    unsigned char px[4 * 3 * 2] = {0};
    e2d::PixelBox box(e2d::Box(0, 0, 4, 3), UiTexture2D::PixelFormat::AI88, px);
    EXPECT_EQ(2, box.getPixelSize());
    EXPECT_EQ(24u, box.getConsecutiveSize());
    EXPECT_EQ(8u, box.getPitch());
    e2d::PixelBox sub = box.getSubVolume(e2d::Box(1, 2, 3, 3));
    EXPECT_EQ(px + (2 * 4 + 1) * 2, sub.getData());
    EXPECT_EQ(2u, sub.getWidth());
    EXPECT_FALSE(sub.isConsecutive());
    EXPECT_EQ(nullptr, box.getSubVolume(e2d::Box(2, 0, 5, 1)).getData());
    e2d::PixelBox blocks(e2d::Box(0, 0, 8, 8), UiTexture2D::PixelFormat::S3TC_DXT5);
    EXPECT_EQ(64u, blocks.getConsecutiveSize());
}

}  // namespace
