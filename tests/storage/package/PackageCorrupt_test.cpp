// Hostile and damaged archives: truncations, flipped bytes, lying sizes and chunk tables,
// header sums that overflow 32 bits. Each gives a failed open or a failed read with a log
// line, never a crash or wrong data (these run under the address and UB sanitizers).
#include <gtest/gtest.h>

#include <functional>

#include "platform/android/AndroidLog.h"
#include "storage/package/PackageFormat.h"
#include "support/PackageFixtureWriter.h"
#include "support/PackageHandle.h"

using namespace pkgfix;

namespace {

// Fields not set here keep their defaults; the tests then switch on the lie they need.
FixtureEntry entry(const std::string& name, Bytes data, Kind kind) {
    FixtureEntry e;
    e.name = name;
    e.data = std::move(data);
    e.kind = kind;
    return e;
}

// A 64-byte pattern repeated: two LZ4 chunks that store in a few hundred bytes.
Bytes periodic(size_t size) {
    // The pattern itself is noisy, so the compression comes from the repeats, which start after 64
    // bytes.
    Bytes pattern = fixtureContent(40, 64, true), out(size);
    for (size_t i = 0; i < size; ++i) out[i] = pattern[i % 64];
    return out;
}

// One entry of every kind, small enough on disk to damage each byte in turn.
FixtureArchive smallArchive() {
    FixtureArchive a;
    // Both tables are compressed, so the damage also hits zlib streams that must be inflated
    // during the open.
    a.compressEntryTable = true;
    a.compressNames = true;
    a.entries.push_back(entry("plain", fixtureContent(1, 40), Kind::Plain));
    a.entries.push_back(entry("zlib", fixtureContent(2, 300), Kind::Zlib));
    a.entries.push_back(entry("lz4", fixtureContent(3, 300), Kind::Lz4Block));
    // One byte more than a chunk, so the second chunk decodes to a single byte and the entry still
    // has a table of several offsets.
    a.entries.push_back(entry("chunked", periodic(0x20001), Kind::Chunked));
    return a;
}

// Opens and reads everything; a successful read must deliver exactly the unpacked size.
void exercise(const std::string& path, const FixtureArchive& a) {
    // Read-only goes first, so it sees the damaged bytes before a writable handle has been on the
    // file.
    for (uint32_t flags : {uint32_t(zp::kOpenReadOnly), uint32_t(0)}) {
        PackagePtr p = openPkg(path, flags);
        // A refused open is an accepted outcome for damaged input; whether it must be refused is
        // up to the calling test.
        if (!p) continue;
        for (const FixtureEntry& e : a.entries) {
            uint32_t unpacked = 0;
            bool known = p->getFileInfo(e.name.c_str(), &unpacked, nullptr, nullptr, nullptr);
            Bytes got;
            if (readEntry(p.get(), e.name, &got)) {
                EXPECT_TRUE(known);
                // Only the size is compared. A flipped byte inside plain data still reads
                // successfully with other content.
                EXPECT_EQ(unpacked, got.size()) << e.name;
            }
        }
        char name[32];
        // Runs one index past the end, so the count itself is also tried as an index.
        for (uint32_t i = 0; i < p->getFileCount() + 1; ++i)
            p->getFileInfoAt(i, name, sizeof name, nullptr, nullptr, nullptr, nullptr);
    }
}

}  // namespace

// Cuts the archive to each length from 0 to one byte short of whole. Every cut must be refused
// with a log line.
TEST(PackageCorrupt, EveryTruncationFailsTheOpen) {
    FixtureArchive a = smallArchive();
    Bytes whole = buildArchive(a);
    // Each byte costs a file write and an open, so this bound keeps the loop under 2000 rounds.
    ASSERT_LT(whole.size(), 2000u);
    TempDir dir;
    std::string path = dir.file("t.pak");
    // The tables are at the end, so every cut removes part of them.
    for (size_t n = 0; n < whole.size(); ++n) {
        // Cleared in each round, so the count below belongs to this cut alone.
        android::clearLog();
        ASSERT_TRUE(writeFileBytes(path, Bytes(whole.begin(), whole.begin() + n)));
        EXPECT_EQ(nullptr, openPkg(path, zp::kOpenReadOnly)) << n;
        EXPECT_GT(android::logCount(), 0u) << n;
    }
}

// Damages one byte at a time across header, data and tables. The result may be a failed open, a
// failed read or a read of the right size.
TEST(PackageCorrupt, FlippedBytesNeverCrashOrDeliverShortData) {
    FixtureArchive a = smallArchive();
    Bytes whole = buildArchive(a);
    TempDir dir;
    std::string path = dir.file("f.pak");
    for (size_t i = 0; i < whole.size(); ++i) {
        // Lowest bit, highest bit and all bits: a small change, a large one that also flips the
        // sign of a top byte, and a full inversion.
        for (unsigned char mask : {0x01, 0x80, 0xFF}) {
            // Starts from the intact bytes each time, so damage never adds up.
            Bytes damaged = whole;
            damaged[i] ^= mask;
            ASSERT_TRUE(writeFileBytes(path, damaged));
            exercise(path, a);
            // A marked archive is restored from its .bak file, so one left behind could feed the
            // next round with tables from this one.
            std::remove((path + ".bak").c_str());
        }
    }
}

// The stored bytes are valid and only the unpacked size in the entry is false, too large or too
// small. The open accepts that, so the read has to notice it.
TEST(PackageCorrupt, LyingSizesFailTheRead) {
    struct Case {
        const char* what;
        Kind kind;
        size_t size;
        // For chunked entries this decides the expected chunk count. 0x30000 bytes are two chunks,
        // and 0x30001 and 0x2FFFF still give two; 0x40001 gives three and 0x20000 gives one.
        uint32_t claimed;
        // Noisy content barely compresses, so the stored form stays close to the real size.
        bool noisy;
    } cases[] = {
        {"plain longer", Kind::Plain, 100, 101, false},
        {"plain shorter", Kind::Plain, 100, 99, false},
        {"zlib longer", Kind::Zlib, 1000, 1001, false},
        {"zlib shorter", Kind::Zlib, 1000, 999, false},
        {"zlib hostile", Kind::Zlib, 1000, 0xFFFFFFFF, false},
        {"lz4 longer", Kind::Lz4Block, 1000, 1001, false},
        {"lz4 shorter", Kind::Lz4Block, 1000, 999, false},
        {"lz4 hostile", Kind::Lz4Block, 1000, 0xFFFFFFFF, true},
        // Same chunk count, last chunk claims one byte more than it decodes to.
        {"chunked last chunk", Kind::Chunked, 0x30000, 0x30001, false},
        {"chunked short", Kind::Chunked, 0x30000, 0x2FFFF, false},
        // A different chunk count than the table holds.
        {"chunked count", Kind::Chunked, 0x30000, 0x40001, false},
        {"chunked as one block", Kind::Chunked, 0x30000, 0x20000, false},
        {"chunked hostile", Kind::Chunked, 0x30000, 0xFFFFFFFF, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        android::clearLog();
        FixtureArchive a;
        FixtureEntry e = entry("liar", fixtureContent(7, c.size, c.noisy), c.kind);
        // Tells the writer to put the claimed size in the entry while still encoding the real
        // data.
        e.lieUnpacked = true;
        e.unpacked = c.claimed;
        a.entries.push_back(e);
        // A second, correct entry shows that the failed read does no harm to the handle or to its
        // neighbour.
        a.entries.push_back(entry("honest", fixtureContent(8, 10), Kind::Plain));
        std::string path = dir.file("l.pak");
        ASSERT_TRUE(writeFileBytes(path, buildArchive(a)));
        PackagePtr p = openPkg(path, zp::kOpenReadOnly);
        ASSERT_TRUE(p);
        Bytes got;
        EXPECT_FALSE(readEntry(p.get(), "liar", &got));
        EXPECT_GT(android::logCount(), 0u);
        EXPECT_TRUE(readEntry(p.get(), "honest", &got));
    }
}

// Changes one word of an otherwise valid chunk table per case; the open must pass and the read
// must fail.
TEST(PackageCorrupt, BadChunkTablesFailTheRead) {
    // 0x50000 / 0x20000 is 2.5, hence three chunks, the last holding 0x10000 bytes. The fourth
    // offset marks the end of the last chunk.
    const uint32_t size = 0x50000;  // three chunks: a table of 4 offsets and the count 4
    struct Case {
        const char* what;
        int word;  // 0..3 the offsets, 4 the count
        // Computes the false word from the intact file. Setting word 2 to word 1 minus 1 makes the
        // second chunk end before it starts; setting word 1 to itself minus 1 takes the last byte
        // from the first chunk.
        std::function<uint32_t(const Bytes& file, size_t tableAt, uint32_t chunkArea)> value;
    } cases[] = {
        {"count too small", 4, [](const Bytes&, size_t, uint32_t) { return 3u; }},
        {"count too large", 4, [](const Bytes&, size_t, uint32_t) { return 5u; }},
        {"offsets run backwards", 2, [](const Bytes& f, size_t t, uint32_t) { return getLE32(f, t + 4) - 1; }},
        {"end past the chunk area", 3, [](const Bytes&, size_t, uint32_t area) { return area + 1; }},
        {"start past the end", 0, [](const Bytes&, size_t, uint32_t) { return 0x7FFFFFFFu; }},
        {"chunk cut short", 1, [](const Bytes& f, size_t t, uint32_t) { return getLE32(f, t + 4) - 1; }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureArchive a;
        a.entries.push_back(entry("c", fixtureContent(9, size), Kind::Chunked));
        FixtureLayout l;
        Bytes file = buildArchive(a, &l);
        // Five words of four bytes, 20 in all, follow the chunks inside the stored data. What
        // remains is the size of the chunks.
        uint32_t chunkArea = l.packedSize[0] - 5 * 4;
        size_t tableAt = l.dataOffset[0] + chunkArea;
        // The count is the fifth word, at byte 16. Checked first, so a change in the writer's
        // layout fails here and does not damage the wrong word.
        ASSERT_EQ(4u, getLE32(file, tableAt + 16));
        putLE32(&file, tableAt + size_t(c.word) * 4, c.value(file, tableAt, chunkArea));
        std::string path = dir.file("c.pak");
        ASSERT_TRUE(writeFileBytes(path, file));
        PackagePtr p = openPkg(path, zp::kOpenReadOnly);
        ASSERT_TRUE(p);
        // Cleared after the open, so the line about the chunk must come from the read.
        android::clearLog();
        Bytes got;
        EXPECT_FALSE(readEntry(p.get(), "c", &got));
        EXPECT_TRUE(android::logContains("chunk"));
    }
}

TEST(PackageCorrupt, OneBlockChunkedEntryShorterThanItsTrailer) {
    // Bit 0x10 with at most 0x20000 bytes: one block followed by 12 bytes of table.
    FixtureArchive a;
    // Five plain bytes that only claim to be chunked. The trailer alone, two offsets and a count,
    // needs 12 bytes, so its start would lie before the entry's own data.
    FixtureEntry e = entry("short", Bytes{1, 2, 3, 4, 5}, Kind::Plain);
    e.extraFlags = zp::kEntryLz4Chunked;
    a.entries.push_back(e);
    TempDir dir;
    std::string path = dir.file("s.pak");
    ASSERT_TRUE(writeFileBytes(path, buildArchive(a)));
    PackagePtr p = openPkg(path, zp::kOpenReadOnly);
    ASSERT_TRUE(p);
    Bytes got;
    EXPECT_FALSE(readEntry(p.get(), "short", &got));
}

// The entry's data range has to be checked when the package is opened, before any read uses it.
TEST(PackageCorrupt, EntryDataOutsideTheFileFailsTheOpen) {
    TempDir dir;
    // With 64 bytes of data the first range ends at 0x80000030, beyond a signed 32-bit value. The
    // second would wrap to 0x30 in 32 bits and look like a position inside the file.
    for (uint32_t offset : {0x7FFFFFF0u, 0xFFFFFFF0u}) {
        FixtureArchive a;
        a.entries.push_back(entry("far", fixtureContent(5, 64), Kind::Plain));
        FixtureLayout l;
        Bytes file = buildArchive(a, &l);
        // The data offset is the first word of an entry, so this patches the first entry directly.
        // It needs an entry table that is stored raw.
        putLE32(&file, l.entryTableOffset, offset);
        std::string path = dir.file("o.pak");
        ASSERT_TRUE(writeFileBytes(path, file));
        android::clearLog();
        EXPECT_EQ(nullptr, openPkg(path, zp::kOpenReadOnly));
        EXPECT_TRUE(android::logContains("outside the file"));
    }
}

// Overwrites a single header word per case and leaves everything else valid, so each refusal is
// down to that one field.
TEST(PackageCorrupt, HeaderLiesFailTheOpen) {
    struct Case {
        const char* what;
        // Byte position within the 64-byte header, for example 12 for the file count, 16 and 20
        // for the offsets of the entry table and the name block.
        size_t at;
        uint32_t value;
    } cases[] = {
        // entry-table offset + stored size wraps around 32 bits to a small number
        {"entry table sum overflows", 16, 0xFFFFFF80},
        {"name block sum overflows", 20, 0xFFFFFFF0},
        {"entry table below the header", 16, 32},
        {"name block before the entry table ends", 20, 64},
        {"header size", 8, 65},
        {"chunk size below 4096", 36, 4095},
        {"file count larger than the table", 12, 3},
        {"file count smaller than the names", 12, 1},
        {"hostile file count", 12, 0xFFFFFFFF},
        {"name block unpacked size", 32, 0x7FFFFFFF},
        {"entry table stored size", 24, 0xFFFFFFFF},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureArchive a;
        a.compressEntryTable = a.compressNames = true;
        // Two files, so that the counts 1 and 3 in the table above miss by one on either side.
        for (int i = 0; i < 2; ++i) a.entries.push_back(entry("n" + std::to_string(i), fixtureContent(i, 20), Kind::Plain));
        Bytes file = buildArchive(a);
        putLE32(&file, c.at, c.value);
        std::string path = dir.file("h.pak");
        ASSERT_TRUE(writeFileBytes(path, file));
        android::clearLog();
        EXPECT_EQ(nullptr, openPkg(path, zp::kOpenReadOnly));
        EXPECT_GT(android::logCount(), 0u);
    }
}

// The name block must give exactly one line for each of the two entries. A missing final newline
// is tolerated, while a line of 1024 bytes is refused even though the line count is right.
TEST(PackageCorrupt, NameBlocksThatDoNotMatchTheEntries) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string names;  // replaces the raw name block
        bool opens;
    } cases[] = {
        {"matching", "a\nb\n", true},
        {"missing last newline", "a\nb", true},
        {"one line short", "a\n", false},
        {"one line too many", "a\nb\nc\n", false},
        {"line of 1024 bytes", "a\n" + std::string(1024, 'x') + "\n", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureArchive a;
        a.entries.push_back(entry("a", Bytes{1}, Kind::Plain));
        a.entries.push_back(entry("b", Bytes{2}, Kind::Plain));
        FixtureLayout l;
        Bytes file = buildArchive(a, &l);
        // The name block is the last part of the archive, so cutting at its offset and appending
        // replaces it whole.
        file.resize(l.nameBlockOffset);
        file.insert(file.end(), c.names.begin(), c.names.end());
        // Stored and unpacked size are both set to the new length, so the sizes agree with the
        // block and only its lines can be at fault.
        putLE32(&file, 28, uint32_t(c.names.size()));
        putLE32(&file, 32, uint32_t(c.names.size()));
        std::string path = dir.file("n.pak");
        ASSERT_TRUE(writeFileBytes(path, file));
        EXPECT_EQ(c.opens, openPkg(path, zp::kOpenReadOnly) != nullptr);
        // Without names the block is never parsed.
        EXPECT_TRUE(openPkg(path, zp::kOpenReadOnly | zp::kOpenNoNames) != nullptr);
    }
}

// A directory, a missing file and a null path must each come back as a null package.
TEST(PackageCorrupt, DirectoriesAndMissingFilesAreNotPackages) {
    TempDir dir;
    android::clearLog();
    EXPECT_EQ(nullptr, openPkg(dir.path(), zp::kOpenReadOnly));
    EXPECT_EQ(nullptr, openPkg(dir.file("none.pak"), zp::kOpenReadOnly));
    EXPECT_EQ(nullptr, zp::openPackage(nullptr, 0));
    EXPECT_TRUE(android::logContains("not a regular file"));
}
