// Writing archives: create, add (each codec, add-if-newer, refused names), remove, flush with
// its backup and writing mark, placement that never touches what the tables on disk still
// use, user data, and archives the independent reader parses exactly.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <map>

#include "platform/android/AndroidLog.h"
#include "base/FileNameHash.h"
#include "storage/package/PackageCodec.h"
#include "storage/package/PackageFormat.h"
#include "support/PackageFixtureReader.h"
#include "support/PackageHandle.h"

using namespace pkgfix;

namespace {

// Encoding happens here and addPackedFile receives finished bytes, so it needs both sizes: the
// unpacked one from data and the packed one from stored. True does not prove that the entry
// changed: an older stamp with onlyIfNewer is skipped and still reported as success.
bool add(zp::IPackage* p, const std::string& name, const Bytes& data, zp::EntryCodec codec = zp::EntryCodec::Plain,
         uint32_t stamp = 0, bool onlyIfNewer = false, uint32_t extraFlags = 0) {
    Bytes stored;
    uint32_t flags = 0;
    if (!zp::encodeEntryData(data.data(), uint32_t(data.size()), codec, &stored, &flags)) return false;
    return static_cast<zp::Package*>(p)->addPackedFile(name.c_str(), 0, stored.data(), uint32_t(data.size()),
                                                       flags | extraFlags, uint32_t(stored.size()), stamp,
                                                       onlyIfNewer);
}

// A missing name records a failure and yields 0 from the zeroed location, which no entry can have
// because the header fills the first 64 bytes.
uint64_t offsetOf(const PackagePtr& p, const std::string& name) {
    zp::Package::EntryLocation loc{};
    EXPECT_TRUE(asPackage(p)->findLiveEntry(hashFileName(name.c_str()), &loc)) << name;
    return loc.dataOffset;
}

// A parse error is recorded but does not stop the caller, so tests assert the entry count before
// they index into the result.
ParsedArchive parse(const std::string& path) {
    ParsedArchive a;
    std::string error;
    EXPECT_TRUE(parseArchiveFile(path, &a, &error)) << error;
    return a;
}

// Bit 0 of the flags marks a deleted entry, so live = false looks for the deleted row of that
// name. The result points into a.entries: the archive must outlive it, and a temporary must not be
// passed. Returns null when nothing matches.
const ParsedEntry* find(const ParsedArchive& a, const std::string& name, bool live = true) {
    for (const ParsedEntry& e : a.entries)
        if (e.name == name && ((e.flags & 1) == 0) == live) return &e;
    return nullptr;
}

}  // namespace

TEST(PackageWrite, CreateWritesTheHeaderOnly) {
    TempDir dir;
    std::string path = dir.file("new.pak");
    ASSERT_TRUE(writeFileBytes(path, Bytes(500, 7)));  // an existing file is replaced
    PackagePtr p(zp::createPackage(path.c_str(), 0x40000, 6));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->isReadOnly());
    EXPECT_EQ(path, p->getPackagePath());
    EXPECT_EQ(6u, p->getFileUserDataSize());
    p.reset();
    Bytes bytes;
    ASSERT_TRUE(readFileBytes(path, &bytes));
    ASSERT_EQ(64u, bytes.size());
    // Sixteen little-endian words make up the 64 bytes. The two 64s in the middle place both
    // tables directly after the header, 0x40000 is the value given to createPackage, and 34 is a
    // 28-byte table row plus the 6 bytes of user data.
    const uint32_t expected[16] = {0x5950414B, 0x30303730, 64, 0, 64, 64, 0, 0, 0, 0x40000, 0, 34, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(expected[i], getLE32(bytes, size_t(i) * 4)) << i;
}

TEST(PackageWrite, CreateRefusesHeadersThatCouldNotBeOpened) {
    TempDir dir;
    std::string path = dir.file("keep.pak");
    ASSERT_TRUE(writeFileBytes(path, Bytes(100, 1)));
    // The arguments have to be checked before the file is opened for writing, or the existing
    // contents would be lost. The second call would also overflow the row size: 28 + 0xFFFFFFF0
    // wraps to 12 in 32 bits.
    EXPECT_EQ(nullptr, zp::createPackage(path.c_str(), 4095, 0));
    EXPECT_EQ(nullptr, zp::createPackage(path.c_str(), 0x40000, 0xFFFFFFF0));
    Bytes bytes;
    ASSERT_TRUE(readFileBytes(path, &bytes));
    EXPECT_EQ(Bytes(100, 1), bytes);  // nothing was truncated
}

TEST(PackageWrite, EveryCodecRoundTripsAndTheIndependentReaderAgrees) {
    const zp::EntryCodec codecs[] = {zp::EntryCodec::Plain, zp::EntryCodec::Zlib, zp::EntryCodec::Lz4Block,
                                     zp::EntryCodec::Lz4Chunked};
    // The sizes sit around the 0x20000 block of the chunked codec: exactly one block, one byte
    // more (two blocks), and 0x41234, which is two full blocks and a third of 0x1234 bytes.
    const size_t sizes[] = {1, 1000, 0x20000, 0x20001, 0x41234};
    std::map<std::string, Bytes> files;
    TempDir dir;
    std::string path = dir.file("rt.pak");
    {
        PackagePtr p(zp::createPackage(path.c_str(), 0x40000, 0));
        ASSERT_TRUE(p);
        uint32_t seed = 1;
        for (zp::EntryCodec c : codecs)
            for (size_t n : sizes) {
                std::string name = "c" + std::to_string(int(c)) + "/" + std::to_string(n) + ".bin";
                // The seed differs for each file, so an entry read from the wrong offset cannot
                // match by accident. It also serves as the stamp.
                files[name] = fixtureContent(seed, n, seed % 3 == 0);
                ASSERT_TRUE(add(p.get(), name, files[name], c, seed));
                ++seed;
            }
        // Readable before the flush, from the same handle.
        Bytes got;
        ASSERT_TRUE(readEntry(p.get(), "c3/131073.bin", &got));
        EXPECT_TRUE(got == files["c3/131073.bin"]);
        EXPECT_TRUE(p->isDirty());
        p->flush();
        EXPECT_FALSE(p->isDirty());
    }
    ParsedArchive parsed = parse(path);
    ASSERT_EQ(files.size(), parsed.entries.size());
    for (const ParsedEntry& e : parsed.entries) {
        // Checked before files[e.name] is used, because operator[] would insert an empty entry for
        // an unknown name.
        ASSERT_TRUE(files.count(e.name)) << e.name;
        EXPECT_TRUE(e.data == files[e.name]) << e.name;
    }
    // The chunk table of a 0x20001-byte entry holds three words and the count 3; one of
    // exactly 0x20000 bytes is one block and a 12-byte table.
    Bytes raw;
    ASSERT_TRUE(readFileBytes(path, &raw));
    const ParsedEntry* two = find(parsed, "c3/131073.bin");
    const ParsedEntry* one = find(parsed, "c3/131072.bin");
    ASSERT_TRUE(two && one);
    // The table ends the stored bytes and its last word is the count, one more than the number of
    // blocks: two blocks give 3, one block gives 2.
    EXPECT_EQ(3u, getLE32(raw, two->dataOffset + two->packedSize - 4));
    EXPECT_EQ(2u, getLE32(raw, one->dataOffset + one->packedSize - 4));
    // The word before the count is where the last block ends. With a single block that is
    // everything in front of the 12-byte table, hence packedSize - 12.
    EXPECT_EQ(one->packedSize - 12, getLE32(raw, one->dataOffset + one->packedSize - 8));

    // A new handle has to take everything from disk, unlike the read before the flush.
    PackagePtr p = openPkg(path, zp::kOpenReadOnly);
    ASSERT_TRUE(p);
    for (const auto& f : files) {
        Bytes got;
        ASSERT_TRUE(readEntry(p.get(), f.first, &got)) << f.first;
        EXPECT_TRUE(got == f.second) << f.first;
    }
}

TEST(PackageWrite, AddIfNewerComparesStamps) {
    // Only an offered stamp that is lower than the stored one is skipped, and only with
    // onlyIfNewer; equal stamps replace. So 5 against 4 keeps the old data, while 5 against 5 does
    // not.
    struct Case {
        uint32_t stored, offered;
        bool onlyIfNewer, replaced;
    } cases[] = {
        {5, 4, true, false},
        {5, 5, true, true},
        {5, 6, true, true},
        {5, 4, false, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " " << c.offered << " " << c.onlyIfNewer);
        std::string path = dir.file("n.pak");
        PackagePtr p(zp::createPackage(path.c_str(), 0x40000, 0));
        ASSERT_TRUE(p);
        ASSERT_TRUE(add(p.get(), "f", Bytes{'o', 'l', 'd'}, zp::EntryCodec::Plain, c.stored));
        p->flush();
        // Expected to succeed in the skipped case too, so the read below is what tells whether the
        // data changed.
        EXPECT_TRUE(add(p.get(), "f", Bytes{'n', 'e', 'w', '!'}, zp::EntryCodec::Zlib, c.offered, c.onlyIfNewer));
        Bytes got;
        ASSERT_TRUE(readEntry(p.get(), "f", &got));
        EXPECT_EQ(c.replaced ? Bytes({'n', 'e', 'w', '!'}) : Bytes({'o', 'l', 'd'}), got);
        // A replaced entry stays in the table, marked deleted, until the package is closed.
        EXPECT_EQ(c.replaced ? 2u : 1u, p->getFileCount());
        uint32_t flags = 0, stamp = 0;
        char name[8];
        // Row 0 is the entry added first. After a replacement it carries the deleted flag and the
        // new data has a row of its own.
        ASSERT_TRUE(p->getFileInfoAt(0, name, sizeof name, nullptr, nullptr, &flags, &stamp));
        EXPECT_EQ(c.replaced, (flags & zp::kEntryDeleted) != 0);
        p.reset();
        ParsedArchive parsed = parse(path);
        // Closing drops the deleted row, so one entry is left, with the stamp of whichever version
        // won.
        ASSERT_EQ(1u, parsed.entries.size());
        EXPECT_EQ(c.replaced ? c.offered : c.stored, parsed.entries[0].stamp);
    }
}

TEST(PackageWrite, RefusedAdds) {
    TempDir dir;
    std::string path = dir.file("r.pak");
    PackagePtr p(zp::createPackage(path.c_str(), 0x40000, 0));
    ASSERT_TRUE(p);
    zp::Package* pk = asPackage(p);
    const unsigned char b[1] = {1};
    // A hash of 0 lets the package work it out from the name; any other value must match the name.
    // The longest accepted name has 1023 characters. Newlines are refused because the names table
    // ends each name with one, so a name holding one would shift all names after it against their
    // entries.
    struct Case {
        std::string name;
        uint32_t hash;
        bool accepted;
    } cases[] = {
        {std::string(1023, 'n'), 0, true},
        {std::string(1024, 'm'), 0, false},
        {"line\nbreak", 0, false},
        {"trailing\n", 0, false},
        {"given-hash", hashFileName("given-hash"), true},
        {"wrong-hash", hashFileName("other"), false},
        {"", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        // Cleared for each case, so that a message counted below can only come from this refusal.
        android::clearLog();
        EXPECT_EQ(c.accepted, pk->addPackedFile(c.name.c_str(), c.hash, b, 1, 0, 1, 0, false));
        EXPECT_EQ(c.accepted, p->hasFile(c.name.c_str()));
        if (!c.accepted) {
            EXPECT_GT(android::logCount(), 0u);
        }
    }
    EXPECT_FALSE(pk->addPackedFile(nullptr, 0, b, 1, 0, 1, 0, false));
    EXPECT_FALSE(pk->addPackedFile("nobytes", 0, nullptr, 1, 0, 1, 0, false));
    p.reset();
    // What was accepted reads back, names aligned with their entries.
    ParsedArchive parsed = parse(path);
    EXPECT_EQ(3u, parsed.entries.size());
    PackagePtr ro = openPkg(path, zp::kOpenReadOnly);
    ASSERT_TRUE(ro);
    // The read-only handle must refuse each change. The user data call names an existing entry and
    // has length 0, which fits the archive's zero bytes of user data, so only the read-only mode
    // can be the reason for its refusal.
    EXPECT_FALSE(add(ro.get(), "x", Bytes{1}));
    EXPECT_FALSE(ro->removeFile(std::string(1023, 'n').c_str()));
    EXPECT_FALSE(ro->writeFileUserData("given-hash", b, 0));
    EXPECT_FALSE(ro->compact(nullptr, nullptr));
    ro->flush();
    EXPECT_FALSE(ro->isDirty());
}

TEST(PackageWrite, RemoveKeepsTheMarkedEntryUntilClose) {
    TempDir dir;
    std::string path = dir.file("rm.pak");
    PackagePtr p(zp::createPackage(path.c_str(), 0x40000, 0));
    ASSERT_TRUE(add(p.get(), "a", fixtureContent(1, 10)));
    ASSERT_TRUE(add(p.get(), "b", fixtureContent(2, 10)));
    p->flush();
    EXPECT_FALSE(p->removeFile("missing"));
    // A remove that finds nothing must not cause a rewrite of the tables.
    EXPECT_FALSE(p->isDirty());
    EXPECT_TRUE(p->removeFile("a"));
    EXPECT_TRUE(p->isDirty());
    EXPECT_FALSE(p->hasFile("a"));
    // The row still exists but is marked deleted, and removal looks only at live entries.
    EXPECT_FALSE(p->removeFile("a"));
    p->flush();
    // After a flush the backup is gone and the header carries no mark.
    EXPECT_FALSE(fileExists(path + ".bak"));
    ParsedArchive parsed = parse(path);
    EXPECT_EQ(0u, parsed.writingMark);
    ASSERT_EQ(2u, parsed.entries.size());
    // The flush writes the marked row out as well, so the table on disk still has two rows.
    EXPECT_TRUE(find(parsed, "a", false));
    p.reset();
    // Closing is what drops the marked row; compare the two rows found after the flush.
    parsed = parse(path);
    ASSERT_EQ(1u, parsed.entries.size());
    EXPECT_EQ("b", parsed.entries[0].name);
    // Removing every file leaves an archive with empty tables at offset 64.
    p = openPkg(path, 0);
    ASSERT_TRUE(p->removeFile("b"));
    // No explicit flush: closing a dirty package writes its tables.
    p.reset();
    Bytes raw;
    ASSERT_TRUE(readFileBytes(path, &raw));
    // These four words equal those of a newly created archive, with both table offsets back at the
    // end of the header.
    EXPECT_EQ(0u, getLE32(raw, 12));
    EXPECT_EQ(64u, getLE32(raw, 16));
    EXPECT_EQ(64u, getLE32(raw, 20));
    EXPECT_EQ(0u, getLE32(raw, 24));
}

TEST(PackageWrite, SpaceTheDiskTablesUseIsReusedOnlyAfterTheNextFlush) {
    TempDir dir;
    std::string path = dir.file("reuse.pak");
    PackagePtr p(zp::createPackage(path.c_str(), 0x40000, 0));
    ASSERT_TRUE(add(p.get(), "a", fixtureContent(1, 1000, true)));
    ASSERT_TRUE(add(p.get(), "b", fixtureContent(2, 1000, true)));
    p->flush();
    uint64_t aOffset = offsetOf(p, "a");
    // The first entry follows the 64-byte header. "a" therefore covers 64 to 1063 and "b" starts
    // at 1064.
    EXPECT_EQ(64u, aOffset);
    // "a" is deleted, but the tables on disk still refer to its bytes: nothing may go there.
    ASSERT_TRUE(p->removeFile("a"));
    // 900 bytes would fit into the 1000 that "a" leaves, so only the rule about the tables on disk
    // keeps "c" out of there. If the process stopped before the next flush, those tables would
    // have to find the old bytes intact.
    ASSERT_TRUE(add(p.get(), "c", fixtureContent(3, 900, true)));
    uint64_t c = offsetOf(p, "c");
    EXPECT_TRUE(c >= aOffset + 1000 || c + 900 <= aOffset);
    // The same holds for the bytes of an entry that is replaced.
    ASSERT_TRUE(add(p.get(), "b", fixtureContent(4, 10, true)));
    // 1064 is 64 + 1000, the old place of "b". The new 10 bytes would fit there but must wait for
    // a flush.
    EXPECT_NE(1064u, offsetOf(p, "b"));
    p->flush();
    // Once the tables no longer refer to it, the space of "a" takes a file that fits.
    ASSERT_TRUE(add(p.get(), "d", fixtureContent(5, 1000, true)));
    EXPECT_EQ(aOffset, offsetOf(p, "d"));
    p->flush();
    ParsedArchive parsed = parse(path);  // also checks: sorted by offset, nothing overlaps
    EXPECT_TRUE(find(parsed, "d")->data == fixtureContent(5, 1000, true));
    EXPECT_TRUE(find(parsed, "c")->data == fixtureContent(3, 900, true));
    EXPECT_TRUE(find(parsed, "b")->data == fixtureContent(4, 10, true));
}

TEST(PackageWrite, TableStaysSortedByOffsetPastDeletedEntries) {
    // Live A, then deleted D1 and D2 behind it; a new entry going into the gap after A must
    // sit in front of D1 and D2 in the table.
    TempDir dir;
    std::string path = dir.file("sorted.pak");
    PackagePtr p(zp::createPackage(path.c_str(), 0x40000, 0));
    ASSERT_TRUE(add(p.get(), "A", fixtureContent(1, 36, true)));
    ASSERT_TRUE(add(p.get(), "D1", fixtureContent(2, 100, true)));
    ASSERT_TRUE(add(p.get(), "D2", fixtureContent(3, 100, true)));
    p->flush();
    ASSERT_TRUE(p->removeFile("D1"));
    ASSERT_TRUE(p->removeFile("D2"));
    // Without this flush the tables on disk would still list D1 and D2 as live, and their space
    // could not be used for N.
    p->flush();
    ASSERT_TRUE(add(p.get(), "N", fixtureContent(4, 50, true)));
    // A covers 64 to 99, so the gap begins at 64 + 36 = 100, which is also the offset in the
    // deleted row of D1.
    EXPECT_EQ(100u, offsetOf(p, "N"));
    p->flush();
    // A new entry appended behind D2 would break the order the reader checks.
    ParsedArchive parsed = parse(path);
    // The rows of D1 and D2 still count, because the package has not been closed.
    EXPECT_EQ(4u, parsed.entries.size());
}

TEST(PackageWrite, TablesAreStoredCompressedOnlyWhenSmaller) {
    TempDir dir;
    for (int files : {1, 3, 200}) {
        SCOPED_TRACE(files);
        std::string path = dir.file("t" + std::to_string(files) + ".pak");
        PackagePtr p(zp::createPackage(path.c_str(), 0x40000, 0));
        for (int i = 0; i < files; ++i)
            ASSERT_TRUE(add(p.get(), i ? "scripts/module" + std::to_string(i) + ".lua" : "a", fixtureContent(i, 3, true)));
        p->flush();
        ParsedArchive parsed = parse(path);
        ASSERT_EQ(size_t(files), parsed.entries.size());
        // Rebuild both raw tables and see whether zlib's default level makes them smaller.
        Bytes table, names;
        for (const ParsedEntry& e : parsed.entries) {
            size_t at = table.size();
            // The order and width of the fields must match the rows the package writes, since the
            // compressed size depends on the exact bytes. Seven words make 28 bytes, and no user
            // data follows because the package was created with 0.
            for (uint32_t v : {e.dataOffset, e.hash, e.packedSize, e.unpackedSize, e.flags, 0u, e.stamp})
                putLE32(&table, table.size(), v);
            EXPECT_EQ(at + 28, table.size());
            names.insert(names.end(), e.name.begin(), e.name.end());
            names.push_back('\n');
        }
        // compress takes the capacity in n and replaces it with the real length. The comparison is
        // strict, so a table that stays the same size counts as not smaller and is stored raw.
        auto shrinks = [](const Bytes& raw) {
            uLongf n = compressBound(uLong(raw.size()));
            Bytes out(n);
            return compress(out.data(), &n, raw.data(), uLong(raw.size())) == Z_OK && n < raw.size();
        };
        EXPECT_EQ(shrinks(table), parsed.entryTableCompressed);
        EXPECT_EQ(shrinks(names), parsed.namesCompressed);
        // These two lines make sure that both outcomes occur. The names of a single file are "a"
        // and a newline, two bytes that a zlib stream with its header and checksum cannot shrink,
        // while 200 names with a common prefix and their rows must shrink.
        EXPECT_TRUE(files != 1 || !parsed.namesCompressed);
        EXPECT_TRUE(files != 200 || (parsed.entryTableCompressed && parsed.namesCompressed));
    }
}

TEST(PackageWrite, UserDataIsKeptAcrossFlushAndReopen) {
    TempDir dir;
    std::string path = dir.file("ud.pak");
    PackagePtr p(zp::createPackage(path.c_str(), 0x40000, 8));
    ASSERT_TRUE(add(p.get(), "f", Bytes{1, 2, 3}));
    // Leaves the package clean, so the dirty state checked below can only come from writing the
    // user data.
    p->flush();
    const unsigned char ud[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    // One byte more than the 8 reserved for each entry is refused; the next call fails because no
    // entry has that name.
    EXPECT_FALSE(p->writeFileUserData("f", ud, 9));
    EXPECT_FALSE(p->writeFileUserData("g", ud, 8));
    EXPECT_TRUE(p->writeFileUserData("f", ud, 8));
    // Only a table rewrite keeps user data, so writing it makes the package dirty.
    EXPECT_TRUE(p->isDirty());
    p.reset();
    p = openPkg(path, zp::kOpenReadOnly);
    unsigned char back[8] = {};
    ASSERT_TRUE(p->readFileUserData("f", back, 8));
    EXPECT_EQ(0, std::memcmp(ud, back, 8));
    // The independent reader checks the bytes in the table itself, so an error shared by the
    // package's own write and read would still show.
    EXPECT_EQ(Bytes(ud, ud + 8), parse(path).entries[0].userData);
}

TEST(PackageWrite, FlushWithoutABackupLeavesTheArchiveAsItWas) {
    TempDir dir;
    std::string path = dir.file("nb.pak");
    PackagePtr p(zp::createPackage(path.c_str(), 0x40000, 0));
    ASSERT_TRUE(add(p.get(), "kept", fixtureContent(1, 100)));
    p->flush();
    Bytes before;
    ASSERT_TRUE(readFileBytes(path, &before));
    // A directory in the place of the backup file makes creating it fail even for root, which a
    // permission change would not.
    ASSERT_EQ(0, mkdir((path + ".bak").c_str(), 0700));  // the backup cannot be created
    ASSERT_TRUE(add(p.get(), "new", fixtureContent(2, 100)));
    android::clearLog();
    p->flush();
    // The package stays dirty, so the change is not forgotten and a later flush can try again.
    EXPECT_TRUE(p->isDirty());
    EXPECT_TRUE(android::logContains("not flushed"));
    // Adds write data only after the used part; the header and tables are untouched.
    Bytes after;
    ASSERT_TRUE(readFileBytes(path, &after));
    ASSERT_GE(after.size(), before.size());
    EXPECT_TRUE(Bytes(after.begin(), after.begin() + long(before.size())) == before);
    // The data of "new" is in the file already, but the old tables do not list it, so a reader
    // sees only "kept".
    ParsedArchive parsed = parse(path);
    EXPECT_EQ(1u, parsed.entries.size());
    ASSERT_EQ(0, rmdir((path + ".bak").c_str()));
    // The same handle retries once the obstacle is gone and now writes both entries.
    p->flush();
    EXPECT_FALSE(p->isDirty());
    EXPECT_EQ(2u, parse(path).entries.size());
}

TEST(PackageWrite, ReadPackedFileReturnsTheStoredBytes) {
    TempDir dir;
    std::string path = dir.file("pk.pak");
    PackagePtr p(zp::createPackage(path.c_str(), 0x40000, 0));
    Bytes data = fixtureContent(3, 5000);
    ASSERT_TRUE(add(p.get(), "z", data, zp::EntryCodec::Zlib));
    uint32_t hash = 0, unpacked = 0, flags = 0, packed = 0;
    // Gives back the bytes as stored, without decoding, even before any flush. The buffer belongs
    // to the caller and is released with std::free, not delete.
    unsigned char* raw = asPackage(p)->readPackedFile("z", &hash, &unpacked, &flags, &packed);
    ASSERT_TRUE(raw);
    Bytes expected;
    uint32_t expectedFlags = 0;
    // Encoding the same input again gives the same bytes, so the result can be compared byte for
    // byte.
    ASSERT_TRUE(zp::encodeEntryData(data.data(), uint32_t(data.size()), zp::EntryCodec::Zlib, &expected, &expectedFlags));
    EXPECT_EQ(hashFileName("z"), hash);
    EXPECT_EQ(data.size(), unpacked);
    EXPECT_EQ(expectedFlags, flags);
    EXPECT_TRUE(Bytes(raw, raw + packed) == expected);
    std::free(raw);
    ASSERT_TRUE(p->removeFile("z"));
    // A removed entry gives null although its row is still in the table.
    EXPECT_EQ(nullptr, asPackage(p)->readPackedFile("z", nullptr, nullptr, nullptr, nullptr));
}
