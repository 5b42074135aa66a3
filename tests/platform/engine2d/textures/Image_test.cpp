// The 2D image's decoders on real files made by ImageMagick, astcenc and etc1tool, and on a
// few containers written here (PVR, odd PKM and TGA headers). Lossless files must give back
// the pixels they were made from; lossy ones what the tool itself decodes them to.
#include "platform/engine2d/textures/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/files/FileUtils.h"
#include "support/ImageToolFiles.h"
#include "support/TestFiles.h"

namespace {

using e2d::Image;
using e2d::PixelFormat;
using imagetools::Pixels;

// Ends a test's hold through release(), the Image's own way to be let go, so that an ASSERT which
// leaves a test early still gives the image back.
struct ImageDeleter {
    void operator()(Image* image) const { image->release(); }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

// The Image is handed back even when decoding fails, with the result in *ok, so that a caller can
// still ask which type was detected. Callers often pass a temporary vector, which dies at the end
// of their statement, so this helper suits images that own their pixels. Tests that check pointers
// into the source bytes call the init methods themselves and keep the vector alive.
ImagePtr decode(const std::vector<unsigned char>& bytes, bool* ok, bool fourChannel = false) {
    ImagePtr image(new Image());
    // Has to come before the decoding call, because it chooses the layout that the decoder writes.
    image->setFourChannel(fourChannel);
    *ok = image->initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()), false);
    return image;
}

// Copies getDataLen() bytes whatever the channel count says, so the caller must pass the count
// that fits the render format. A 37x29 image holds 4292 bytes with four channels and 3219 with
// three.
Pixels pixelsOf(const Image& image, int channels) {
    Pixels p;
    p.width = image.getWidth();
    p.height = image.getHeight();
    p.channels = channels;
    p.bytes.assign(image.getData(), image.getData() + image.getDataLen());
    return p;
}

// Which runtime formats the graphics device takes in these tests.
void support(std::initializer_list<int> formats) {
    // One bit stands for each format number, so format 54 sets bit 54. The 1 is widened before the
    // shift because an int has too few bits for that, and the numbers must stay below 64. Each
    // call replaces the whole set, so support({}) leaves a device that takes none.
    uint64_t bits = 0;
    for (int f : formats) bits |= uint64_t(1) << f;
    Image::setDeviceFormats(bits);
}

// The tool files are made once for all tests of the program.
class ImageFiles : public ::testing::Test {
protected:
    // GoogleTest runs this once for each suite that uses the fixture. AstcFiles inherits it and so
    // builds a directory of its own. A failing tool is not reported here but remembered in
    // s_ready, which SetUp() checks before each test.
    static void SetUpTestSuite() {
        android::setLogEcho(false);
        s_dir = new testfiles::TempDir("zv_image");
        // Neither 37 nor 29 is a multiple of four, so block formats end in partly filled blocks
        // and the size checks below have to round up.
        s_rgba = imagetools::pattern(37, 29, 4);
        s_rgb = imagetools::pattern(37, 29, 3);
        s_grey = imagetools::pattern(37, 29, 1);
        const std::string d = s_dir->path() + "/";
        // The && chain stops at the first file that fails. The later steps depend on this order,
        // since they read rgb.png and dxt5.dds back from the directory.
        bool ok = imagetools::writeWithConvert(s_rgba, d + "rgba.png", "", "PNG32:") &&
                  imagetools::writeWithConvert(s_rgb, d + "rgb.png", "", "PNG24:") &&
                  imagetools::writeWithConvert(s_grey, d + "grey.png") &&
                  imagetools::writeWithConvert(s_rgba, d + "palette.png", "-colors 50", "PNG8:") &&
                  imagetools::writeWithConvert(s_rgba, d + "deep.png", "-depth 16", "PNG64:") &&
                  imagetools::writeWithConvert(s_rgba, d + "interlaced.png", "-interlace PNG", "PNG32:") &&
                  imagetools::writeWithConvert(s_rgb, d + "rgb.jpg", "-quality 85") &&
                  imagetools::writeWithConvert(s_grey, d + "grey.jpg", "-quality 85") &&
                  imagetools::writeWithConvert(s_rgb, d + "progressive.jpg", "-interlace JPEG -quality 80") &&
                  // The tool stores rows top-first whatever its origin flag says, so the
                  // flag is made to agree (bottom-up files are written by a test below).
                  imagetools::writeWithConvert(s_rgba, d + "rgba.tga", "-orient TopLeft") &&
                  imagetools::writeWithConvert(s_rgb, d + "rgb.tga", "-orient TopLeft") &&
                  imagetools::writeWithConvert(s_rgba, d + "rle.tga", "-orient TopLeft -compress RLE") &&
                  imagetools::writeWithConvert(s_grey, d + "grey.tga", "-orient TopLeft");
        // ImageMagick here writes DXT1 and DXT5; the DXT3 file is made from the DXT5 one below.
        for (const char* dxt : {"dxt1", "dxt5"}) {
            // Testing ok first skips the tool once something has failed. The names come out as
            // dxt1.dds and dxt5.dds, which the DDS test looks up.
            ok = ok && imagetools::writeWithConvert(s_rgba, d + dxt + ".dds", std::string("-define dds:compression=") + dxt);
        }
        // Both sides are powers of two, so halving goes evenly from 64x32 down to 2x1 and then
        // 1x1, which makes seven levels.
        Pixels square = imagetools::pattern(64, 32, 4);
        ok = ok && imagetools::writeWithConvert(square, d + "mips.dds", "-define dds:compression=dxt5");
        // Encodes the rgb.png written above, so that file has to exist by now.
        ok = ok && imagetools::etc1Encode(d + "rgb.png", d + "rgb.pkm");
        ok = ok && imagetools::writeDxt3FromDxt5(d + "dxt5.dds", s_rgba, d + "dxt3.dds");
        s_ready = ok;
    }
    // The pointer is cleared as well as deleted because another suite built on this fixture may
    // run its own setup afterwards in the same program.
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    // A failed ASSERT in SetUp() keeps the test body from running, so no test works on missing
    // files. The device formats belong to the Image class rather than to one object, so each test
    // starts by emptying them.
    void SetUp() override {
        ASSERT_TRUE(s_ready) << "the outside tools could not make the test files";
        support({});
    }
    // Clears the shared formats again, even after a test that stopped early, so that they do not
    // reach whatever test runs next.
    void TearDown() override { support({}); }

    static std::string file(const std::string& name) { return s_dir->path() + "/" + name; }
    static std::vector<unsigned char> bytes(const std::string& name) { return imagetools::readBytes(file(name)); }

    // GoogleTest builds a new fixture object for each test, so what the suite shares has to be
    // static. s_dir is owned here and is valid from SetUpTestSuite() to TearDownTestSuite().
    static testfiles::TempDir* s_dir;
    static Pixels s_rgba, s_rgb, s_grey;
    static bool s_ready;
};

testfiles::TempDir* ImageFiles::s_dir = nullptr;
Pixels ImageFiles::s_rgba, ImageFiles::s_rgb, ImageFiles::s_grey;
bool ImageFiles::s_ready = false;

// One table covers files whose compression loses nothing, so the allowed difference is zero. Grey
// files must stay at one byte per pixel instead of growing to RGB. The 16-bit PNG must come back
// as 8-bit values: 200 widened to 16 bits is 0xC8C8, and its high byte is 200 again.
TEST_F(ImageFiles, LosslessFilesGiveBackTheirPixels) {
    struct Case {
        const char* name;
        Image::Format type;
        PixelFormat format;
        const Pixels* expected;
    };
    const Case cases[] = {
        {"rgba.png", Image::Format::PNG, PixelFormat::RGBA8888, &s_rgba},
        {"rgb.png", Image::Format::PNG, PixelFormat::RGB888, &s_rgb},
        {"grey.png", Image::Format::PNG, PixelFormat::I8, &s_grey},
        {"deep.png", Image::Format::PNG, PixelFormat::RGBA8888, &s_rgba},
        {"interlaced.png", Image::Format::PNG, PixelFormat::RGBA8888, &s_rgba},
        {"rgba.tga", Image::Format::TGA, PixelFormat::RGBA8888, &s_rgba},
        {"rgb.tga", Image::Format::TGA, PixelFormat::RGB888, &s_rgb},
        {"rle.tga", Image::Format::TGA, PixelFormat::RGBA8888, &s_rgba},
        {"grey.tga", Image::Format::TGA, PixelFormat::I8, &s_grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        // The file's bytes are a temporary that is gone after this statement, so the pixel
        // comparison below also shows that the image has its own copy.
        ImagePtr image = decode(bytes(c.name), &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(c.type, image->getFileType());
        EXPECT_EQ(c.format, image->getRenderFormat());
        EXPECT_EQ(37, image->getWidth());
        EXPECT_EQ(29, image->getHeight());
        // Runtime format 0 goes with plain decoded pixels, and the full-size image itself counts
        // as one mipmap level.
        EXPECT_EQ(0, image->getRuntimeFormat());
        EXPECT_EQ(1, image->getNumberOfMipmaps());
        EXPECT_FALSE(image->hasPremultipliedAlpha());
        EXPECT_EQ(0, imagetools::maxDifference(*c.expected, pixelsOf(*image, c.expected->channels)));
    }
}

// The tool cut the picture down to 50 colours when it wrote this file, so s_rgba is no longer the
// right answer. The reference is what the tool reads back from the same file.
TEST_F(ImageFiles, PalettePngMatchesTheToolsOwnDecoding) {
    Pixels expected;
    ASSERT_TRUE(imagetools::readWithConvert(file("palette.png"), 4, &expected));
    bool ok = false;
    ImagePtr image = decode(bytes("palette.png"), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(PixelFormat::RGBA8888, image->getRenderFormat());  // its transparency became alpha
    EXPECT_EQ(0, imagetools::maxDifference(expected, pixelsOf(*image, 4)));
}

// Grey JPEGs are expected as RGB888 too, unlike grey PNG and TGA files, which stay I8. Each file
// is decoded twice, and the three-channel result then serves as the reference for the four-channel
// one.
TEST_F(ImageFiles, JpegDecodesToRgbOrFourChannels) {
    for (const char* name : {"rgb.jpg", "grey.jpg", "progressive.jpg"}) {
        SCOPED_TRACE(name);
        Pixels expected;
        ASSERT_TRUE(imagetools::readWithConvert(file(name), 3, &expected));
        bool ok = false;
        ImagePtr rgb = decode(bytes(name), &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Image::Format::JPG, rgb->getFileType());
        EXPECT_EQ(PixelFormat::RGB888, rgb->getRenderFormat());
        // JPEG decoders may round differently in the inverse transform and the colour conversion,
        // so one step of difference per channel is accepted.
        EXPECT_LE(imagetools::maxDifference(expected, pixelsOf(*rgb, 3)), 1);

        // The second decoding asks for four channels. It uses the same decoder as the first, so
        // its colours must be equal and not merely close.
        ImagePtr four = decode(bytes(name), &ok, true);
        ASSERT_TRUE(ok);
        ASSERT_EQ(PixelFormat::RGBA8888, four->getRenderFormat());
        // 37 * 29 * 4 is 4292 bytes. It is an ASSERT because the loop below reads that far through
        // a bare pointer.
        ASSERT_EQ(static_cast<ssize_t>(37 * 29 * 4), four->getDataLen());
        const unsigned char* p = four->getData();
        const unsigned char* q = rgb->getData();
        // The results are gathered in two flags so that a wrong decoder gives one failure per
        // property instead of up to 1073.
        bool sameColour = true, opaque = true;
        for (int i = 0; i < 37 * 29; ++i) {
            // The same pixel lies at 4 * i in one buffer and at 3 * i in the other: pixel 2 starts
            // at byte 8 and at byte 6.
            sameColour = sameColour && p[i * 4] == q[i * 3] && p[i * 4 + 1] == q[i * 3 + 1] && p[i * 4 + 2] == q[i * 3 + 2];
            opaque = opaque && p[i * 4 + 3] == 255;
        }
        EXPECT_TRUE(sameColour);
        EXPECT_TRUE(opaque);
    }
}

// Checks the two ways in. initWithImageData() recognises the type but refuses the bytes, while
// initWithS3TCData() takes them and leaves the blocks compressed.
TEST_F(ImageFiles, DdsHeadersGiveSizeFormatAndLevels) {
    struct Case {
        const char* name;
        PixelFormat format;
        int runtimeFormat;
        int blockBytes;
    };
    const Case cases[] = {{"dxt1.dds", PixelFormat::S3TC_DXT1, 10, 8},
                          {"dxt3.dds", PixelFormat::S3TC_DXT3, 11, 16},
                          {"dxt5.dds", PixelFormat::S3TC_DXT5, 12, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> dds = bytes(c.name);
        // Starts as true, so the false expected below has to come from the decoding call.
        bool ok = true;
        ImagePtr viaData = decode(dds, &ok);
        EXPECT_FALSE(ok) << "DDS bytes are not decoded by initWithImageData";
        EXPECT_EQ(Image::Format::S3TC, viaData->getFileType());

        ImagePtr image(new Image());
        ASSERT_TRUE(image->initWithS3TCData(dds.data(), static_cast<ssize_t>(dds.size())));
        EXPECT_EQ(37, image->getWidth());
        EXPECT_EQ(29, image->getHeight());
        EXPECT_EQ(c.format, image->getRenderFormat());
        EXPECT_EQ(c.runtimeFormat, e2d::runtimeFormatForPixelFormat(image->getRenderFormat()));
        // 37x29 pixels need 10 by 8 blocks of 4x4, as (37 + 3) / 4 = 10 and (29 + 3) / 4 = 8. That
        // gives 640 bytes for DXT1 and 1280 for the other two.
        EXPECT_EQ(10 * 8 * c.blockBytes, image->getDataLen());
        // The blocks start after the 4-byte magic and the 124-byte header. The image points into
        // dds without copying, so the vector has to outlive it; being declared earlier, it is
        // destroyed later.
        EXPECT_EQ(dds.data() + 128, image->getData());
        EXPECT_TRUE(image->keepsSourceBytes());
    }
    std::vector<unsigned char> mips = bytes("mips.dds");
    ImagePtr image(new Image());
    ASSERT_TRUE(image->initWithS3TCData(mips.data(), static_cast<ssize_t>(mips.size())));
    // 64x32 down to 1x1; a level below a block still takes a whole block.
    ASSERT_EQ(7, image->getNumberOfMipmaps());
    // Each entry is blocks across times blocks down times 16 bytes. The 64x32 level has 16 * 8
    // blocks and takes 2048 bytes, the 8x4 level has two blocks and takes 32, and the levels from
    // 4x2 down take one block each.
    const int expected[] = {16 * 8 * 16, 8 * 4 * 16, 4 * 2 * 16, 2 * 1 * 16, 16, 16, 16};
    const unsigned char* at = mips.data() + 128;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(expected[i], image->getMipmaps()[i].len) << "level " << i;
        // The levels lie back to back behind the header, so level 1 starts at 128 + 2048 = 2176.
        EXPECT_EQ(at, image->getMipmaps()[i].address) << "level " << i;
        at += expected[i];
    }
}

TEST_F(ImageFiles, PkmKeepsItsEtcBlocks) {
    std::vector<unsigned char> pkm = bytes("rgb.pkm");
    ImagePtr image(new Image());
    // The last argument is true here, and the image goes on pointing into pkm. The vector is
    // declared first so that it is still there when the image is released.
    ASSERT_TRUE(image->initWithImageData(pkm.data(), static_cast<ssize_t>(pkm.size()), true));
    EXPECT_EQ(Image::Format::ETC, image->getFileType());
    // The size reported is the picture's own, not the 40x32 that its blocks cover.
    EXPECT_EQ(37, image->getWidth());
    EXPECT_EQ(29, image->getHeight());
    EXPECT_EQ(PixelFormat::ETC, image->getRenderFormat());
    EXPECT_EQ(34, e2d::runtimeFormatForPixelFormat(image->getRenderFormat()));
    EXPECT_EQ(pkm.data() + 16, image->getData());  // not copied
    // Ten by eight blocks of 8 bytes each, 640 bytes in all, with the 16-byte header left out.
    EXPECT_EQ(10 * 8 * 8, image->getDataLen());
    EXPECT_EQ(0, Image::etc1_pkm_get_format(pkm.data()));
}

// A PKM header written here: version "20", the given format, a 8x4 image.
std::vector<unsigned char> pkmHeader(int format, int blockBytes) {
    // The header's numbers are 16-bit with the high byte first. After the version come the format,
    // the width and height rounded up to whole blocks, and then the real width and height. For 8x4
    // the two sizes are the same.
    std::vector<unsigned char> b = {'P', 'K', 'M', ' ', '2', '0', 0, static_cast<unsigned char>(format), 0, 8, 0, 4, 0, 8, 0, 4};
    // An 8x4 image has two 4x4 blocks, so the result is 32 bytes long with 8-byte blocks and 48
    // with 16-byte ones. The filler's value does not matter, as the blocks are never decoded.
    b.resize(16 + 2 * blockBytes, 0x55);
    return b;
}

TEST_F(ImageFiles, PkmFormatFieldNamesTheEtcKind) {
    // Formats 2 and 9 map to NONE, yet initWithETCData() still succeeds on them. Success alone
    // therefore does not mean the format is usable, and the render format has to be looked at as
    // well.
    const std::pair<int, PixelFormat> cases[] = {{0, PixelFormat::ETC},        {1, PixelFormat::ETC2_RGB},
                                                 {3, PixelFormat::ETC2_RGBA8}, {4, PixelFormat::ETC2_RGB_A1},
                                                 {2, PixelFormat::NONE},       {9, PixelFormat::NONE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::vector<unsigned char> pkm = pkmHeader(c.first, c.second == PixelFormat::ETC2_RGBA8 ? 16 : 8);
        ImagePtr image(new Image());
        EXPECT_EQ(c.first, Image::etc1_pkm_get_format(pkm.data()));
        ASSERT_TRUE(image->initWithETCData(pkm.data(), static_cast<ssize_t>(pkm.size())));
        EXPECT_EQ(c.second, image->getRenderFormat());
        EXPECT_EQ(8, image->getWidth());
        EXPECT_EQ(4, image->getHeight());
    }
    // ETC2 RGBA8 blocks are 16 bytes: 8-byte blocks are too few.
    std::vector<unsigned char> shortRgba = pkmHeader(3, 8);
    // The header and two 16-byte blocks need 48 bytes, but this buffer has 16 + 2 * 8 = 32, so the
    // length check must refuse it.
    ImagePtr image(new Image());
    EXPECT_FALSE(image->initWithETCData(shortRgba.data(), static_cast<ssize_t>(shortRgba.size())));
}

// Adds nothing to the fixture, but as a type of its own it gives the ASTC tests their own suite,
// with its own setup and its own directory.
class AstcFiles : public ImageFiles {};

TEST_F(AstcFiles, SquareBlocksStayCompressedOnADeviceThatTakesThem) {
    // Each block shape is paired with the runtime format that stands for it, which is also the bit
    // handed to support().
    const std::pair<const char*, int> blocks[] = {{"4x4", 54}, {"5x5", 55},   {"6x6", 56},
                                                  {"8x8", 57}, {"10x10", 58}, {"12x12", 59}};
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.first);
        std::string astc = file(std::string("sq") + b.first + ".astc");
        ASSERT_TRUE(imagetools::astcencCompress(file("rgba.png"), astc, b.first));
        std::vector<unsigned char> data = imagetools::readBytes(astc);
        // atoi stops at the x, so "10x10" gives 10. One number is enough because the blocks in
        // this table are square.
        int block = std::atoi(b.first);
        // Rounds up in both directions. With 5x5 blocks this is 41 / 5 = 8 across and 33 / 5 = 6
        // down, so 48 blocks and 768 bytes.
        int blocksCount = ((37 + block - 1) / block) * ((29 + block - 1) / block);

        // Has to be set before the init call, which decides between keeping the blocks and
        // decoding them. No other shape is allowed, so a wrong match would show up.
        support({b.second});
        ImagePtr kept(new Image());
        ASSERT_TRUE(kept->initWithImageData(data.data(), static_cast<ssize_t>(data.size()), true));
        EXPECT_EQ(Image::Format::ASTC, kept->getFileType());
        EXPECT_EQ(b.second, kept->getRuntimeFormat());
        EXPECT_EQ(37, kept->getWidth());
        EXPECT_EQ(29, kept->getHeight());
        EXPECT_EQ(data.data() + 16, kept->getData());
        EXPECT_EQ(blocksCount * 16, kept->getDataLen());

        // Without the device's support the same file is decoded on the processor, exactly as
        // the tool decodes it.
        support({});
        std::string png = astc + ".png";
        ASSERT_TRUE(imagetools::astcencDecompress(astc, png));
        Pixels expected;
        ASSERT_TRUE(imagetools::readWithConvert(png, 4, &expected));
        ImagePtr decoded(new Image());
        ASSERT_TRUE(decoded->initWithImageData(data.data(), static_cast<ssize_t>(data.size()), true));
        EXPECT_EQ(0, decoded->getRuntimeFormat());
        EXPECT_EQ(PixelFormat::RGBA8888, decoded->getRenderFormat());
        EXPECT_EQ(static_cast<ssize_t>(37 * 29 * 4), decoded->getDataLen());
        // The call passed true, as for the kept image, but decoded pixels are in a buffer of the
        // image's own and no longer depend on data.
        EXPECT_FALSE(decoded->keepsSourceBytes());
        EXPECT_EQ(0, imagetools::maxDifference(expected, pixelsOf(*decoded, 4)));
    }
}

TEST_F(AstcFiles, OtherBlockShapesAreDecodedOnTheProcessor) {
    // The device takes the six square formats, yet the files below must still be decoded, because
    // none of their shapes has a format in that set.
    support({54, 55, 56, 57, 58, 59});
    for (const char* block : {"6x5", "8x5", "10x8", "12x10", "5x4"}) {
        SCOPED_TRACE(block);
        std::string astc = file(std::string("ns") + block + ".astc");
        ASSERT_TRUE(imagetools::astcencCompress(file("rgba.png"), astc, block));
        ASSERT_TRUE(imagetools::astcencDecompress(astc, astc + ".png"));
        Pixels expected;
        ASSERT_TRUE(imagetools::readWithConvert(astc + ".png", 4, &expected));
        std::vector<unsigned char> data = imagetools::readBytes(astc);
        ImagePtr image(new Image());
        ASSERT_TRUE(image->initWithImageData(data.data(), static_cast<ssize_t>(data.size()), true));
        EXPECT_EQ(0, image->getRuntimeFormat());
        EXPECT_EQ(PixelFormat::RGBA8888, image->getRenderFormat());
        EXPECT_EQ(0, imagetools::maxDifference(expected, pixelsOf(*image, 4)));
    }
}

TEST_F(AstcFiles, MagicNeedsMoreThanAHeader) {
    // After the magic come the block size 4x4x1 and then the picture size 4x4x1, each side in
    // three bytes with the low byte first.
    std::vector<unsigned char> header = {0x13, 0xAB, 0xA1, 0x5C, 4, 4, 1, 4, 0, 0, 4, 0, 0, 1, 0, 0};
    EXPECT_FALSE(Image::isAstc(header.data(), 16));
    // Room for one 16-byte block is added. The same header that was refused alone is now accepted,
    // so the length counts as well as the magic.
    header.resize(32, 0);
    EXPECT_TRUE(Image::isAstc(header.data(), 32));
    EXPECT_FALSE(Image::isAstcGraphics());
    // One ASTC format is enough for isAstcGraphics(), but each block shape is still asked about
    // separately: 55 stays unsupported while 54 is set.
    support({54});
    EXPECT_TRUE(Image::isAstcGraphics());
    EXPECT_FALSE(Image::isRuntimeFormatSupported(55));
}

// PVR containers written here: version 3 with an uncompressed RGBA8888 chain of two levels
// behind 4 bytes of metadata, and version 2 with PVRTC 4 bpp and alpha.
std::vector<unsigned char> pvr3Rgba(uint32_t w, uint32_t h, uint32_t levels, uint32_t metadata) {
    // The 52 header bytes start as zero, so the fields that are not written below, the colour
    // space and the channel type, read as 0.
    std::vector<unsigned char> b(52, 0);
    // Writes 32 bits with the low byte first, so 0x03525650 is stored as the letters P, V, R and
    // then the byte 3.
    auto put = [&b](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put(0, 0x03525650);
    put(4, 0x02);  // premultiplied
    // The 64-bit pixel format spells out the channel order in its first four bytes and the bits
    // per channel in the next four.
    b[8] = 'r', b[9] = 'g', b[10] = 'b', b[11] = 'a', b[12] = 8, b[13] = 8, b[14] = 8, b[15] = 8;
    // The height comes before the width in this header. The three ones further down are the depth,
    // the surfaces and the faces.
    put(24, h);
    put(28, w);
    put(32, 1);
    put(36, 1);
    put(40, 1);
    put(44, levels);
    put(48, metadata);
    // The metadata is filled with 0xEE, so a reader that skipped just the header would land on
    // these bytes instead of the first pixel.
    b.resize(52 + metadata, 0xEE);
    uint32_t lw = w, lh = h;
    for (uint32_t i = 0; i < levels; ++i) {
        // The level number shifts the byte values by 100, so the first byte of level 1 is 100 and
        // that of level 0 is 0.
        for (uint32_t p = 0; p < lw * lh * 4; ++p) b.push_back(static_cast<unsigned char>(i * 100 + p));
        // Each side is halved but never drops below 1: 4x2 is followed by 2x1, which takes 32 and
        // then 8 bytes.
        lw = lw > 1 ? lw / 2 : 1;
        lh = lh > 1 ? lh / 2 : 1;
    }
    return b;
}

TEST_F(ImageFiles, PvrContainersOfBothVersions) {
    std::vector<unsigned char> v3 = pvr3Rgba(4, 2, 2, 4);
    ImagePtr image(new Image());
    ASSERT_TRUE(image->initWithImageData(v3.data(), static_cast<ssize_t>(v3.size()), true));
    EXPECT_EQ(Image::Format::PVR, image->getFileType());
    EXPECT_EQ(PixelFormat::RGBA8888, image->getRenderFormat());
    EXPECT_EQ(4, image->getWidth());
    EXPECT_EQ(2, image->getHeight());
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    ASSERT_EQ(2, image->getNumberOfMipmaps());
    // The pixels begin at 52 header bytes plus 4 metadata bytes.
    EXPECT_EQ(v3.data() + 56, image->getMipmaps()[0].address);
    EXPECT_EQ(32, image->getMipmaps()[0].len);
    EXPECT_EQ(8, image->getMipmaps()[1].len);
    EXPECT_EQ(100, image->getMipmaps()[1].address[0]);

    std::vector<unsigned char> v2(52, 0);
    auto put = [&v2](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) v2[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put(0, 52);
    put(4, 16);       // height
    put(8, 16);       // width
    put(12, 0);       // no levels below the first
    put(16, 0x8019);  // PVRTC 4 bpp with alpha
    // Version 2 has its magic near the end of the header instead of at the start, so detection has
    // to look in both places.
    std::memcpy(&v2[44], "PVR!", 4);
    // 16x16 pixels make 4 by 4 blocks of 8 bytes, 128 in all, which is also 256 pixels at 4 bits
    // each.
    v2.resize(52 + 4 * 4 * 8, 0);
    ImagePtr pvrtc(new Image());
    ASSERT_TRUE(pvrtc->initWithImageData(v2.data(), static_cast<ssize_t>(v2.size()), true));
    EXPECT_EQ(PixelFormat::PVRTC4A, pvrtc->getRenderFormat());
    EXPECT_EQ(33, e2d::runtimeFormatForPixelFormat(pvrtc->getRenderFormat()));
    EXPECT_EQ(128, pvrtc->getDataLen());
}

// A TGA written here, bottom-up and right-to-left, 2x2 BGR.
TEST_F(ImageFiles, TgaOriginBitsAreHonoured) {
    // The last header byte holds the origin. Bit 4 is set, so rows run from right to left, and bit
    // 5 is clear, so the bottom row comes first.
    std::vector<unsigned char> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x10};
    // Stored rows: bottom row first; inside a row, right pixel first. Pixel values are
    // (blue, green, red) with red naming the picture position: 1 top-left ... 4 bottom-right.
    const unsigned char stored[] = {0, 0, 4, 0, 0, 3, 0, 0, 2, 0, 0, 1};
    tga.insert(tga.end(), stored, stored + sizeof stored);
    bool ok = false;
    ImagePtr image = decode(tga, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(PixelFormat::RGB888, image->getRenderFormat());
    const unsigned char* p = image->getData();
    // Red is the first byte after the change from BGR to RGB, and pixels are 3 bytes apart. Were
    // the origin ignored, these four would read 4, 3, 2, 1.
    EXPECT_EQ(1, p[0]);
    EXPECT_EQ(2, p[3]);
    EXPECT_EQ(3, p[6]);
    EXPECT_EQ(4, p[9]);
}

TEST_F(ImageFiles, DetectionOrderAndUnsupportedKinds) {
    // One object goes through every call, so a refused init must leave it fit for the next one.
    Image image;
    const unsigned char tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9};
    const unsigned char webp[] = {'R', 'I', 'F', 'F', 20, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' ', 0, 0, 0, 0};
    EXPECT_EQ(Image::Format::UNKNOWN, image.detectFormat(tiff, sizeof tiff));
    EXPECT_FALSE(image.initWithTiffData(tiff, sizeof tiff));
    EXPECT_FALSE(image.initWithWebpData(webp, sizeof webp));
    // Emptied first so that the message looked for must come from the call that follows.
    android::clearLog();
    EXPECT_FALSE(image.initWithImageData(webp, sizeof webp));
    EXPECT_TRUE(android::logContains("unsupport image format!"));
    // No data and no length are refused too, each on its own.
    EXPECT_FALSE(image.initWithImageData(nullptr, 10));
    EXPECT_FALSE(image.initWithImageData(tiff, 0));

    std::vector<unsigned char> png = bytes("rgb.png"), jpg = bytes("rgb.jpg"), pkm = bytes("rgb.pkm"),
                               dds = bytes("dxt1.dds");
    EXPECT_EQ(Image::Format::PNG, image.detectFormat(png.data(), static_cast<ssize_t>(png.size())));
    EXPECT_EQ(Image::Format::JPG, image.detectFormat(jpg.data(), static_cast<ssize_t>(jpg.size())));
    EXPECT_EQ(Image::Format::ETC, image.detectFormat(pkm.data(), static_cast<ssize_t>(pkm.size())));
    // The type is recognised here although initWithImageData() does not decode DDS bytes.
    EXPECT_EQ(Image::Format::S3TC, image.detectFormat(dds.data(), static_cast<ssize_t>(dds.size())));
}

TEST_F(ImageFiles, FilesAreReadThroughTheFileUtilitiesAndTheirReader) {
    ImagePtr image(new Image());
    ASSERT_TRUE(image->initWithImageFile(file("rgba.png")));
    EXPECT_EQ(file("rgba.png"), image->getFilePath());
    EXPECT_EQ(0, imagetools::maxDifference(s_rgba, pixelsOf(*image, 4)));

    // A compressed file keeps pointing into the bytes it was read into, which it now owns.
    ImagePtr pkm(new Image());
    ASSERT_TRUE(pkm->initWithImageFileThreadSafe(file("rgb.pkm")));
    EXPECT_EQ(PixelFormat::ETC, pkm->getRenderFormat());
    // Points into the file's bytes as before, but this time the buffer is the image's own, so no
    // caller has to keep anything alive.
    EXPECT_FALSE(pkm->keepsSourceBytes());
    // The index is negative because getData() points 16 bytes into the buffer. It stays in range
    // only because the image keeps the whole file and not just the blocks.
    EXPECT_EQ('P', pkm->getData()[-16]);  // the file's header is still right before it

    // With a reader installed, every read goes through it.
    static std::vector<std::string> asked;
    // The list is static so that the reader can use it without a capture, and it is cleared
    // because it would otherwise keep the names of an earlier run of this test.
    asked.clear();
    e2d::FileUtils::setFileDataReader([](const char* name, std::size_t* size) -> unsigned char* {
        asked.push_back(name);
        std::vector<unsigned char> b = imagetools::readBytes(name);
        // The bytes have to outlive the local vector, so they are copied to a malloc block that
        // goes to the caller with its size.
        unsigned char* block = static_cast<unsigned char*>(std::malloc(b.size()));
        std::memcpy(block, b.data(), b.size());
        *size = b.size();
        return block;
    });
    ImagePtr routed(new Image());
    EXPECT_TRUE(routed->initWithImageFileThreadSafe(file("rgb.jpg")));
    // The reader is shared by the whole program, so it is removed before the first ASSERT that
    // could leave the test.
    e2d::FileUtils::setFileDataReader(nullptr);
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(file("rgb.jpg"), asked[0]);

    // Runs after the reader is gone, so a missing file is met by the ordinary way of reading.
    ImagePtr missing(new Image());
    EXPECT_FALSE(missing->initWithImageFile(file("none.png")));
}

}  // namespace
