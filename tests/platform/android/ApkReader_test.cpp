// The application-package reader over a zip on disk, and the zip reading it shares.
#include "platform/android/ApkReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/android/ZipArchive.h"
#include "support/VfsFixtures.h"

using namespace vfstest;

namespace {

// Each test gets a fresh zip with a directory, a stored, a deflated and an empty entry. The
// package path is global to the reader, so TearDown clears it before the temporary folder goes.
class ApkReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both entries are far larger than the 4096-byte buffer of readAll: 70000 bytes take 18
        // reads and 50000 take 13, so reading on across calls is covered.
        stored = patternBytes(70000, 3);
        deflated = patternBytes(50000, 4);
        for (std::size_t i = 0; i < deflated.size(); i += 7) deflated[i] = 'a';  // something to compress
        zip = dir / "game.apk";
        ASSERT_TRUE(writeZipFile(zip, {{"assets/", {}, false},
                                       {"assets/stored.bin", stored, false},
                                       {"assets/deflated.bin", deflated, true},
                                       {"assets/empty.txt", {}, true}}));
        ASSERT_TRUE(apkSetPackagePath(zip.c_str()));
    }
    void TearDown() override { apkSetPackagePath(nullptr); }

    TempDir dir;
    std::string zip;
    Bytes stored, deflated;
};

// Reads until apkRead answers 0 or an error. An error thus gives a short result, which the
// comparison with the expected bytes catches.
Bytes readAll(ApkFile* f) {
    Bytes out;
    unsigned char buf[4096];
    int64_t n;
    while ((n = apkRead(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    return out;
}

TEST_F(ApkReaderTest, ReadsStoredAndDeflatedEntriesWhole) {
    for (auto c : {std::make_pair("assets/stored.bin", &stored), std::make_pair("assets/deflated.bin", &deflated)}) {
        SCOPED_TRACE(c.first);
        ApkFile* f = apkOpen(c.first);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(apkSize(f), static_cast<int64_t>(c.second->size()));
        EXPECT_EQ(readAll(f), *c.second);
        // Nothing is asked for, so a null buffer is accepted and the answer is 0; with a null file
        // the same call gives -1.
        EXPECT_EQ(apkRead(f, nullptr, 0), 0);
        apkClose(f);
    }
    // An empty entry is still a file: it opens, has size 0 and is at its end from the start.
    ApkFile* e = apkOpen("assets/empty.txt");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(apkSize(e), 0);
    unsigned char b;
    EXPECT_EQ(apkRead(e, &b, 1), 0);
    apkClose(e);
}

// The same steps run on both kinds of entry, as a deflated one must seek like a stored one,
// backwards too.
TEST_F(ApkReaderTest, SeeksLikeAFile) {
    for (const char* name : {"assets/stored.bin", "assets/deflated.bin"}) {
        SCOPED_TRACE(name);
        const Bytes& want = std::string(name) == "assets/stored.bin" ? stored : deflated;
        ApkFile* f = apkOpen(name);
        ASSERT_NE(f, nullptr);
        int64_t size = apkSize(f);
        EXPECT_EQ(apkSeek(f, 1000, SEEK_SET), 1000);
        // 1000 + 24 = 1024, and the read of 16 bytes must then match bytes 1024 to 1039.
        EXPECT_EQ(apkSeek(f, 24, SEEK_CUR), 1024);
        unsigned char buf[16];
        ASSERT_EQ(apkRead(f, buf, 16), 16);
        EXPECT_EQ(Bytes(buf, buf + 16), Bytes(want.begin() + 1024, want.begin() + 1040));
        EXPECT_EQ(apkSeek(f, -10, SEEK_END), size - 10);
        EXPECT_EQ(apkRead(f, buf, 16), 10);  // stops at the end
        EXPECT_EQ(Bytes(buf, buf + 10), Bytes(want.end() - 10, want.end()));
        EXPECT_EQ(apkSeek(f, -1, SEEK_SET), -1);  // refused, position kept
        // The read before had stopped at the end, so the refused seek must leave the position at
        // size.
        EXPECT_EQ(apkSeek(f, 0, SEEK_CUR), size);
        EXPECT_EQ(apkSeek(f, 0, 42), -1);
        // Going past the end is allowed: for the stored entry the position becomes 70005.
        EXPECT_EQ(apkSeek(f, 5, SEEK_END), size + 5);  // past the end reads nothing
        EXPECT_EQ(apkRead(f, buf, 16), 0);
        apkClose(f);
    }
}

// A name that can't be opened gives a null file, and a null file answers -1 to the other calls.
TEST_F(ApkReaderTest, OpensOnlyFilesThatExist) {
    EXPECT_EQ(apkOpen("assets/missing.bin"), nullptr);
    EXPECT_EQ(apkOpen("assets/"), nullptr);            // a directory entry
    EXPECT_EQ(apkOpen("Assets/stored.bin"), nullptr);  // zip names are case-sensitive
    EXPECT_EQ(apkOpen(""), nullptr);
    EXPECT_EQ(apkOpen(nullptr), nullptr);
    EXPECT_EQ(apkSize(nullptr), -1);
    EXPECT_EQ(apkRead(nullptr, nullptr, 0), -1);
}

// Files opened earlier must not depend on the current package: both are read whole after it was
// cleared, while a new open fails.
TEST_F(ApkReaderTest, OpenFilesOutliveAChangeOfPackage) {
    ApkFile* f = apkOpen("assets/stored.bin");
    ApkFile* g = apkOpen("assets/deflated.bin");
    ASSERT_TRUE(f && g);
    EXPECT_TRUE(apkSetPackagePath(nullptr));
    EXPECT_EQ(apkOpen("assets/stored.bin"), nullptr);
    EXPECT_EQ(readAll(f), stored);
    EXPECT_EQ(readAll(g), deflated);
    apkClose(f);
    apkClose(g);
}

// A failed change doesn't go back to the package SetUp had set; the path is empty afterwards and
// its entries can't be opened.
TEST_F(ApkReaderTest, RefusesAFileThatIsNotAZip) {
    std::string bogus = dir / "bogus.apk";
    ASSERT_TRUE(writeFileBytes(bogus, bytesOf("this is not a zip file at all")));
    EXPECT_FALSE(apkSetPackagePath(bogus.c_str()));
    EXPECT_STREQ(apkGetPackagePath(), "");
    EXPECT_EQ(apkOpen("assets/stored.bin"), nullptr);
    EXPECT_FALSE(apkSetPackagePath((dir / "nowhere.apk").c_str()));
}

TEST_F(ApkReaderTest, DamagedDeflatedEntryIsNotOpened) {
    // One deflated entry; spoil bytes in the middle of its compressed data.
    std::string bad = dir / "bad.apk";
    ASSERT_TRUE(writeZipFile(bad, {{"assets/d.bin", deflated, true}}));
    // "r+b" overwrites in place, so the file keeps its length and the zip directory its offsets.
    std::FILE* f = std::fopen(bad.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    // 30 bytes of fixed header and 12 of the name "assets/d.bin" come first, so the junk starts
    // 200 bytes into the packed data, at offset 242.
    std::fseek(f, 30 + 12 + 200, SEEK_SET);  // local header, name, then data
    unsigned char junk[64];
    for (unsigned char& c : junk) c = 0x5A;
    std::fwrite(junk, 1, sizeof junk, f);
    std::fclose(f);
    // The package itself is still accepted, since the zip's directory at the end is intact. The
    // damage shows when the entry is opened, not at a later read.
    ASSERT_TRUE(apkSetPackagePath(bad.c_str()));
    EXPECT_EQ(apkOpen("assets/d.bin"), nullptr);
}

TEST(ZipArchiveTest, ListsEntriesAndReadsWithNul) {
    TempDir dir;
    std::string zip = dir / "z.zip";
    ASSERT_TRUE(
        writeZipFile(zip, {{"a/", {}, false}, {"a/b.txt", bytesOf("hello"), true}, {"c.txt", bytesOf("x"), false}}));
    ZipArchive z;
    ASSERT_TRUE(z.open(zip.c_str()));
    ASSERT_EQ(z.entryCount(), 3u);
    EXPECT_TRUE(z.entryAt(0).isDirectory);
    EXPECT_EQ(z.entryAt(1).name, "a/b.txt");
    EXPECT_EQ(z.entryAt(1).unpackedSize, 5u);
    EXPECT_FALSE(z.entryAt(1).isDirectory);
    EXPECT_EQ(z.findEntry("c.txt"), 2);
    EXPECT_EQ(z.findEntry("C.txt"), -1);
    // Starts at a wrong value, so readEntry has to set it.
    std::size_t size = 99;
    // The last argument asks for a NUL after the data, which EXPECT_STREQ needs; the size of 5
    // doesn't count it. The caller owns the block and gives it back with std::free.
    unsigned char* data = z.readEntry(1, &size, true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_STREQ(reinterpret_cast<char*>(data), "hello");
    std::free(data);
    EXPECT_EQ(z.readEntry(0, &size), nullptr);  // a directory has no bytes
    // Only indexes 0 to 2 exist here, and one beyond them gives null.
    EXPECT_EQ(z.readEntry(7, &size), nullptr);
    // Piecewise reading of one entry.
    ASSERT_TRUE(z.openEntry(1));
    char buf[3];
    // Five bytes in pieces of three come as 3, then 2, and 0 marks the end.
    EXPECT_EQ(z.readOpenEntry(buf, 3), 3);
    EXPECT_EQ(z.readOpenEntry(buf, 3), 2);
    EXPECT_EQ(z.readOpenEntry(buf, 3), 0);
    EXPECT_TRUE(z.closeEntry());
}

}  // namespace
