// What an archive claims against what it holds: live entries outside the file's data area, an entry
// size no layout needs, sizes that would be allocated before anything checks them, zlib
// streams that inflate to another length than claimed, backups whose tables the archive
// does not hold, and the memory a chunked read holds beside its result.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>

#include "platform/android/AndroidLog.h"
#include "platform/runtime/files/SerializedFile.h"
#include "storage/package/GlobalPackage.h"
#include "storage/package/PackageCodec.h"
#include "storage/package/PackageFormat.h"
#include "storage/runtime/SerializedRead.h"
#include "storage/vfs/Vfs.h"
#include "support/AllocationWatch.h"
#include "support/PackageFixtureWriter.h"
#include "support/PackageHandle.h"
#include "support/SerializedFileWriter.h"
#include "support/VfsFixtures.h"

using namespace pkgfix;

namespace {

// Builds small archives in memory, rewrites chosen fields so that they claim something untrue, and
// opens and reads the result with the package and VFS code. archiveWith makes an honest archive
// first and then lets a case's edit change it through putEntryField, using the offsets that
// buildArchive put into the FixtureLayout. All tests but the last run through a table of cases and
// compare the outcome with the one expected there. readEverywhere takes one file through a whole
// series of readers and hands the global package to its resolver through g_global.
FixtureEntry entry(const std::string& name, Bytes data, Kind kind) {
    FixtureEntry e;
    e.name = name;
    e.data = std::move(data);
    e.kind = kind;
    return e;
}

// Field `field` of entry `i` in a raw (uncompressed) entry table.
void putEntryField(Bytes* file, const FixtureLayout& l, size_t i, size_t field, uint32_t value) {
    // Entries are taken to lie kEntryBaseSize apart, so this fits only tables whose entries carry
    // no user data behind the base fields. Entry 1's field is found one kEntryBaseSize after the
    // same field of entry 0.
    putLE32(file, size_t(l.entryTableOffset) + i * zp::kEntryBaseSize + field, value);
}

// A small archive whose first entry ("liar", of `kind`) gets its fields rewritten by `edit`;
// a second, honest entry follows.
Bytes archiveWith(Kind kind, const std::function<void(Bytes*, const FixtureLayout&)>& edit, size_t size = 64) {
    FixtureArchive a;
    a.entries.push_back(entry("liar", fixtureContent(3, size), kind));
    a.entries.push_back(entry("honest", fixtureContent(4, 24), Kind::Plain));
    FixtureLayout l;
    Bytes file = buildArchive(a, &l);
    // The edit runs on the finished bytes, when the offsets in `l` are known. Nothing is
    // recomputed afterwards, so the rest of the archive stays consistent and only the edited claim
    // is wrong.
    edit(&file, l);
    return file;
}

// A live entry's stored bytes must begin at or after the end of the 64-byte header and end no
// later than the file does. Offset 60 therefore fails and 64 passes. Deleted entries and entries
// without stored bytes are exempt, as nothing is read at their offset.
TEST(PackageClaims, OpenRefusesALiveEntryOutsideTheFile) {
    struct Case {
        const char* what;
        std::function<void(Bytes*, const FixtureLayout&)> edit;
        bool opens;
    } cases[] = {
        {"honest", [](Bytes*, const FixtureLayout&) {}, true},
        {"data ends one byte past the end",
         [](Bytes* f, const FixtureLayout& l) {
             // In a file of 1000 bytes with data at 64 this gives 937, an end at 1001. Both sizes
             // are set alike, as a plain entry's are, so the range is the only thing wrong.
             uint32_t packed = uint32_t(f->size() - l.dataOffset[0] + 1);
             putEntryField(f, l, 0, zp::kEntryPackedSize, packed);
             putEntryField(f, l, 0, zp::kEntryUnpackedSize, packed);
         },
         false},
        {"data ends exactly at the end",
         [](Bytes* f, const FixtureLayout& l) {
             // One byte less ends exactly at the file's size. The range now also covers the data
             // and tables behind the first entry, and opening accepts that overlap.
             uint32_t packed = uint32_t(f->size() - l.dataOffset[0]);
             putEntryField(f, l, 0, zp::kEntryPackedSize, packed);
             putEntryField(f, l, 0, zp::kEntryUnpackedSize, packed);
         },
         true},
        {"data starts past the end",
         [](Bytes* f, const FixtureLayout& l) { putEntryField(f, l, 0, zp::kEntryDataOffset, uint32_t(f->size() + 8)); },
         false},
        {"plain entry of 2 GiB",
         [](Bytes* f, const FixtureLayout& l) {
             putEntryField(f, l, 0, zp::kEntryPackedSize, 0x80000000u);
             putEntryField(f, l, 0, zp::kEntryUnpackedSize, 0x80000000u);
         },
         false},
        {"data past 4 GiB",
         [](Bytes* f, const FixtureLayout& l) {
             // The end is 0xFFFFFF00 + 0x200 = 0x100000100. In 32 bits the sum would wrap to
             // 0x100, a harmless looking 256, so the range has to be added up in a wider type.
             putEntryField(f, l, 0, zp::kEntryDataOffset, 0xFFFFFF00u);
             putEntryField(f, l, 0, zp::kEntryPackedSize, 0x200u);
         },
         false},
        {"data over the header, which every flush rewrites",
         [](Bytes* f, const FixtureLayout& l) { putEntryField(f, l, 0, zp::kEntryDataOffset, 60); }, false},
        {"data right after the header",
         [](Bytes* f, const FixtureLayout& l) { putEntryField(f, l, 0, zp::kEntryDataOffset, 64); }, true},
        {"deleted entry outside the file",
         [](Bytes* f, const FixtureLayout& l) {
             // Writing the flags field whole leaves the deleted flag as its only one. The offset
             // then no longer matters, although it points almost 4 GiB out.
             putEntryField(f, l, 0, zp::kEntryDataOffset, 0xFFFFFF00u);
             putEntryField(f, l, 0, zp::kEntryFlags, zp::kEntryDeleted);
         },
         true},
        {"entry of no stored bytes far away",
         [](Bytes* f, const FixtureLayout& l) {
             putEntryField(f, l, 0, zp::kEntryDataOffset, 0xFFFFFF00u);
             // The unpacked size stays as it was; the packed size alone decides whether the offset
             // is held against the file.
             putEntryField(f, l, 0, zp::kEntryPackedSize, 0);
         },
         true},
    };
    TempDir dir;
    const std::string path = dir.file("o.pak");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = archiveWith(Kind::Plain, c.edit);
        // Read-only, read-only without names, and writable: each way of opening has to apply the
        // same check.
        for (uint32_t flags : {uint32_t(zp::kOpenReadOnly), uint32_t(zp::kOpenReadOnly | zp::kOpenNoNames), 0u}) {
            // Written again for each way of opening, since a writable pass changes the file.
            ASSERT_TRUE(writeFileBytes(path, file));
            android::clearLog();
            PackagePtr p = openPkg(path, flags);
            EXPECT_EQ(c.opens, p != nullptr) << flags;
            if (!c.opens) {
                EXPECT_TRUE(android::logContains("outside the file")) << flags;
            }
            if (p && flags == 0) {
                // What opened writable takes an add and a flush, and opens again after.
                Bytes data = fixtureContent(9, 300);
                ASSERT_TRUE(asPackage(p)->addPackedFile("added", 0, data.data(), 300, 0, 300, 0, false));
                // Closing comes before the reopening, so that the second open sees what the flush
                // wrote.
                p.reset();
                p = openPkg(path, zp::kOpenReadOnly);
                ASSERT_TRUE(p);
                Bytes back;
                EXPECT_TRUE(readEntry(p.get(), "added", &back));
                EXPECT_TRUE(back == data);
                Bytes now;
                ASSERT_TRUE(readFileBytes(path, &now));
                // The added entry needs 300 bytes and a little table space. A writer that took the
                // end of the data from the deleted or empty entry at 0xFFFFFF00 would put the new
                // bytes almost 4 GiB out, and the file would grow to match.
                EXPECT_LT(now.size(), file.size() + 1024);
            }
        }
    }
}

// The bound includes kMaxEntrySize itself. 0x7FFFFFFF is the largest signed 32-bit value and
// 0xFFFFFFFF would be -1 if read as signed, so a signed comparison would let the latter slip under
// the bound.
TEST(PackageClaims, EntrySizeIsBoundedAtOpenAndCreate) {
    TempDir dir;
    const std::string path = dir.file("e.pak");
    struct Case {
        uint32_t entrySize;
        bool opens;
    } cases[] = {
        {zp::kEntryBaseSize, true},
        {zp::kMaxEntrySize, true},
        {zp::kMaxEntrySize + 1, false},
        {0x7FFFFFFF, false},
        {0xFFFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entrySize);
        FixtureArchive a;  // no entries: the table is empty whatever the entry size says
        a.entrySizeOverride = c.entrySize;
        ASSERT_TRUE(writeFileBytes(path, buildArchive(a)));
        for (uint32_t flags : {uint32_t(zp::kOpenReadOnly), 0u}) {
            android::clearLog();
            PackagePtr p = openPkg(path, flags);
            EXPECT_EQ(c.opens, p != nullptr);
            if (!c.opens) {
                // The archive has no entries, so the refusal shows that the field itself is
                // checked, not just a table that uses it.
                EXPECT_TRUE(android::logContains("entry size"));
            }
        }
    }
    // An archive that could not be opened again is not made.
    const uint32_t mostUserData = zp::kMaxEntrySize - zp::kEntryBaseSize;
    EXPECT_EQ(nullptr, zp::createPackage(dir.file("big.pak").c_str(), 0x40000, mostUserData + 1));
    // The refusal has to come before the file is created, or an empty or partial one would stay
    // behind.
    EXPECT_FALSE(fileExists(dir.file("big.pak")));
    PackagePtr most(zp::createPackage(dir.file("most.pak").c_str(), 0x40000, mostUserData));
    ASSERT_TRUE(most);
    EXPECT_EQ(mostUserData, most->getFileUserDataSize());
}

// Lets the resolver, a lambda without captures, reach the global package. It is set only while
// readEverywhere merges, and that function both creates and closes the package.
zp::IPackage* g_global = nullptr;

// Everything that can read an archive, for the claims below: opens, whole reads, packed
// reads, streams, the runtime's serialized read and a merge of it as a patch.
void readEverywhere(const std::string& path, const std::string& dirPath) {
    // Results are dropped here, because a damaged archive may fail at any step. What counts is how
    // much memory the attempts ask for, which the caller measures.
    for (uint32_t flags : {uint32_t(zp::kOpenReadOnly), 0u}) {
        PackagePtr p = openPkg(path, flags);
        if (!p) continue;
        for (const char* name : {"liar", "honest"}) {
            Bytes got;
            readEntry(p.get(), name, &got);
            // The packed bytes belong to the caller. A failed read gives null, which free accepts.
            std::free(asPackage(p)->readPackedFile(name, nullptr, nullptr, nullptr, nullptr));
        }
    }
    {
        vfstest::VfsTestTable table;
        if (vfsMount(table, path.c_str(), true, "", false, false) == 1) {
            vfstest::vfsReadText(table, "liar");
            VfsReadStream s;
            if (vfsOpenStream(table, "liar", &s)) {
                // The stream read itself, into a buffer of what the test can afford.
                Bytes buffer(size_t(std::min<int64_t>(s.size, 4096)));
                vfsStreamRead(&s, buffer.data(), buffer.size());
                vfsStreamReadAt(&s, 0, buffer.data(), buffer.size());
                vfsStreamReadBlock(&s, 0, buffer.data(), int(buffer.size()));
                vfsCloseStream(&s);
            }
            // Opened anew because the stream above was closed; the serialized read needs a live
            // one.
            if (vfsOpenStream(table, "liar", &s)) {
                rt::SerializedFile file("liar");
                InitializeSerializedRead(&file, &s, kSerializedReadBlockSize, 2, 0);
            }
        }
    }
    // Reached after the blocks above have ended, so their packages and the mount table are already
    // destroyed when the archive is opened writable.
    PackagePtr source = openPkg(path, 0);
    if (source) {
        PackagePtr target(zp::createPackage((dirPath + "/target.pak").c_str(), 0x40000, 0));
        // ASSERT leaves just this helper, not the test that called it. The resolver is not
        // installed yet at either ASSERT, so an early return leaves none behind.
        ASSERT_TRUE(target);
        // Entries flagged global go to the global package, inflated.
        g_global = zp::createPackage((dirPath + "/global.pak").c_str(), 0x40000, 0);
        ASSERT_TRUE(g_global);
        zp::setGlobalPackageResolver([]() { return g_global; });
        target->mergePackage(source.get(), nullptr, nullptr, false);
        // The resolver goes before the package is closed, so it cannot hand out a pointer to a
        // closed package.
        zp::setGlobalPackageResolver(nullptr);
        zp::closePackage(g_global);
        g_global = nullptr;
    }
}

// The file is under 1000 bytes while its claims run from 2 GiB upwards, so a large request can
// only come from a claim taken at its word. Cases that change just the unpacked size leave the
// stored range honest, which means the range check at open has nothing to object to and the
// readers have to catch them.
TEST(PackageClaims, ClaimedSizesAreCheckedBeforeAnythingIsAllocated) {
    struct Case {
        const char* what;
        Kind kind;
        std::function<void(Bytes*, const FixtureLayout&)> edit;
    } cases[] = {
        {"plain entry claiming 2 GiB", Kind::Plain,
         [](Bytes* f, const FixtureLayout& l) {
             putEntryField(f, l, 0, zp::kEntryPackedSize, 0x80000000u);
             putEntryField(f, l, 0, zp::kEntryUnpackedSize, 0x80000000u);
         }},
        {"zlib entry claiming 4 GiB stored", Kind::Zlib,
         [](Bytes* f, const FixtureLayout& l) { putEntryField(f, l, 0, zp::kEntryPackedSize, 0xFFFFFFF0u); }},
        {"one block claiming 2.25 GiB stored", Kind::Lz4Block,
         [](Bytes* f, const FixtureLayout& l) { putEntryField(f, l, 0, zp::kEntryPackedSize, 0x90000000u); }},
        {"one block claiming 3.75 GiB unpacked", Kind::Lz4Block,
         [](Bytes* f, const FixtureLayout& l) { putEntryField(f, l, 0, zp::kEntryUnpackedSize, 0xF0000000u); }},
        {"zlib entry claiming 3.75 GiB unpacked", Kind::Zlib,
         [](Bytes* f, const FixtureLayout& l) { putEntryField(f, l, 0, zp::kEntryUnpackedSize, 0xF0000000u); }},
        {"chunked entry claiming 3.75 GiB unpacked", Kind::Chunked,
         [](Bytes* f, const FixtureLayout& l) { putEntryField(f, l, 0, zp::kEntryUnpackedSize, 0xF0000000u); }},
        {"global zlib entry claiming 3.75 GiB unpacked", Kind::Zlib,
         [](Bytes* f, const FixtureLayout& l) {
             putEntryField(f, l, 0, zp::kEntryUnpackedSize, 0xF0000000u);
             // The global flag sends the entry to the global package during the merge. It is
             // inflated there, so this case covers an allocation that an ordinary merge does not
             // make.
             putEntryField(f, l, 0, zp::kEntryFlags, zp::kEntryZlib | zp::kEntryGlobal);
         }},
    };
    if (!zvtest::AllocationWatch::available()) GTEST_SKIP() << "the allocator is the sanitizer's here";
    TempDir dir;
    const std::string path = dir.file("claims.pak");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = archiveWith(c.kind, c.edit, 300);
        ASSERT_LT(file.size(), 1000u);
        ASSERT_TRUE(writeFileBytes(path, file));
        // The previous case left its own target and global packages under these names; each case
        // starts without them.
        std::remove(dir.file("target.pak").c_str());
        std::remove(dir.file("global.pak").c_str());
        // Started after the archive has been built and written, so that it counts the readers'
        // requests and not the fixture's.
        zvtest::AllocationWatch watch;
        readEverywhere(path, dir.path());
        // 16 MiB leaves room for the readers' working buffers, yet is 128 times less than the
        // smallest claim of 2 GiB.
        EXPECT_LT(watch.largestRequest(), size_t(16) << 20);
    }
}

// With a claim of 1 and a stream of 2 bytes, the output is full before the stream has ended.
// Handing out that one byte would pass off damaged data as whole, so the read has to fail. A claim
// of 0 needs the same care, since there even the first byte is too many.
TEST(PackageClaims, ZlibDataMustInflateToExactlyTheClaimedSize) {
    struct Case {
        const char* what;
        size_t holds;
        uint32_t claims;
        bool reads;
    } cases[] = {
        {"claims 0, holds 1", 1, 0, false},
        {"claims 1, holds 2", 2, 1, false},
        {"claims 0, holds 0", 0, 0, true},
        {"claims 2, holds 2", 2, 2, true},
    };
    TempDir dir;
    const std::string path = dir.file("z.pak");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureArchive a;
        FixtureEntry e = entry("z", Bytes(c.holds, 'x'), Kind::Zlib);
        // The stored stream stays a valid one of `holds` bytes; only the length written into the
        // entry table is replaced by `claims`.
        e.lieUnpacked = true;
        e.unpacked = c.claims;
        a.entries.push_back(e);
        ASSERT_TRUE(writeFileBytes(path, buildArchive(a)));
        PackagePtr p = openPkg(path, zp::kOpenReadOnly);
        ASSERT_TRUE(p);
        Bytes got;
        EXPECT_EQ(c.reads, readEntry(p.get(), "z", &got));
        if (c.reads) {
            EXPECT_EQ(Bytes(c.holds, 'x'), got);
        }
        p.reset();
        vfstest::VfsTestTable table;
        ASSERT_EQ(1, vfsMount(table, path.c_str(), true, "", false, false));
        // The stream path has to agree with the whole read. A refused entry shows up as "<short>",
        // which keeps it apart from the empty text that an honest entry of 0 bytes gives.
        EXPECT_EQ(c.reads ? std::string(c.holds, 'x') : std::string("<short>"), vfstest::vfsStreamText(table, "z"));
    }

    // The tables are held to the same rule: a count of 0 whose table or names still inflate
    // to a byte is a damaged header.
    uLongf n = compressBound(1);
    Bytes oneByte(n);
    const unsigned char x = 'x';
    ASSERT_EQ(Z_OK, compress(oneByte.data(), &n, &x, 1));
    oneByte.resize(n);
    // Both are positions of header fields: 24 for the entry table's stored size and 28 for the
    // name block's. Each pass damages one of them and leaves the other as it was.
    for (size_t storedAt : {size_t(24), size_t(28)}) {
        SCOPED_TRACE(storedAt);
        Bytes file = buildArchive(FixtureArchive());  // the header of an empty archive
        ASSERT_EQ(64u, file.size());
        // The header is the whole file, so the stream lands at offset 64.
        file.insert(file.end(), oneByte.begin(), oneByte.end());
        putLE32(&file, storedAt, uint32_t(oneByte.size()));  // entry table or name block stored size
        // The name block also needs its offset pointed at the appended stream. Without that, the
        // refusal might come from a wrong position and not from the extra byte.
        if (storedAt == 28) putLE32(&file, 20, 64);
        ASSERT_TRUE(writeFileBytes(path, file));
        EXPECT_EQ(nullptr, openPkg(path, zp::kOpenReadOnly));
    }
}

// A backup may be used only if the archive still holds the very tables it describes. Otherwise its
// offsets and names would be applied to other data, and entries would read as wrong bytes.
TEST(PackageClaims, RecoveryRefusesABackupWhoseTablesTheArchiveDoesNotHold) {
    TempDir dir;
    const std::string path = dir.file("r.pak"), backup = path + ".bak";
    FixtureArchive a;
    a.entries.push_back(entry("one", fixtureContent(1, 100), Kind::Plain));
    a.entries.push_back(entry("two", fixtureContent(2, 100), Kind::Zlib));
    FixtureLayout l;
    const Bytes good = buildArchive(a, &l);
    // The backup of this consistent state: header, stored entry table, stored name block.
    Bytes backupBytes(good.begin(), good.begin() + 64);
    backupBytes.insert(backupBytes.end(), good.begin() + long(l.entryTableOffset),
                       good.begin() + long(l.entryTableOffset + l.entryTableStoredSize));
    backupBytes.insert(backupBytes.end(), good.begin() + long(l.nameBlockOffset),
                       good.begin() + long(l.nameBlockOffset + l.nameBlockStoredSize));
    struct Case {
        const char* what;
        // The first two kinds of damage change a single byte and leave a table that still looks
        // well formed, so only a comparison with the backup can reveal them. The last one keeps
        // one byte of the names, so the file ends inside a table.
        std::function<void(Bytes*)> damage;  // applied to the marked archive
        bool opens;
    } cases[] = {
        {"interrupted flush", [](Bytes*) {}, true},
        {"other entry table at its offset",
         [&](Bytes* f) { (*f)[l.entryTableOffset + zp::kEntryStamp] ^= 1; }, false},
        {"other names at their offset", [&](Bytes* f) { (*f)[l.nameBlockOffset] = 'X'; }, false},
        {"tables cut off", [&](Bytes* f) { f->resize(l.nameBlockOffset + 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes marked = good;
        // Sets the header mark of an interrupted flush, which sends the open into recovery. The
        // copy in the backup was taken from `good` and does not carry the mark.
        putLE32(&marked, 48, 1);
        c.damage(&marked);
        for (uint32_t flags : {uint32_t(zp::kOpenReadOnly), 0u}) {
            // Both files are restored before each open, since a successful recovery may change
            // them.
            ASSERT_TRUE(writeFileBytes(path, marked));
            ASSERT_TRUE(writeFileBytes(backup, backupBytes));
            android::clearLog();
            {
                // The inner block closes the package before the file is read back below.
                PackagePtr p = openPkg(path, flags);
                ASSERT_EQ(c.opens, p != nullptr) << flags;
                if (!p) {
                    EXPECT_TRUE(android::logContains(".bak")) << flags;
                }
            }
            Bytes after;
            ASSERT_TRUE(readFileBytes(path, &after));
            if (!c.opens) {
                // Refused without touching either file, so a later look finds the same pair.
                EXPECT_TRUE(after == marked);
                EXPECT_TRUE(fileExists(backup));
                continue;
            }
            // What opened once opens again, with both files.
            PackagePtr again = openPkg(path, zp::kOpenReadOnly);
            ASSERT_TRUE(again);
            Bytes one;
            // "two" is `a.entries[1]`, the zlib entry. Reading it needs a correct name, offset,
            // flags and both sizes, so it tests more of the recovered tables than the plain entry
            // would.
            EXPECT_TRUE(readEntry(again.get(), "two", &one));
            EXPECT_TRUE(one == a.entries[1].data);
        }
    }
}

// The result alone takes 64 MiB, and the bound adds 2 MiB for one chunk and small extras. A reader
// that loaded the stored bytes first would hold more than 128 MiB at its peak.
TEST(PackageClaims, AChunkedReadHoldsOneChunkBesideItsResult) {
    if (!zvtest::AllocationWatch::available()) GTEST_SKIP() << "the allocator is the sanitizer's here";
    const uint32_t size = 64u << 20;
    TempDir dir;
    const std::string path = dir.file("big.pak");
    {
        // Noise: the stored bytes are as large as the file, so holding them all would show.
        Bytes data = fixtureContent(5, size, true), stored;
        // encodeEntryData sets the flags that tell a reader how the bytes are stored, so they have
        // to go into addPackedFile together with those bytes.
        uint32_t flags = 0;
        ASSERT_TRUE(zp::encodeEntryData(data.data(), size, zp::EntryCodec::Lz4Chunked, &stored, &flags));
        // Confirms that the noise did not compress. With data that shrinks well, a reader holding
        // all stored bytes could stay under the bound unnoticed.
        ASSERT_GT(stored.size(), size_t(size));
        PackagePtr p(zp::createPackage(path.c_str(), 0x40000, 0));
        ASSERT_TRUE(p);
        ASSERT_TRUE(asPackage(p)->addPackedFile("big", 0, stored.data(), size, flags, uint32_t(stored.size()), 0, false));
    }
    PackagePtr p = openPkg(path, zp::kOpenReadOnly);
    ASSERT_TRUE(p);
    size_t peak = 0;
    {
        // Created after the package was opened, so memory taken by the open archive is part of the
        // starting level and does not count.
        zvtest::AllocationWatch watch;
        uint32_t got = 0;
        unsigned char* data = p->readFileData("big", &got, nullptr, false);
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(size, got);
        peak = watch.peakAboveStart();
        // The result belongs to the caller and comes from malloc, so free is the matching release.
        std::free(data);
    }
    std::printf("peak %.1f MiB for an entry of %.1f MiB\n", double(peak) / (1 << 20), double(size) / (1 << 20));
    EXPECT_LT(peak, size_t(size) + (2u << 20));
}

}  // namespace
