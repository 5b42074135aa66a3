// Lengths an image file claims against the bytes it holds: a chunk of a few bytes that claims
// hundreds of megabytes makes the decoder allocate nothing for it, so no image of a few bytes
// takes more memory than its header's pixels (width x height x 4) and small constants.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/textures/Image.h"
#include "support/AllocationWatch.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// What libpng and libjpeg need beside the pixels: their structures, zlib's window, rows.
const std::size_t kSmallConstants = std::size_t(256) << 10;

void put32be(Bytes* b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b->push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A chunk with its CRC; `length` is what its length field says (the data given may be less).
void chunk(Bytes* png, const char* type, const Bytes& data, uint32_t length) {
    put32be(png, length);
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png->insert(png->end(), body.begin(), body.end());
    put32be(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

void chunk(Bytes* png, const char* type, const Bytes& data) {
    chunk(png, type, data, static_cast<uint32_t>(data.size()));
}

Bytes pngStart(uint32_t width, uint32_t height, int bitDepth, int colourType) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put32be(&ihdr, width);
    put32be(&ihdr, height);
    ihdr.insert(ihdr.end(), {static_cast<unsigned char>(bitDepth), static_cast<unsigned char>(colourType), 0, 0, 0});
    chunk(&png, "IHDR", ihdr);
    return png;
}

Bytes deflated(const Bytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    EXPECT_EQ(Z_OK, compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9));
    out.resize(size);
    return out;
}

struct Taken {
    std::size_t largest = 0;  // the largest single request
    std::size_t peak = 0;     // the most held at once
};

// Decodes from a heap block of exactly the bytes; what the decode took meanwhile.
bool decode(const Bytes& bytes, Taken* taken, e2d::Image** kept = nullptr) {
    unsigned char* block = static_cast<unsigned char*>(std::malloc(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    e2d::Image* image = new e2d::Image();
    zvtest::AllocationWatch watch;
    const bool ok = image->initWithImageData(block, static_cast<ssize_t>(bytes.size()), true);
    taken->largest = watch.largestRequest();
    taken->peak = watch.peakAboveStart();
    std::free(block);
    if (kept && ok) {
        *kept = image;
    } else {
        image->release();
    }
    return ok;
}

class ImageClaims : public ::testing::Test {
protected:
    void SetUp() override {
        if (!zvtest::AllocationWatch::available()) GTEST_SKIP() << "the sanitizers own the allocator here";
        android::setLogEcho(false);
        android::clearLog();
    }
};

// A 1x1 picture, then one ancillary chunk that claims 754,974,757 bytes and holds 20: the file
// is 128 bytes or less. libpng would allocate what the chunk claims before it reads the bytes.
TEST_F(ImageClaims, AncillaryChunksClaimingMoreThanTheFileAllocateNothing) {
    for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "eXIf", "pCAL", "sCAL", "prIv"}) {
        SCOPED_TRACE(type);
        Bytes png = pngStart(1, 1, 8, 6);
        chunk(&png, type, Bytes(20, 'a'), 754974757u);
        ASSERT_LE(png.size(), 128u);
        Taken taken;
        EXPECT_FALSE(decode(png, &taken));
        EXPECT_LT(taken.peak, 1 * 1 * 4 + kSmallConstants);
    }
}

// The chunks the pixels need are read; text and other ancillary chunks of a whole file are
// passed over, wherever they stand.
TEST_F(ImageClaims, AWholeFileStillDecodesWithItsTransparency) {
    Bytes png = pngStart(2, 1, 8, 3);
    chunk(&png, "tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
    chunk(&png, "PLTE", Bytes{10, 20, 30, 200, 100, 50});
    chunk(&png, "tRNS", Bytes{0x80});
    chunk(&png, "iTXt", Bytes{'T', 0, 0, 0, 0, 0, 'x'});
    chunk(&png, "IDAT", deflated(Bytes{0, 0, 1}));
    chunk(&png, "zTXt", Bytes{'Z', 0, 0, 0x78, 0x9C, 0x03, 0, 0, 0, 0, 1});
    chunk(&png, "IEND", Bytes());
    Taken taken;
    e2d::Image* image = nullptr;
    ASSERT_TRUE(decode(png, &taken, &image));
    ASSERT_EQ(e2d::PixelFormat::RGBA8888, image->getRenderFormat());
    ASSERT_EQ(8, image->getDataLen());
    const Bytes expected = {10, 20, 30, 0x80, 200, 100, 50, 255};
    EXPECT_EQ(expected, Bytes(image->getData(), image->getData() + 8));
    image->release();
}

Bytes jpeg(int width, int height, bool progressive, bool arithmetic) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.arith_code = arithmetic ? TRUE : FALSE;
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(static_cast<std::size_t>(width) * 3, 128);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// A JPEG's markers are passed over, never kept: a comment marker of the largest length the
// format allows, or an application marker claiming more than the file holds, costs nothing.
// What libjpeg takes follows the header's pixels: a progressive file keeps every block's
// coefficients until its last scan (two bytes a sample of each component).
TEST_F(ImageClaims, AJpegTakesWhatItsHeaderNeedsAndNothingForItsMarkers) {
    struct Case {
        const char* what;
        bool progressive;
        bool arithmetic;
        std::size_t bytesPerPixel;  // the pixels' 3, and the coefficients' 6 at most
    } cases[] = {{"baseline", false, false, 3}, {"progressive", true, false, 9}, {"arithmetic progressive", true, true, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int w = 640, h = 480;
        Bytes file = jpeg(w, h, c.progressive, c.arithmetic);
        Bytes comment = {0xFF, 0xFE, 0xFF, 0xFF};
        comment.resize(comment.size() + 65533, 'c');
        file.insert(file.begin() + 2, comment.begin(), comment.end());
        Taken taken;
        e2d::Image* image = nullptr;
        ASSERT_TRUE(decode(file, &taken, &image));
        image->release();
        EXPECT_LE(taken.peak, std::size_t(w) * h * c.bytesPerPixel + kSmallConstants);

        Bytes cut(file.begin(), file.begin() + 2);
        cut.insert(cut.end(), {0xFF, 0xE3, 0xFF, 0xFF});
        cut.resize(cut.size() + 100, 'a');
        EXPECT_FALSE(decode(cut, &taken));
        EXPECT_LT(taken.peak, kSmallConstants);
    }
}

// ASTC files the device cannot take are decoded through libastcenc, whose decoder for a
// block shape holds tables of tens of megabytes whatever the image. Files of 32 bytes can
// name two dozen shapes: the decoders of the few shapes used last are kept, not one of each.
TEST_F(ImageClaims, AstcDecodersAreKeptForAFewShapesOnly) {
    e2d::Image::setDeviceFormats(0);
    const int shapes[][2] = {{5, 4}, {6, 5}, {8, 5}, {8, 6}, {10, 5}, {10, 6}, {10, 8}, {12, 10}};
    // One void-extent block of one colour, valid for every block size.
    const unsigned char solid[16] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                     0x00, 0xFF, 0x80, 0x80, 0x40, 0x40, 0xFF, 0xFF};
    zvtest::AllocationWatch watch;
    std::size_t oneDecoder = 0;
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape[0] * 100 + shape[1]);
        Bytes file = {0x13, 0xAB, 0xA1, 0x5C, static_cast<unsigned char>(shape[0]), static_cast<unsigned char>(shape[1]),
                      1, 2, 0, 0, 2, 0, 0, 1, 0, 0};
        file.insert(file.end(), solid, solid + 16);
        Taken taken;
        e2d::Image* image = nullptr;
        ASSERT_TRUE(decode(file, &taken, &image));
        image->release();
        if (!oneDecoder) oneDecoder = watch.heldAboveStart();
    }
    ASSERT_GT(oneDecoder, 0u);
    EXPECT_LE(watch.heldAboveStart(), 4 * oneDecoder + kSmallConstants);
}

}  // namespace
