// Damaged image files of every kind: cut short anywhere, or with header fields set to
// hostile values. Each decode must fail cleanly (false, nothing read past the bytes given:
// the buffers are exactly their size, so the address sanitizer sees any over-read) or give an
// image whose sizes agree with its data.
#include "platform/engine2d/textures/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/android/AndroidLog.h"
#include "support/ImageToolFiles.h"
#include "support/TestFiles.h"

namespace {

using e2d::Image;
using e2d::PixelFormat;

std::string logText() {
    std::string text;
    for (const android::LogEntry& e : android::logEntries()) text += e.text + "\n";
    return text;
}

void setAstcOnDevice(bool on) { Image::setDeviceFormats(on ? uint64_t(0x3F) << 54 : 0); }

// Decodes `bytes` from a heap block of exactly their size; checks the image when it decodes.
bool decodeExact(const std::vector<unsigned char>& bytes, bool s3tc) {
    unsigned char* block = static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    Image* image = new Image();
    ssize_t n = static_cast<ssize_t>(bytes.size());
    bool ok = s3tc ? image->initWithS3TCData(block, n) : image->initWithImageData(block, n, true);
    if (ok) {
        EXPECT_GT(image->getWidth(), 0);
        EXPECT_GT(image->getHeight(), 0);
        EXPECT_NE(nullptr, image->getData());
        int bytesPerPixel = e2d::bytesPerPixelOf(image->getRenderFormat());
        if (image->keepsSourceBytes()) {
            // Compressed levels lie inside the bytes given.
            for (int i = 0; i < image->getNumberOfMipmaps(); ++i) {
                const Image::MipmapInfo& m = image->getMipmaps()[i];
                EXPECT_GE(m.address, block);
                EXPECT_LE(m.address + m.len, block + n);
            }
        } else if (bytesPerPixel > 0) {
            EXPECT_EQ(static_cast<ssize_t>(image->getWidth()) * image->getHeight() * bytesPerPixel, image->getDataLen());
        }
    }
    image->release();
    std::free(block);
    return ok;
}

class DamagedImages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        android::setLogEcho(false);
        s_dir = new testfiles::TempDir("zv_image_damage");
        const std::string d = s_dir->path() + "/";
        imagetools::Pixels rgba = imagetools::pattern(21, 13, 4), rgb = imagetools::pattern(21, 13, 3);
        s_ready = imagetools::writeWithConvert(rgba, d + "a.png", "", "PNG32:") &&
                  imagetools::writeWithConvert(rgba, d + "p.png", "-colors 20", "PNG8:") &&
                  imagetools::writeWithConvert(rgb, d + "a.jpg") &&
                  imagetools::writeWithConvert(rgb, d + "p.jpg", "-interlace JPEG") &&
                  imagetools::writeWithConvert(rgba, d + "a.tga", "-orient TopLeft") &&
                  imagetools::writeWithConvert(rgba, d + "r.tga", "-orient TopLeft -compress RLE") &&
                  imagetools::writeWithConvert(rgba, d + "1.dds", "-define dds:compression=dxt1") &&
                  imagetools::writeWithConvert(rgba, d + "5.dds", "-define dds:compression=dxt5") &&
                  imagetools::writeDxt3FromDxt5(d + "5.dds", rgba, d + "3.dds") &&
                  imagetools::writeWithConvert(rgb, d + "e.png", "", "PNG24:") &&
                  imagetools::etc1Encode(d + "e.png", d + "e.pkm") &&
                  imagetools::astcencCompress(d + "a.png", d + "6.astc", "6x6") &&
                  imagetools::astcencCompress(d + "a.png", d + "85.astc", "8x5");
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_ready) << "the outside tools could not make the test files";
        setAstcOnDevice(false);
    }
    void TearDown() override { setAstcOnDevice(false); }
    static std::vector<unsigned char> bytes(const std::string& name) {
        return imagetools::readBytes(s_dir->path() + "/" + name);
    }

    static testfiles::TempDir* s_dir;
    static bool s_ready;
};
testfiles::TempDir* DamagedImages::s_dir = nullptr;
bool DamagedImages::s_ready = false;

struct Kind {
    const char* name;
    bool s3tc;        // decoded through initWithS3TCData
    bool astcDevice;  // ASTC kept compressed
    std::size_t tail;  // bytes at the end that the pixels do not need
};

// PNG files go on after their image data (text chunks, the end chunk); those bytes are not
// needed for the pixels.
const std::size_t kAfterImageData = ~std::size_t(0);

std::size_t pngTail(const std::vector<unsigned char>& png) {
    std::size_t at = 8, end = 8;
    while (at + 12 <= png.size()) {
        std::size_t length = (std::size_t(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) end = at + 12 + length;
        at += 12 + length;
    }
    return png.size() - end;
}

const Kind kKinds[] = {
    {"a.png", false, false, kAfterImageData}, {"p.png", false, false, kAfterImageData}, {"a.jpg", false, false, 2}, {"p.jpg", false, false, 2},
    {"a.tga", false, false, 0},  {"r.tga", false, false, 0},  {"1.dds", true, false, 0},  {"3.dds", true, false, 0},
    {"5.dds", true, false, 0},   {"e.pkm", false, false, 0},  {"6.astc", false, false, 0}, {"6.astc", false, true, 0},
    {"85.astc", false, true, 0},
};

TEST_F(DamagedImages, WholeFilesDecode) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        setAstcOnDevice(k.astcDevice);
        EXPECT_TRUE(decodeExact(bytes(k.name), k.s3tc));
    }
}

TEST_F(DamagedImages, FilesCutShortFail) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        setAstcOnDevice(k.astcDevice);
        std::vector<unsigned char> whole = bytes(k.name);
        std::size_t tail = k.tail == kAfterImageData ? pngTail(whole) : k.tail;
        ASSERT_GT(whole.size(), tail + 1);
        // Every length through the headers, then lengths spread over the rest.
        std::vector<std::size_t> lengths;
        for (std::size_t n = 0; n < 200 && n + tail < whole.size(); ++n) lengths.push_back(n);
        for (std::size_t n = 200; n + tail < whole.size(); n += 1 + whole.size() / 97) lengths.push_back(n);
        lengths.push_back(whole.size() - tail - 1);
        for (std::size_t n : lengths) {
            std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            android::clearLog();
            EXPECT_FALSE(decodeExact(cut, k.s3tc)) << "cut to " << n << " of " << whole.size() << "\n" << logText();
        }
    }
}

TEST_F(DamagedImages, HeaderBytesSetToHostileValuesNeverCrash) {
    const unsigned char values[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        setAstcOnDevice(k.astcDevice);
        std::vector<unsigned char> whole = bytes(k.name);
        std::size_t header = k.s3tc ? 128 : 64;
        for (std::size_t at = 0; at < header && at < whole.size(); ++at) {
            for (unsigned char v : values) {
                std::vector<unsigned char> spoilt = whole;
                spoilt[at] = v;
                decodeExact(spoilt, k.s3tc);  // the checks inside hold whatever the outcome
            }
        }
    }
}

// Headers that claim far more than the file holds, each written by hand.
TEST_F(DamagedImages, SizesPastThePayloadAreRefusedWithALogLine) {
    auto le32 = [](std::vector<unsigned char>& b, std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    // A version 3 RGBA8888 header with 64 bytes after it.
    auto pvr3 = [&](uint32_t width, uint32_t height, uint32_t levels, uint32_t metadata) {
        std::vector<unsigned char> b(52 + 64, 0);
        le32(b, 0, 0x03525650);
        b[8] = 'r', b[9] = 'g', b[10] = 'b', b[11] = 'a', b[12] = b[13] = b[14] = b[15] = 8;
        le32(b, 24, height); le32(b, 28, width); le32(b, 44, levels); le32(b, 48, metadata);
        return b;
    };
    struct Case {
        const char* what;
        std::function<std::vector<unsigned char>()> make;
        bool s3tc;
    };
    const Case cases[] = {
        {"DDS 65535x65535", [&] { auto b = bytes("1.dds"); le32(b, 12, 65535); le32(b, 16, 65535); return b; }, true},
        {"DDS 16 levels", [&] { auto b = bytes("5.dds"); le32(b, 28, 16); return b; }, true},
        {"DDS 40 levels", [&] { auto b = bytes("5.dds"); le32(b, 28, 40); return b; }, true},
        {"PKM 65535 wide", [&] { auto b = bytes("e.pkm"); b[12] = b[13] = 0xFF; b[8] = 0xFF, b[9] = 0xFF; return b; }, false},
        {"ASTC 16M x 16M", [&] { auto b = bytes("6.astc"); b[7] = b[8] = b[9] = b[10] = b[11] = b[12] = 0xFF; return b; }, false},
        {"ASTC block 0", [&] { auto b = bytes("6.astc"); b[4] = 0; return b; }, false},
        {"ASTC volume", [&] { auto b = bytes("6.astc"); b[13] = 2; return b; }, false},
        {"TGA 65535x65535", [&] { auto b = bytes("a.tga"); b[12] = b[13] = b[14] = b[15] = 0xFF; return b; }, false},
        {"RLE TGA 65535x65535", [&] { auto b = bytes("r.tga"); b[12] = b[13] = b[14] = b[15] = 0xFF; return b; }, false},
        {"PVR3 huge", [&] { return pvr3(0x7FFFFFFF, 0x7FFFFFFF, 1, 0); }, false},
        {"PVR3 metadata past the end", [&] { return pvr3(2, 2, 0, 0xFFFFFFF0); }, false},
        {"PVR2 PVRTC 4096x4096", [&] {
             std::vector<unsigned char> b(52 + 32, 0);
             le32(b, 0, 52); le32(b, 4, 4096); le32(b, 8, 4096); le32(b, 16, 0x19);
             std::memcpy(&b[44], "PVR!", 4);
             return b;
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        android::clearLog();
        EXPECT_FALSE(decodeExact(c.make(), c.s3tc));
        EXPECT_GT(android::logCount(), 0u);
    }
    // A PNG or JPEG header claiming a huge picture is refused before any pixel memory.
    for (const char* name : {"a.png", "a.jpg"}) {
        SCOPED_TRACE(name);
        std::vector<unsigned char> b = bytes(name);
        if (name[2] == 'p') {
            // IHDR width and height (big-endian) at 16 and 20; the chunk's CRC is fixed up by
            // libpng's reader only if we let it, so it is recomputed here.
            b[16] = 0x00, b[17] = 0x00, b[18] = 0x7F, b[19] = 0xFF;
            b[20] = 0x00, b[21] = 0x00, b[22] = 0x7F, b[23] = 0xFF;
            uint32_t crc = 0xFFFFFFFFu;
            for (std::size_t i = 12; i < 29; ++i) {
                crc ^= b[i];
                for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
            }
            crc ^= 0xFFFFFFFFu;
            b[29] = static_cast<unsigned char>(crc >> 24), b[30] = static_cast<unsigned char>(crc >> 16);
            b[31] = static_cast<unsigned char>(crc >> 8), b[32] = static_cast<unsigned char>(crc);
        } else {
            // The frame header's height and width follow its marker, length and precision.
            for (std::size_t i = 2; i + 9 < b.size(); ++i) {
                if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
                    b[i + 5] = b[i + 7] = 0x7F, b[i + 6] = b[i + 8] = 0xFF;  // 32767 x 32767
                    break;
                }
            }
        }
        android::clearLog();
        EXPECT_FALSE(decodeExact(b, false));
        EXPECT_TRUE(android::logContains("cannot be in its")) << logText();
    }
}

TEST_F(DamagedImages, ArbitraryBytesAreNotTakenForTga) {
    std::vector<unsigned char> noise(4096);
    uint32_t state = 12345;
    for (int round = 0; round < 200; ++round) {
        for (unsigned char& c : noise) {
            state = state * 1664525u + 1013904223u;
            c = static_cast<unsigned char>(state >> 24);
        }
        noise[0] = 0x00;  // keep clear of the signatures that other decoders claim
        decodeExact(noise, false);
    }
    android::clearLog();
    std::vector<unsigned char> text(300, 'x');
    EXPECT_FALSE(decodeExact(text, false));
    EXPECT_TRUE(android::logContains("unsupport image format!"));
}

}  // namespace
