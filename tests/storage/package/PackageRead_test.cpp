// Archives written by the independent fixture writer are read back exactly: signs, versions,
// entry sizes, every entry kind at the chunk boundaries, raw and compressed tables, user data,
// opening without names, and recovery from the backup after an interrupted table rewrite.
#include <gtest/gtest.h>

#include <cstring>

#include "support/PackageFixtureReader.h"
#include "support/PackageFixtureWriter.h"
#include "support/PackageHandle.h"
#include "platform/android/AndroidLog.h"
#include "base/FileNameHash.h"
#include "storage/package/PackageFormat.h"

using namespace pkgfix;

namespace {

// The default name is shared, so calls in a loop overwrite the same file; handles from the
// previous round must be closed by then, which their loop scope takes care of.
std::string write(const TempDir& dir, const FixtureArchive& a, const char* name = "a.pak") {
    std::string path = dir.file(name);
    EXPECT_TRUE(writeFileBytes(path, buildArchive(a)));
    return path;
}

}  // namespace

// An older version can still be read, but writing requires kVersion0700; a foreign sign is refused
// either way.
TEST(PackageRead, SignsAndVersionsDecideReadOnlyAndWritableOpens) {
    struct Case {
        uint32_t sign, version;
        bool readOnlyOpens, writableOpens;
    } cases[] = {
        {zp::kSignKapy, zp::kVersion0700, true, true},
        {zp::kSignZpak, zp::kVersion0700, true, true},
        {zp::kSignKapy, 0x30303630 /* "0600" */, true, false},
        {zp::kSignZpak, 0, true, false},
        {0x44434241 /* "ABCD" */, zp::kVersion0700, false, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.sign << " " << c.version);
        FixtureArchive a;
        a.sign = c.sign;
        a.version = c.version;
        a.entries.push_back(fixtureEntry("x.txt", fixtureContent(1, 100)));
        std::string path = write(dir, a);
        PackagePtr ro = openPkg(path, zp::kOpenReadOnly);
        EXPECT_EQ(c.readOnlyOpens, ro != nullptr);
        if (ro) {
            Bytes got;
            EXPECT_TRUE(readEntry(ro.get(), "x.txt", &got));
            EXPECT_EQ(fixtureContent(1, 100), got);
        }
        // The read-only handle is closed before the same file is opened for writing.
        ro.reset();
        EXPECT_EQ(c.writableOpens, openPkg(path, 0) != nullptr);
    }
}

// The header states how large one entry is; whatever exceeds the fixed 28 bytes is user data, so a
// field of 40 means 12 bytes per file.
TEST(PackageRead, EntrySizeFieldAndUserData) {
    TempDir dir;
    struct Case {
        uint32_t userDataSize;
        bool fieldZero;
        // Written as it stands when nonzero; 0 means no override, and the field follows from the
        // other two settings.
        uint32_t fieldOverride;
        bool opens;
        uint32_t expectedUserDataSize;
    } cases[] = {
        {0, true, 0, true, 0},     // 0 is read as 28
        {0, false, 0, true, 0},    // 28
        {12, false, 0, true, 12},  // 40
        {0, false, 27, false, 0},  // below 28 is refused
        {0, false, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fieldOverride ? c.fieldOverride : 28 + c.userDataSize);
        FixtureArchive a;
        a.userDataSize = c.userDataSize;
        a.writeEntrySizeZero = c.fieldZero;
        a.entrySizeOverride = c.fieldOverride;
        // Archives with a false field hold no entries, so the refusal comes from the field itself
        // and not from a table that fails to fit it.
        if (!c.fieldOverride) {
            FixtureEntry e = fixtureEntry("u.bin", fixtureContent(2, 50));
            e.userData = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
            a.entries.push_back(e);
        }
        PackagePtr p = openPkg(write(dir, a), zp::kOpenReadOnly);
        ASSERT_EQ(c.opens, p != nullptr);
        if (!p) continue;
        EXPECT_EQ(c.expectedUserDataSize, p->getFileUserDataSize());
        unsigned char ud[12] = {};
        // Twelve bytes can be read only where the archive has them; with no user data the same
        // request must fail.
        EXPECT_EQ(c.expectedUserDataSize == 12, p->readFileUserData("u.bin", ud, 12));
        const unsigned char expected[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        if (c.expectedUserDataSize == 12) {
            EXPECT_EQ(0, std::memcmp(ud, expected, 12));
        }
        // One byte more than the archive holds must be refused before anything is copied: in the
        // 12-byte case the request is for 13, and the buffer has only 12.
        EXPECT_FALSE(p->readFileUserData("u.bin", ud, c.expectedUserDataSize + 1));
    }
}

// Writes all kinds and sizes into one archive, 5 times 8 entries, and checks content, sizes and
// flags for each.
TEST(PackageRead, EveryEntryKindAtTheChunkBoundaries) {
    const Kind kinds[] = {Kind::Plain, Kind::Zlib, Kind::ZlibWithLz4Bit, Kind::Lz4Block, Kind::Chunked};
    // The sizes sit on and beside the chunk size of 0x20000. 0x40000 fills two chunks exactly, and
    // 0x50001 needs a third holding 0x10001 bytes.
    const size_t sizes[] = {0, 1, 4096, 0x1FFFF, 0x20000, 0x20001, 0x40000, 0x50001};
    FixtureArchive a;
    uint32_t seed = 10;
    for (Kind k : kinds)
        for (size_t n : sizes) {
            // Noisy content keeps LZ4 chunks near their full size, text makes them small.
            a.entries.push_back(fixtureEntry("k" + std::to_string(int(k)) + "/" + std::to_string(n),
                                      fixtureContent(seed, n, seed % 2 == 0), k));
            // Eight sizes per kind keep the parity in step, so each size gets the same style under
            // every kind: 0, 4096, 0x20000 and 0x40000 are noisy, the others text.
            ++seed;
        }
    TempDir dir;
    PackagePtr p = openPkg(write(dir, a), zp::kOpenReadOnly);
    ASSERT_TRUE(p);
    ASSERT_EQ(a.entries.size(), p->getFileCount());
    for (const FixtureEntry& e : a.entries) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(p->hasFile(e.name.c_str()));
        Bytes got;
        // Only the plain kind stores nothing for empty content; the encoded kinds still have
        // stored bytes and read back as an empty file.
        bool storedEmpty = e.kind == Kind::Plain && e.data.empty();
        // An entry with no stored bytes counts as absent for reads, present for lookups.
        ASSERT_EQ(!storedEmpty, readEntry(p.get(), e.name, &got));
        if (!storedEmpty) {
            EXPECT_TRUE(got == e.data);
        }
        // Starting from 1 means an expected zero has to be written by the call and can't be left
        // over.
        uint32_t unpacked = 1, packed = 1, flags = 1, stamp = 1;
        ASSERT_TRUE(p->getFileInfo(e.name.c_str(), &unpacked, &packed, &flags, &stamp));
        EXPECT_EQ(e.data.size(), unpacked);
        EXPECT_EQ(kindFlags(e.kind), flags);
    }
}

// Pins down the stored form at the step from one chunk to two, first in the writer's output and
// then through the package.
TEST(PackageRead, ChunkedEntriesUseOneBlockUpToOneChunk) {
    // The stored form of the fixture writer: count words 2 (one block) and 3 (two chunks).
    Bytes one = encodeFixture(fixtureContent(3, 0x20000), Kind::Chunked);
    // The last word counts the offsets, one more than there are chunks.
    EXPECT_EQ(2u, getLE32(one, one.size() - 4));
    Bytes two = encodeFixture(fixtureContent(3, 0x20001), Kind::Chunked);
    EXPECT_EQ(3u, getLE32(two, two.size() - 4));
    // The system decodes both, the second chunk of the latter holding one byte.
    zp::Package::EntryLocation loc{};
    FixtureArchive a;
    a.entries.push_back(fixtureEntry("one", fixtureContent(3, 0x20000), Kind::Chunked));
    a.entries.push_back(fixtureEntry("two", fixtureContent(3, 0x20001), Kind::Chunked));
    TempDir dir;
    PackagePtr p = openPkg(write(dir, a), zp::kOpenReadOnly);
    ASSERT_TRUE(p);
    // Looks up by name hash on the concrete class, which gives the stored size of the entry.
    ASSERT_TRUE(asPackage(p)->findLiveEntry(hashFileName("two"), &loc));
    EXPECT_EQ(0x20001u, loc.unpackedSize);
    // The stored size takes in the offset table behind the chunks as well as the chunks.
    EXPECT_EQ(two.size(), loc.packedSize);
    Bytes got;
    ASSERT_TRUE(readEntry(p.get(), "two", &got));
    EXPECT_TRUE(got == fixtureContent(3, 0x20001));
    ASSERT_TRUE(readEntry(p.get(), "one", &got));
    EXPECT_TRUE(got == fixtureContent(3, 0x20000));
}

// All four combinations of raw and compressed tables must give the same files in the same order.
TEST(PackageRead, RawAndCompressedTables) {
    TempDir dir;
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        FixtureArchive a;
        // Bit 0 of the mode compresses the entry table and bit 1 the names, so mode 2 is a raw
        // entry table with compressed names.
        a.compressEntryTable = mode & 1;
        a.compressNames = mode & 2;
        for (int i = 0; i < 20; ++i) a.entries.push_back(fixtureEntry("dir/file" + std::to_string(i) + ".lua", fixtureContent(i, 30 + i)));
        PackagePtr p = openPkg(write(dir, a), 0);
        ASSERT_TRUE(p);
        char name[64];
        for (uint32_t i = 0; i < 20; ++i) {
            ASSERT_TRUE(p->getFileInfoAt(i, name, sizeof name, nullptr, nullptr, nullptr, nullptr));
            // The index follows the order in which the entries were written.
            EXPECT_EQ(a.entries[i].name, name);
            Bytes got;
            ASSERT_TRUE(readEntry(p.get(), name, &got));
            EXPECT_TRUE(got == a.entries[i].data);
        }
    }
}

TEST(PackageRead, HeaderOnlyArchiveHoldsNoFiles) {
    TempDir dir;
    std::string path = write(dir, FixtureArchive());
    Bytes bytes;
    ASSERT_TRUE(readFileBytes(path, &bytes));
    // With no entries both tables take no space, and the header is the entire file.
    ASSERT_EQ(64u, bytes.size());
    PackagePtr p = openPkg(path, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(0u, p->getFileCount());
    EXPECT_FALSE(p->hasFile("anything"));
    EXPECT_EQ(0, p->reservedOperation());
}

// Reads find an entry by the hash of its name, so they work without the name block. Listing by
// index has to return a name and therefore fails.
TEST(PackageRead, OpeningWithoutNames) {
    FixtureArchive a;
    a.entries.push_back(fixtureEntry("scripts/main.lua", fixtureContent(5, 300), Kind::Zlib));
    TempDir dir;
    std::string path = write(dir, a);
    PackagePtr p = openPkg(path, zp::kOpenReadOnly | zp::kOpenNoNames);
    ASSERT_TRUE(p);
    Bytes got;
    EXPECT_TRUE(readEntry(p.get(), "scripts/main.lua", &got));
    EXPECT_EQ(1u, p->getFileCount());
    char name[8];
    EXPECT_FALSE(p->getFileInfoAt(0, name, sizeof name, nullptr, nullptr, nullptr, nullptr));
    // Every table rewrite writes the names, so a writable package must read them.
    EXPECT_EQ(nullptr, openPkg(path, zp::kOpenNoNames));
}

// The hash argument works both ways: zero asks for it to be computed and handed back, any other
// value is used for the lookup in place of the name.
TEST(PackageRead, SharedHashAndNulTerminator) {
    FixtureArchive a;
    a.entries.push_back(fixtureEntry("a.txt", Bytes{'h', 'i'}));
    a.entries.push_back(fixtureEntry("b.txt", Bytes{'b'}));
    TempDir dir;
    PackagePtr p = openPkg(write(dir, a), zp::kOpenReadOnly);
    ASSERT_TRUE(p);
    uint32_t hash = 0, size = 0;
    unsigned char* data = p->readFileData("a.txt", &size, &hash, true);
    ASSERT_TRUE(data);
    EXPECT_EQ(hashFileName("a.txt"), hash);
    EXPECT_EQ(2u, size);
    // The terminator was asked for with the last argument and is not part of the reported size:
    // size is 2, and the zero is the third byte.
    EXPECT_EQ(0, data[2]);
    // The buffer belongs to the caller and is released with std::free.
    std::free(data);
    // A hash already computed is what is looked up.
    hash = hashFileName("b.txt");
    // The name says a.txt but the hash is that of b.txt, so the single byte 'b' comes back.
    data = p->readFileData("a.txt", &size, &hash, false);
    ASSERT_TRUE(data);
    EXPECT_EQ(1u, size);
    EXPECT_EQ('b', data[0]);
    std::free(data);
    EXPECT_EQ(nullptr, p->readFileData("c.txt", &size, nullptr, false));
}

// A name too long for the buffer is cut, not refused: 4 bytes hold three characters and the
// terminator.
TEST(PackageRead, FileInfoAtTruncatesNamesAndChecksArguments) {
    FixtureArchive a;
    a.entries.push_back(fixtureEntry("abcdefgh", Bytes{1}, Kind::Plain, 77));
    TempDir dir;
    PackagePtr p = openPkg(write(dir, a), zp::kOpenReadOnly);
    ASSERT_TRUE(p);
    // Filled without a terminator, so the string comparison below holds only if the call writes
    // one.
    char name[4] = {'x', 'x', 'x', 'x'};
    uint32_t stamp = 0;
    ASSERT_TRUE(p->getFileInfoAt(0, name, 4, nullptr, nullptr, nullptr, &stamp));
    EXPECT_STREQ("abc", name);
    EXPECT_EQ(77u, stamp);
    EXPECT_FALSE(p->getFileInfoAt(0, name, 0, nullptr, nullptr, nullptr, nullptr));
    // With a single file, index 1 is the first one past the end.
    EXPECT_FALSE(p->getFileInfoAt(1, name, 4, nullptr, nullptr, nullptr, nullptr));
}

// Lookups go by hash, so two live entries with the same one would be ambiguous. If one of them is
// marked deleted, the archive opens.
TEST(PackageRead, DuplicateLiveHashesFailTheOpen) {
    TempDir dir;
    for (bool secondDeleted : {false, true}) {
        FixtureArchive a;
        a.entries.push_back(fixtureEntry("same", Bytes{1}));
        a.entries.push_back(fixtureEntry("same", Bytes{2}));
        if (secondDeleted) a.entries[1].extraFlags = zp::kEntryDeleted;
        EXPECT_EQ(secondDeleted, openPkg(write(dir, a), zp::kOpenReadOnly) != nullptr);
    }
    // The line comes from the first round, where both entries are live; the log isn't cleared in
    // between.
    EXPECT_TRUE(android::logContains("two live entries have the same name hash"));
}

// ---- Recovery ---------------------------------------------------------------------------

namespace {

// An archive caught between setting and clearing the writing mark: its header is marked and
// garbled, its old tables are intact, and the backup holds the consistent header and tables.
struct Interrupted {
    // The consistent state that recovery must bring back.
    FixtureArchive old;
    std::string path;
};

// Builds the archive and its backup from the same intact bytes, then damages only the archive. The
// order matters, since the backup must copy the header before it is garbled.
Interrupted makeInterrupted(const TempDir& dir, bool writeBackup, size_t cutBackup = 0) {
    Interrupted s;
    s.old.compressNames = true;
    s.old.entries.push_back(fixtureEntry("old1", fixtureContent(21, 500), Kind::Lz4Block));
    s.old.entries.push_back(fixtureEntry("old2", fixtureContent(22, 0x30000), Kind::Chunked));
    FixtureLayout l;
    Bytes archive = buildArchive(s.old, &l);
    // The backup is the 64-byte header, the entry table and the name block, back to back. File
    // data isn't in it and has to survive in the archive.
    Bytes backup(archive.begin(), archive.begin() + 64);
    backup.insert(backup.end(), archive.begin() + l.entryTableOffset,
                  archive.begin() + l.entryTableOffset + l.entryTableStoredSize);
    backup.insert(backup.end(), archive.begin() + l.nameBlockOffset,
                  archive.begin() + l.nameBlockOffset + l.nameBlockStoredSize);
    backup.resize(backup.size() - cutBackup);
    // Half-written new tables after the old ones, and a header that no longer makes sense.
    Bytes junk = fixtureContent(99, 200, true);
    archive.insert(archive.end(), junk.begin(), junk.end());
    // Garbles the counts, offsets and sizes in bytes 12 to 47. The first 12 bytes stay intact.
    for (size_t i = 12; i < 48; ++i) archive[i] ^= 0x5A;
    // The word at 48 is the writing mark; a nonzero value sends the open to the backup.
    putLE32(&archive, 48, 1);
    s.path = dir.file("r.pak");
    EXPECT_TRUE(writeFileBytes(s.path, archive));
    // Callers may build this twice in one directory, and a backup from an earlier round would
    // otherwise be picked up.
    std::remove((s.path + ".bak").c_str());
    if (writeBackup) {
        EXPECT_TRUE(writeFileBytes(s.path + ".bak", backup));
    }
    return s;
}

// A failed ASSERT returns from this helper only; the calling test carries on with its next check.
void expectOldState(zp::IPackage* p, const FixtureArchive& old) {
    ASSERT_EQ(old.entries.size(), p->getFileCount());
    for (const FixtureEntry& e : old.entries) {
        Bytes got;
        ASSERT_TRUE(readEntry(p, e.name, &got)) << e.name;
        EXPECT_TRUE(got == e.data) << e.name;
    }
}

}  // namespace

// Recovers the same archive first read-only and then writable. The order matters, because the
// writable open repairs the file and uses up the backup.
TEST(PackageRead, MarkedArchiveIsRestoredFromItsBackup) {
    TempDir dir;
    Interrupted s = makeInterrupted(dir, true);
    Bytes before;
    ASSERT_TRUE(readFileBytes(s.path, &before));
    {
        // Read-only: the restored state lives in memory; the files stay as they are.
        PackagePtr p = openPkg(s.path, zp::kOpenReadOnly);
        ASSERT_TRUE(p);
        expectOldState(p.get(), s.old);
    }
    Bytes after;
    ASSERT_TRUE(readFileBytes(s.path, &after));
    // Recovery through a read-only handle must not have changed a byte on disk.
    EXPECT_TRUE(before == after);
    EXPECT_TRUE(fileExists(s.path + ".bak"));
    {
        // Writable: the restored header is written back and the backup removed.
        PackagePtr p = openPkg(s.path, 0);
        ASSERT_TRUE(p);
        expectOldState(p.get(), s.old);
        // The repair is already saved by the open itself, so nothing is left for a flush.
        EXPECT_FALSE(p->isDirty());
    }
    EXPECT_FALSE(fileExists(s.path + ".bak"));
    ParsedArchive parsed;
    std::string error;
    ASSERT_TRUE(parseArchiveFile(s.path, &parsed, &error)) << error;
    EXPECT_EQ(0u, parsed.writingMark);
    EXPECT_EQ(2u, parsed.entries.size());
    // The backup is gone by now, so this open depends on the repaired header and tables alone.
    PackagePtr again = openPkg(s.path, 0);
    ASSERT_TRUE(again);
    expectOldState(again.get(), s.old);
}

// With the backup missing, cut short or empty, both kinds of open must fail and leave the marked
// archive untouched.
TEST(PackageRead, RecoveryWithoutAWholeBackupFailsCleanly) {
    TempDir dir;
    struct Case {
        bool backup;
        size_t cut;
    } cases[] = {{false, 0}, {true, 1}, {true, 40}, {true, 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        android::clearLog();
        Interrupted s = makeInterrupted(dir, c.backup, 0);
        if (c.backup) {
            Bytes b;
            ASSERT_TRUE(readFileBytes(s.path + ".bak", &b));
            // The limit matters for the cut of 100000: the backup is much smaller, and an unsigned
            // subtraction would wrap to a huge size. The file becomes empty instead.
            b.resize(c.cut >= b.size() ? 0 : b.size() - c.cut);
            ASSERT_TRUE(writeFileBytes(s.path + ".bak", b));
        }
        Bytes before;
        ASSERT_TRUE(readFileBytes(s.path, &before));
        EXPECT_EQ(nullptr, openPkg(s.path, 0));
        EXPECT_EQ(nullptr, openPkg(s.path, zp::kOpenReadOnly));
        Bytes after;
        ASSERT_TRUE(readFileBytes(s.path, &after));
        // A failed writable open must not have written half a repair either.
        EXPECT_TRUE(before == after);
        EXPECT_TRUE(android::logContains("backup"));
    }
}
