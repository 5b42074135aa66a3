// Streams over plain files and application-package files, keyed and not.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/android/ApkReader.h"
#include "base/FileNameHash.h"
#include "storage/vfs/Vfs.h"
#include "support/VfsFixtures.h"

using namespace vfstest;

namespace {

// One stream source per case. SetUp checks `kind` and `keyed` against the opened stream, so a file
// found in the wrong mount fails before the test body runs.
struct StreamCase {
    const char* label;
    const char* name;
    uint32_t kind;
    bool keyed;
};
// gtest finds this by argument-dependent lookup and prints the label instead of the struct's raw
// bytes.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.label; }

class VfsFileStreamTest : public ::testing::TestWithParam<StreamCase> {
protected:
    // Built once for all cases, since the tests only read from it. The state is static and held by
    // pointer so that TearDownTestSuite decides when it is destroyed.
    static void SetUpTestSuite() {
        tmp = new TempDir();
        // The same content lies behind all five names. Its length is a multiple of neither 4 nor
        // 7, so sequential reads of 7 bytes end in a short piece: 10007 = 1429 x 7 + 4.
        content = new Bytes(patternBytes(10007, 9));
        std::string plain = *tmp / "plain/";
        std::string keyed = *tmp / "keyed/";
        writeFileBytes(plain + "data/file.bin", *content);
        writeKeyedFile(keyed, "data/keyed.bin", "dir key", *content);
        std::string apk = *tmp / "game.apk";
        writeZipFile(apk, {{"assets/x/apkstored.bin", *content, false},
                           {"assets/x/apkdeflated.bin", *content, true},
                           {"assets/k/" + keyedRelativePath("data/apkkeyed.bin", "apk key"),
                            scrambleBytes(*content, "apk key"), true}});
        apkSetPackagePath(apk.c_str());
        table = new VfsTestTable();
        vfsMount(*table, plain.c_str(), true, "", false, false);
        vfsMount(*table, keyed.c_str(), true, "dir key", false, false);
        vfsMount(*table, "assets/x/", true, "", true, true);
        vfsMount(*table, "assets/k/", true, "apk key", true, true);
    }
    static void TearDownTestSuite() {
        // The package path is global; resetting it keeps later tests from reading this archive.
        apkSetPackagePath(nullptr);
        delete table;
        delete content;
        delete tmp;
    }
    void SetUp() override {
        ASSERT_TRUE(vfsOpenStream(*table, GetParam().name, &s));
        ASSERT_EQ(s.kind, GetParam().kind);
        ASSERT_EQ(s.key != 0, GetParam().keyed);
    }
    void TearDown() override {
        // Runs after each test, so the bodies must leave `s` open.
        EXPECT_EQ(vfsCloseStream(&s), 1);
        EXPECT_EQ(s.handle, nullptr);
    }
    Bytes slice(std::size_t at, std::size_t n) const { return Bytes(content->begin() + at, content->begin() + at + n); }

    static TempDir* tmp;
    static Bytes* content;
    static VfsTestTable* table;
    VfsReadStream s;
};
TempDir* VfsFileStreamTest::tmp;
Bytes* VfsFileStreamTest::content;
VfsTestTable* VfsFileStreamTest::table;

TEST_P(VfsFileStreamTest, SequentialReadsDeliverThePlainBytes) {
    EXPECT_EQ(vfsStreamSize(&s), static_cast<int64_t>(content->size()));
    EXPECT_EQ(vfsStreamTell(&s), 0);
    Bytes got;
    unsigned char buf[7];  // pieces that cross every phase of the key
    int64_t n;
    while ((n = vfsStreamRead(&s, buf, sizeof buf)) > 0) got.insert(got.end(), buf, buf + n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(got, *content);
    EXPECT_EQ(vfsStreamTell(&s), static_cast<int64_t>(content->size()));
}

TEST_P(VfsFileStreamTest, ReadAtAnyOffsetDescramblesByFileOffset) {
    struct At {
        std::size_t offset, length;
    } reads[] = {{6, 1}, {6, 13}, {0, 4}, {1, 9}, {4093, 100}, {10000, 7}, {3, 1}};
    // The key repeats every 4 bytes, and these offsets start at each phase: 0 and 10000 at 0, 1
    // and 4093 at 1, 6 at 2, 3 at 3. The order jumps backwards too, so the phase must come from
    // the offset and not from the bytes read so far.
    for (const At& r : reads) {
        Bytes buf(r.length);
        ASSERT_EQ(vfsStreamReadAt(&s, static_cast<int64_t>(r.offset), buf.data(), r.length),
                  static_cast<int64_t>(r.length))
            << r.offset;
        EXPECT_EQ(buf, slice(r.offset, r.length)) << r.offset;
        EXPECT_EQ(vfsStreamTell(&s), static_cast<int64_t>(r.offset + r.length));
    }
    // Past the end: what is there, then nothing.
    unsigned char buf[16];
    // 10007 - 10000 leaves 7 bytes. An offset past the end gives 0, while a negative one is an
    // error and gives a negative result.
    EXPECT_EQ(vfsStreamReadAt(&s, 10000, buf, sizeof buf), 7);
    EXPECT_EQ(vfsStreamReadAt(&s, 20000, buf, sizeof buf), 0);
    EXPECT_LT(vfsStreamReadAt(&s, -1, buf, sizeof buf), 0);
}

TEST_P(VfsFileStreamTest, SeekThenReadContinuesAtTheTarget) {
    unsigned char buf[5];
    ASSERT_EQ(vfsStreamSeek(&s, 2001, SEEK_SET), 0);
    ASSERT_EQ(vfsStreamRead(&s, buf, 5), 5);
    EXPECT_EQ(Bytes(buf, buf + 5), slice(2001, 5));
    // The read moved the position from 2001 to 2006, and SEEK_CUR counts from there: 2006 + 10 =
    // 2016.
    ASSERT_EQ(vfsStreamSeek(&s, 10, SEEK_CUR), 0);
    EXPECT_EQ(vfsStreamTell(&s), 2016);
    ASSERT_EQ(vfsStreamRead(&s, buf, 5), 5);
    EXPECT_EQ(Bytes(buf, buf + 5), slice(2016, 5));
    ASSERT_EQ(vfsStreamSeek(&s, -3, SEEK_END), 0);
    // Position 10004 leaves 3 of the 5 bytes asked for; the next read gives 0.
    EXPECT_EQ(vfsStreamRead(&s, buf, 5), 3);
    EXPECT_EQ(Bytes(buf, buf + 3), slice(content->size() - 3, 3));
    EXPECT_EQ(vfsStreamRead(&s, buf, 5), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, VfsFileStreamTest,
                         ::testing::Values(StreamCase{"plainFile", "data/file.bin", kVfsStreamFile, false},
                                           StreamCase{"keyedFile", "data/keyed.bin", kVfsStreamFile, true},
                                           StreamCase{"apkStored", "apkstored.bin", kVfsStreamAppPackage, false},
                                           StreamCase{"apkDeflated", "apkdeflated.bin", kVfsStreamAppPackage, false},
                                           StreamCase{"apkKeyed", "data/APKKEYED.bin", kVfsStreamAppPackage, true}),
                         [](const ::testing::TestParamInfo<StreamCase>& i) { return std::string(i.param.label); });

// 6 % 4 = 2, so the byte at offset 6 is combined with key byte 2, counted from the lowest. Reading
// it alone shows that the key does not restart at the beginning of a read.
TEST(VfsFileStream, KeyedReadAtOffsetSixUsesKeyByteTwo) {
    TempDir tmp;
    Bytes plain = bytesOf("0123456789");
    std::string path = writeKeyedFile(tmp.pathWithSlash(), "k.txt", "six", plain);
    VfsTestTable table;
    ASSERT_EQ(vfsMount(table, tmp.pathWithSlash().c_str(), true, "six", false, false), 1);
    VfsReadStream s;
    ASSERT_TRUE(vfsOpenStream(table, "k.txt", &s));
    unsigned char c = 0;
    ASSERT_EQ(vfsStreamReadAt(&s, 6, &c, 1), 1);
    EXPECT_EQ(c, '6');
    // What lies on disk at offset 6 is '6' XOR the key's third byte.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 6, SEEK_SET);
    int raw = std::fgetc(f);
    std::fclose(f);
    // XOR undoes itself, so the raw byte XOR '6' leaves the key byte; shifting the hash right by
    // 16 selects byte 2.
    EXPECT_EQ(raw ^ '6', static_cast<int>((hashFileName("six") >> 16) & 0xFF));
    vfsCloseStream(&s);
}

// A default-constructed stream acts as a closed one. Failure values differ by call: the two byte
// reads give a negative number, the block read 0 and the seek -1, while closing still succeeds.
TEST(VfsFileStream, ClosedOrEmptyStreamsFailCleanly) {
    VfsReadStream s;
    unsigned char buf[4];
    EXPECT_LT(vfsStreamRead(&s, buf, 4), 0);
    EXPECT_LT(vfsStreamReadAt(&s, 0, buf, 4), 0);
    EXPECT_EQ(vfsStreamReadBlock(&s, 0, buf, 4), 0);
    EXPECT_EQ(vfsStreamSeek(&s, 0, SEEK_SET), -1);
    EXPECT_EQ(vfsCloseStream(&s), 1);
    EXPECT_LT(vfsStreamRead(nullptr, buf, 4), 0);
}

}  // namespace
