// Package slots: mounts, whole-file reads beside directories, entry streams of every kind,
// and the global package of the 3D table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/android/AndroidLog.h"
#include "platform/android/ApkReader.h"
#include "base/FileNameHash.h"
#include "storage/package/GlobalPackage.h"
#include "storage/package/Package.h"
#include "storage/vfs/Vfs.h"
#include "storage/vfs/VfsSlotPath.h"
#include "support/VfsFixtures.h"

using namespace vfstest;

namespace {

class VfsPackageTest : public ::testing::Test {
protected:
    TempDir tmp;
    VfsTestTable table;
};

TEST_F(VfsPackageTest, OneSearchOverEverySlotKindWithOneHashPerLookup) {
    // Front, in mount order: keyed K1, package P, keyed K2. Back, in mount order: a keyed
    // directory A inside the application package, then plain B (so B is searched before A).
    // File names tell where each file lives.
    std::string k1 = tmp / "k1/", k2 = tmp / "k2/", b = tmp / "b/", pak = tmp / "p.pak", apk = tmp / "game.apk";
    makeDirs(k1);
    // The letters in a name tell which places hold it and the content tells which one won: k1p.txt
    // is in K1 and P, and must read as "k1" because K1 is mounted first.
    writeKeyedFile(k1, "in/k1p.txt", "one", bytesOf("k1"));
    writeKeyedFile(k2, "in/k2only.txt", "two", bytesOf("k2"));
    writeKeyedFile(k2, "in/pk2.txt", "two", bytesOf("k2"));
    writeFileBytes(b + "in/pb.txt", bytesOf("b"));
    writeFileBytes(b + "in/bonly.txt", bytesOf("b"));
    writeFileBytes(b + "in/ba.txt", bytesOf("b"));
    ASSERT_TRUE(writeVfsPackage(pak, {{"in/k1p.txt", bytesOf("p"), kCodecZlib},
                                      {"in/pk2.txt", bytesOf("p"), kCodecLz4Block},
                                      {"in/pb.txt", bytesOf("p"), kCodecPlain},
                                      {"In/Mixed.TXT", bytesOf("p mixed"), kCodecLz4Chunked}}));
    ASSERT_TRUE(writeZipFile(
        apk, {{"assets/A/" + keyedRelativePath("in/aonly.txt", "apk"), scrambleBytes(bytesOf("a"), "apk"), true},
              {"assets/A/" + keyedRelativePath("in/ba.txt", "apk"), scrambleBytes(bytesOf("a"), "apk"), false}}));
    ASSERT_TRUE(apkSetPackagePath(apk.c_str()));
    ASSERT_EQ(vfsMount(table, k1.c_str(), true, "one", false, false), 1);
    ASSERT_EQ(vfsMount(table, pak.c_str(), true, "ignored", true, true), 1);  // still the next front slot
    ASSERT_EQ(vfsMount(table, k2.c_str(), true, "two", false, false), 1);
    ASSERT_EQ(vfsMount(table, "assets/A/", true, "apk", true, true), 1);
    ASSERT_EQ(vfsMount(table, b.c_str(), true, "", true, false), 1);
    // Slot 0 is K1, so the package took front slot 1 although it was mounted with the flags that
    // send A to the back.
    EXPECT_NE(table.get()->slots[1].package, nullptr);

    // Static, so the lambda needs no capture and can convert to the plain function pointer of the
    // hook.
    static int calls;
    vfsNameHashFunction = [](const char* n) {
        ++calls;
        return hashFileName(n);
    };
    // The two expectations differ only for the names found in A alone: a stream reaches the
    // application package and a whole-file read does not.
    struct Case {
        const char* name;
        const char* whole;  // whole-file reads do not reach the application package
        const char* stream;
    } cases[] = {
        {"in/k1p.txt", "k1", "k1"},
        {"in/pk2.txt", "p", "p"},
        {"in/pb.txt", "p", "p"},
        {"in/k2only.txt", "k2", "k2"},
        {"IN/K2ONLY.TXT", "k2", "k2"},
        {"in/bonly.txt", "b", "b"},
        {"in/ba.txt", "b", "b"},
        {"in/aonly.txt", "<none>", "a"},
        {"In/AOnly.TXT", "<none>", "a"},
        {"IN/MIXED.txt", "p mixed", "p mixed"},
        {"in/mixed.txt", "p mixed", "p mixed"},
        {"in/none.txt", "<none>", "<none>"},
    };
    for (const Case& c : cases) {
        calls = 0;
        EXPECT_EQ(vfsReadText(table, c.name), c.whole) << c.name;
        // One hash serves all slots, even for in/none.txt, which is searched for everywhere and
        // not found.
        EXPECT_EQ(calls, 1) << c.name;
        calls = 0;
        EXPECT_EQ(vfsStreamText(table, c.name), c.stream) << c.name;
        EXPECT_EQ(calls, 1) << c.name;
    }
    // The hook is global; left in place it would go on counting in later tests.
    vfsNameHashFunction = hashFileName;
    apkSetPackagePath(nullptr);
}

TEST_F(VfsPackageTest, WholeFileReadFromAPackageWithNul) {
    std::string pak = tmp / "n.pak";
    ASSERT_TRUE(writeVfsPackage(pak, {{"a.txt", bytesOf("abc"), kCodecLz4Block}}));
    ASSERT_EQ(vfsMount(table, pak.c_str(), true, "", false, false), 1);
    std::size_t size = 0;
    // The last argument asks for a NUL behind the data. It is not part of the size, which stays 3,
    // but the string comparison below depends on it.
    unsigned char* data = vfsReadFileData(table, "a.txt", &size, true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_STREQ(reinterpret_cast<char*>(data), "abc");
    // The caller owns the buffer and releases it with free, not delete.
    std::free(data);
}

TEST_F(VfsPackageTest, WritableMountCreatesAMissingArchiveOnly) {
    std::string fresh = tmp / "fresh.pak";
    ASSERT_EQ(vfsMount(table, fresh.c_str(), false, "", false, false), 1);
    struct stat st;
    EXPECT_EQ(stat(fresh.c_str(), &st), 0);
    // The third argument of vfsMount is the read-only flag; with false the package stays open for
    // writing.
    EXPECT_FALSE(table.get()->slots[0].package->isReadOnly());

    // An archive of another version opens read-only but not writable; a writable mount must
    // refuse it rather than create an empty archive over it.
    std::string old = tmp / "old.pak";
    ASSERT_TRUE(writeVfsPackage(old, {{"keep.txt", bytesOf("precious"), kCodecZlib}}));
    {
        // The block closes the file before the mount, so the changed bytes are on disk when the
        // archive is opened.
        std::FILE* f = std::fopen(old.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fseek(f, 4, SEEK_SET);
        std::fwrite("0600", 1, 4, f);
        std::fclose(f);
    }
    // Taken after the edit, so the comparison below covers only what the refused mount might do to
    // the file.
    std::string before = readFileText(old);
    android::clearLog();
    EXPECT_EQ(vfsMount(table, old.c_str(), false, "", false, false), 0);
    EXPECT_TRUE(android::logContains("cannot be opened writable"));
    EXPECT_EQ(readFileText(old), before);
    // A refused mount uses up no slot: the count is still the one from fresh.pak.
    EXPECT_EQ(table.get()->frontCount.load(), 1);
    ASSERT_EQ(vfsMount(table, old.c_str(), true, "", false, false), 1);
    EXPECT_EQ(vfsReadText(table, "keep.txt"), "precious");

    // Neither readable nor creatable.
    EXPECT_EQ(vfsMount(table, (tmp / "no/such/dir/x.pak").c_str(), false, "", false, false), 0);
    // Read-only, so a missing archive is an error and is not created.
    EXPECT_EQ(vfsMount(table, (tmp / "absent.pak").c_str(), true, "", false, false), 0);
    EXPECT_EQ(table.get()->frontCount.load(), 2);
}

TEST_F(VfsPackageTest, FullTableRefusesAPackageWithoutCreatingIt) {
    std::string d = tmp / "d/";
    makeDirs(d);
    // The same directory may be mounted many times; each mount takes a slot of its own until all
    // kVfsSlotCount are in use.
    for (int i = 0; i < kVfsSlotCount; ++i) ASSERT_EQ(vfsMount(table, d.c_str(), true, "", true, false), 1);
    std::string pak = tmp / "late.pak";
    // With a free slot this writable mount would create late.pak, so the table has to be checked
    // for room before the archive is touched.
    EXPECT_EQ(vfsMount(table, pak.c_str(), false, "", false, false), 0);
    struct stat st;
    EXPECT_NE(stat(pak.c_str(), &st), 0);
}

TEST(VfsGlobalPackage, IsTheFirstFrontSlotOfThe3DTableWhenItIsAPackage) {
    TempDir tmp;
    // Relies on the 3D table being empty at the start. The tables used here are global, unlike
    // VfsTestTable, so this test has to restore them itself.
    EXPECT_EQ(zp::getGlobalPackage(), nullptr);
    std::string d = tmp / "dir/";
    makeDirs(d);
    std::string pak = tmp / "global.pak";
    ASSERT_EQ(vfsMount(&vfsTable2D, pak.c_str(), false, "", false, false), 1);  // another table: not global
    EXPECT_EQ(zp::getGlobalPackage(), nullptr);
    // A directory in front slot 0 means there is no global package.
    ASSERT_EQ(vfsMount(&vfsTable3D, d.c_str(), true, "", false, false), 1);  // a directory first: none
    EXPECT_EQ(zp::getGlobalPackage(), nullptr);
    // The package is closed by hand while the slot still has its pointer; only then are both
    // tables reset for the second half.
    zp::closePackage(vfsTable2D.slots[0].package);
    vfsInit(&vfsTable2D);
    vfsInit(&vfsTable3D);

    ASSERT_EQ(vfsMount(&vfsTable3D, pak.c_str(), false, "", false, false), 1);
    ASSERT_EQ(vfsMount(&vfsTable3D, (tmp / "second.pak").c_str(), false, "", false, false), 1);
    // With two packages mounted the first slot counts, not the latest mount.
    EXPECT_EQ(zp::getGlobalPackage(), vfsTable3D.slots[0].package);
    zp::closePackage(vfsTable3D.slots[0].package);
    zp::closePackage(vfsTable3D.slots[1].package);
    vfsInit(&vfsTable3D);
}

// ---- entry streams ------------------------------------------------------------------

class VfsEntryStreamTest : public ::testing::Test {
protected:
    // The sizes sit around the chunk size of 0x20000: `exact` fills one chunk, `justOver` needs a
    // second for one byte, and `several` takes three full chunks and 777 bytes. Each pattern has
    // its own seed, so bytes from a wrong entry show up.
    void SetUp() override {
        small = patternBytes(5000, 1);
        exact = patternBytes(0x20000, 2);
        justOver = patternBytes(0x20001, 3);
        several = patternBytes(3 * 0x20000 + 777, 4);
        pak = tmp / "streams.pak";
        bigPlain = patternBytes(0x20001, 5);
        ASSERT_TRUE(writeVfsPackage(pak, {{"plain.bin", small, kCodecPlain},
                                          {"bigplain.bin", bigPlain, kCodecPlain},
                                          {"neighbour.bin", bytesOf("NEIGHBOUR"), kCodecPlain},
                                          {"zlib.bin", small, kCodecZlib},
                                          {"block.bin", small, kCodecLz4Block},
                                          {"exact.bin", exact, kCodecLz4Chunked},
                                          {"justover.bin", justOver, kCodecLz4Chunked},
                                          {"several.bin", several, kCodecLz4Chunked}}));
        ASSERT_EQ(vfsMount(table, pak.c_str(), true, "", false, false), 1);
    }
    // Returns the stream by value; the caller must close it once.
    VfsReadStream open(const char* name) {
        VfsReadStream s;
        EXPECT_TRUE(vfsOpenStream(table, name, &s)) << name;
        return s;
    }
    // Decodes a chunked entry from front to back and joins the pieces.
    static Bytes readChunks(VfsReadStream* s) {
        Bytes out;
        Bytes buf(kVfsChunkSize);
        for (uint32_t i = 0; static_cast<int64_t>(out.size()) < s->size; ++i) {
            // A full chunk, except at the end: for several.bin the fourth pass wants 393993 -
            // 393216 = 777 bytes.
            int want = static_cast<int>(std::min<int64_t>(kVfsChunkSize, s->size - static_cast<int64_t>(out.size())));
            int n = vfsStreamReadBlock(s, i, buf.data(), want);
            // Stops at the first wrong count; after a failed chunk the loop condition could stay
            // true for good.
            if (n != want) {
                ADD_FAILURE() << "chunk " << i << " gave " << n;
                break;
            }
            out.insert(out.end(), buf.begin(), buf.begin() + n);
        }
        return out;
    }

    TempDir tmp;
    VfsTestTable table;
    std::string pak;
    Bytes small, exact, justOver, several, bigPlain;
};

// The kind depends on the size as well as the codec: exact.bin is packed as chunked but fits one
// chunk and opens as a single block, while one byte more makes it kVfsStreamEntryChunks.
TEST_F(VfsEntryStreamTest, KindsFollowTheEntryEncoding) {
    struct Case {
        const char* name;
        uint32_t kind;
        int64_t size;
        bool hasIndex;
    } cases[] = {
        {"plain.bin", kVfsStreamPlainEntry, 5000, false},
        {"zlib.bin", kVfsStreamEntryBlock, 5000, true},
        {"block.bin", kVfsStreamEntryBlock, 5000, true},
        {"exact.bin", kVfsStreamEntryBlock, 0x20000, true},
        {"justover.bin", kVfsStreamEntryChunks, 0x20001, true},
        {"several.bin", kVfsStreamEntryChunks, 3 * 0x20000 + 777, true},
    };
    for (const Case& c : cases) {
        VfsReadStream s = open(c.name);
        EXPECT_EQ(s.kind, c.kind) << c.name;
        EXPECT_EQ(vfsStreamSize(&s), c.size) << c.name;
        EXPECT_EQ(s.key, 0u);
        // The stream borrows the mounted package. Closing clears only the stream's pointer, and
        // the next case opens from the same package.
        EXPECT_EQ(s.handle, table.get()->slots[0].package);
        EXPECT_EQ(s.entryIndex >= 0, c.hasIndex) << c.name;
        EXPECT_EQ(s.chunks != nullptr, c.kind == kVfsStreamEntryChunks) << c.name;
        EXPECT_GE(s.dataOffset, 64u);
        vfsCloseStream(&s);
        EXPECT_EQ(s.handle, nullptr);
        EXPECT_EQ(s.chunks, nullptr);
    }
}

TEST_F(VfsEntryStreamTest, OneBlockEntriesDecodeWholeIntoABufferThatHoldsThem) {
    for (auto c : {std::make_pair("zlib.bin", &small), std::make_pair("block.bin", &small),
                   std::make_pair("exact.bin", &exact)}) {
        SCOPED_TRACE(c.first);
        VfsReadStream s = open(c.first);
        // 16 spare bytes set to 0xEE; the last must survive, which shows that decoding does not
        // fill the whole capacity.
        Bytes buf(c.second->size() + 16, 0xEE);
        ASSERT_EQ(vfsStreamRead(&s, buf.data(), buf.size()), static_cast<int64_t>(c.second->size()));
        EXPECT_EQ(Bytes(buf.begin(), buf.begin() + static_cast<long>(c.second->size())), *c.second);
        EXPECT_EQ(buf.back(), 0xEE);
        // A buffer one byte short fails and is not written to.
        Bytes shortBuf(c.second->size() - 1, 0xAB);
        EXPECT_LT(vfsStreamRead(&s, shortBuf.data(), shortBuf.size()), 0);
        EXPECT_EQ(shortBuf, Bytes(c.second->size() - 1, 0xAB));
        vfsCloseStream(&s);
    }
}

TEST_F(VfsEntryStreamTest, ChunkedEntriesDecodeChunkByChunk) {
    {
        // 0x20001 bytes: two chunks, a table count of 3, the second chunk one byte.
        VfsReadStream s = open("justover.bin");
        ASSERT_NE(s.chunks, nullptr);
        Bytes buf(kVfsChunkSize);
        // Chunk 1 holds 0x20001 - 0x20000 = 1 byte, so a capacity of 1 is enough. Reading it
        // before chunk 0 shows that it needs no earlier data.
        EXPECT_EQ(vfsStreamReadBlock(&s, 1, buf.data(), 1), 1);
        EXPECT_EQ(buf[0], justOver.back());
        EXPECT_EQ(vfsStreamReadBlock(&s, 0, buf.data(), kVfsChunkSize), static_cast<int>(kVfsChunkSize));
        EXPECT_EQ(Bytes(buf.begin(), buf.end()), Bytes(justOver.begin(), justOver.begin() + kVfsChunkSize));
        EXPECT_EQ(vfsStreamReadBlock(&s, 2, buf.data(), kVfsChunkSize), 0);  // no third chunk
        // The largest index: adding 1 to it in 32 bits wraps to 0, so a range check written that
        // way would let it through.
        EXPECT_EQ(vfsStreamReadBlock(&s, 0xFFFFFFFFu, buf.data(), kVfsChunkSize), 0);
        // A capacity smaller than the chunk does not decode.
        EXPECT_LT(vfsStreamReadBlock(&s, 0, buf.data(), 100), 0);
        vfsCloseStream(&s);
    }
    VfsReadStream s = open("several.bin");
    EXPECT_EQ(readChunks(&s), several);
    // Out of order too: chunks are independent.
    Bytes buf(kVfsChunkSize);
    // Four chunks, numbered 0 to 3; the last has the 777 bytes left over.
    ASSERT_EQ(vfsStreamReadBlock(&s, 3, buf.data(), kVfsChunkSize), 777);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 777), Bytes(several.end() - 777, several.end()));
    ASSERT_EQ(vfsStreamReadBlock(&s, 1, buf.data(), kVfsChunkSize), static_cast<int>(kVfsChunkSize));
    EXPECT_EQ(buf, Bytes(several.begin() + kVfsChunkSize, several.begin() + 2 * kVfsChunkSize));
    vfsCloseStream(&s);
}

TEST_F(VfsEntryStreamTest, PlainEntriesReadInPiecesAndStopAtTheirEnd) {
    VfsReadStream s = open("plain.bin");
    Bytes got;
    // Does not divide 5000: fifteen full reads give 4995 bytes and the sixteenth gives 5.
    unsigned char buf[333];
    int64_t n;
    while ((n = vfsStreamRead(&s, buf, sizeof buf)) > 0) got.insert(got.end(), buf, buf + n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(got, small);  // and not a byte of the neighbouring entry
    EXPECT_EQ(vfsStreamTell(&s), 5000);

    unsigned char big[6000];
    // Asks for 6000 bytes with 5000 - 4990 = 10 left. The count is cut at the entry's end,
    // although the archive goes on with another entry.
    EXPECT_EQ(vfsStreamReadAt(&s, 4990, big, sizeof big), 10);
    EXPECT_EQ(Bytes(big, big + 10), Bytes(small.end() - 10, small.end()));
    EXPECT_EQ(vfsStreamTell(&s), 5000);
    // Going back after the end was reached works, and the position follows the read: 1234 + 100 =
    // 1334.
    EXPECT_EQ(vfsStreamReadAt(&s, 1234, big, 100), 100);
    EXPECT_EQ(Bytes(big, big + 100), Bytes(small.begin() + 1234, small.begin() + 1334));
    EXPECT_EQ(vfsStreamTell(&s), 1334);
    EXPECT_EQ(vfsStreamReadAt(&s, 5000, big, 10), 0);
    vfsCloseStream(&s);

    // Across the 0x20000 mark of a larger plain entry, up to its one last byte.
    s = open("bigplain.bin");
    EXPECT_EQ(s.kind, kVfsStreamPlainEntry);
    // 0x20001 - (0x20000 - 16) = 17 bytes remain of the 64 asked for.
    ASSERT_EQ(vfsStreamReadAt(&s, 0x20000 - 16, big, 64), 17);
    EXPECT_EQ(Bytes(big, big + 17), Bytes(bigPlain.end() - 17, bigPlain.end()));
    vfsCloseStream(&s);
}

TEST_F(VfsEntryStreamTest, SeekOnEntriesIsStandardAndClamped) {
    VfsReadStream s = open("plain.bin");
    // The steps build on each other, so their order matters: -20 from 150 gives 130, and -9000
    // from 5000 would be -4000 and is clamped to 0. Beyond the end, 5010 and 9000 both become
    // 5000.
    struct Step {
        int64_t offset;
        int whence;
        int64_t position;
    } steps[] = {
        {100, SEEK_SET, 100}, {50, SEEK_CUR, 150},  {-20, SEEK_CUR, 130},   {0, SEEK_END, 5000}, {-10, SEEK_END, 4990},
        {10, SEEK_END, 5000}, {-9000, SEEK_CUR, 0}, {9000, SEEK_SET, 5000}, {-1, SEEK_SET, 0},
    };
    for (const Step& st : steps) {
        // A clamped seek still returns 0, so a caller learns the real position only from
        // vfsStreamTell.
        EXPECT_EQ(vfsStreamSeek(&s, st.offset, st.whence), 0);
        EXPECT_EQ(vfsStreamTell(&s), st.position) << st.offset << " " << st.whence;
    }
    // An unknown whence is the one case here that fails.
    EXPECT_EQ(vfsStreamSeek(&s, 0, 99), -1);
    ASSERT_EQ(vfsStreamSeek(&s, -4, SEEK_END), 0);
    unsigned char buf[8];
    EXPECT_EQ(vfsStreamRead(&s, buf, 8), 4);
    EXPECT_EQ(Bytes(buf, buf + 4), Bytes(small.end() - 4, small.end()));
    vfsCloseStream(&s);
}

TEST_F(VfsEntryStreamTest, EncodedEntriesRefuseTheReadsThatDoNotApply) {
    VfsReadStream block = open("block.bin");
    unsigned char buf[16];
    EXPECT_LT(vfsStreamReadAt(&block, 0, buf, sizeof buf), 0);  // stored bytes are not file bytes
    // A single-block entry has no chunks to read, and the refusal is 0, not a negative value as
    // for vfsStreamReadAt.
    EXPECT_EQ(vfsStreamReadBlock(&block, 0, buf, sizeof buf), 0);
    vfsCloseStream(&block);
    VfsReadStream chunked = open("several.bin");
    // Chunked entries are read through vfsStreamReadBlock only; a sequential read is an error.
    EXPECT_LT(vfsStreamRead(&chunked, buf, sizeof buf), 0);
    vfsCloseStream(&chunked);
}

TEST(VfsEntryStreamDamage, AChunkTableThatDisagreesIsNotOpenedAndTheSearchGoesOn) {
    TempDir tmp;
    // A chunked entry of 0x20001 bytes needs a count of 3; this one says 2.
    Bytes stored = bytesOf("not really lz4 data");
    // Appends a word low byte first. The table is put at the end of the stored bytes: chunk start,
    // end of data, then the count.
    auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) stored.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    word(0);
    // The argument is evaluated before the word is appended: 19 data bytes and the first word make
    // 23, and 23 - 4 = 19 is where the data ends.
    word(static_cast<uint32_t>(stored.size() - 4));
    // Two chunks need three boundaries, the start of each and the final end, so 2 contradicts the
    // size of 0x20001 given to the entry.
    word(2);
    std::string pak = tmp / "bad.pak";
    ASSERT_TRUE(writeVfsPackage(pak, {{"asset.bin", stored, 0, true, 0x10, 0x20001}}));
    std::string d = tmp / "later/";
    writeFileBytes(d + "asset.bin", bytesOf("from the directory"));
    VfsTestTable table;
    ASSERT_EQ(vfsMount(table, pak.c_str(), true, "", false, false), 1);
    // Mounted after the package, so the directory is reached only when the search continues past
    // the entry that could not be opened.
    ASSERT_EQ(vfsMount(table, d.c_str(), true, "", false, false), 1);
    VfsReadStream s;
    ASSERT_TRUE(vfsOpenStream(table, "asset.bin", &s));
    EXPECT_EQ(s.kind, kVfsStreamFile);
    // The length of "from the directory", which confirms where the stream comes from.
    EXPECT_EQ(s.size, 18);
    vfsCloseStream(&s);
}

}  // namespace
