// Compaction through the temporary file and merging a patch archive, including entries
// flagged for the global package.
#include <gtest/gtest.h>

#include <map>

#include "platform/android/AndroidLog.h"
#include "base/FileNameHash.h"
#include "storage/package/GlobalPackage.h"
#include "storage/package/PackageCodec.h"
#include "storage/package/PackageFormat.h"
#include "support/PackageFixtureReader.h"
#include "support/PackageHandle.h"

using namespace pkgfix;

namespace {

// Encodes the content in memory first, then hands the package the stored bytes along with both
// sizes, unpacked and stored. extraFlags are ORed in after encoding, so a test can set bits that
// contradict the codec, such as the LZ4 block bit on zlib data. False means that either the
// encoding or the add was refused.
bool add(zp::IPackage* p, const std::string& name, const Bytes& data, zp::EntryCodec codec = zp::EntryCodec::Plain,
         uint32_t stamp = 0, uint32_t extraFlags = 0) {
    Bytes stored;
    uint32_t flags = 0;
    if (!zp::encodeEntryData(data.data(), uint32_t(data.size()), codec, &stored, &flags)) return false;
    // The cast has no runtime check, so this helper works only while the objects behind IPackage
    // are zp::Package.
    return static_cast<zp::Package*>(p)->addPackedFile(name.c_str(), 0, stored.data(), uint32_t(data.size()),
                                                       flags | extraFlags, uint32_t(stored.size()), stamp, false);
}

// A parse failure is recorded with EXPECT, so the caller goes on with whatever was filled in and
// fails again at its own comparison.
ParsedArchive parse(const std::string& path) {
    ParsedArchive a;
    std::string error;
    EXPECT_TRUE(parseArchiveFile(path, &a, &error)) << error;
    return a;
}

// Keyed by name, so table order is lost, and of two live entries with one name the later one wins.
// Deleted entries stay listed in the table, hence the flag check.
std::map<std::string, Bytes> liveFiles(const std::string& path) {
    std::map<std::string, Bytes> files;
    // Binding the loop to a member of the returned temporary keeps the whole ParsedArchive alive
    // until the loop ends.
    for (const ParsedEntry& e : parse(path).entries)
        if (!(e.flags & zp::kEntryDeleted)) files[e.name] = e.data;
    return files;
}

// An archive with holes: five files written, two removed, one replaced.
std::string holeyArchive(const TempDir& dir, std::map<std::string, Bytes>* expected) {
    std::string path = dir.file("holey.pak");
    PackagePtr p(zp::createPackage(path.c_str(), 0x40000, 0));
    // Even numbers are stored plain and odd ones with zlib, so the two files removed below, f1 and
    // f3, are both zlib entries.
    for (int i = 0; i < 5; ++i) {
        Bytes data = fixtureContent(uint32_t(i), 3000 + i, true);
        EXPECT_TRUE(add(p.get(), "f" + std::to_string(i), data, i % 2 ? zp::EntryCodec::Zlib : zp::EntryCodec::Plain));
        (*expected)["f" + std::to_string(i)] = data;
    }
    // The empty file stays in the expected set: compaction has to carry over an entry that has no
    // stored bytes.
    EXPECT_TRUE(add(p.get(), "empty", Bytes()));
    (*expected)["empty"] = Bytes();
    // Flushed here so that the removals and the replacement act on entries already written to the
    // archive.
    p->flush();
    p->removeFile("f1");
    p->removeFile("f3");
    // Six names were added and two go, so the expected set ends with four: f0, f2, f4 and empty.
    expected->erase("f1");
    expected->erase("f3");
    // 100000 bytes is below the chunk size of 0x20000 (131072), so the chunked codec gets a single
    // chunk.
    Bytes replaced = fixtureContent(77, 100000, false);
    EXPECT_TRUE(add(p.get(), "f0", replaced, zp::EntryCodec::Lz4Chunked));
    (*expected)["f0"] = replaced;
    p->flush();
    return path;
}

// Passed as the user pointer of the compact callback. The default limit of 1000 is far above the
// four entries in these archives, so by default the callback never stops the run.
struct CallbackLog {
    std::vector<std::string> names;
    size_t stopAt = 1000;
};

// Records the name before deciding, so the entry that stops the run is counted too. With stopAt 2
// the first call returns true (1 < 2) and the second false (2 < 2), leaving two names.
bool recordCompact(const char* name, uint32_t, void* user) {
    CallbackLog* log = static_cast<CallbackLog*>(user);
    log->names.push_back(name);
    return log->names.size() < log->stopAt;
}

}  // namespace

// Compares the archive before and after through the fixture parser, then keeps using the same
// handle, because compaction swaps the file underneath it.
TEST(PackageCompact, RewritesOnlyLiveDataAndReplacesTheArchive) {
    TempDir dir;
    std::map<std::string, Bytes> expected;
    std::string path = holeyArchive(dir, &expected);
    Bytes before;
    ASSERT_TRUE(readFileBytes(path, &before));
    PackagePtr p = openPkg(path, 0);
    ASSERT_TRUE(p);
    CallbackLog log;
    ASSERT_TRUE(p->compact(recordCompact, &log));
    // One callback for each live entry, the empty one included, and none for the removed files.
    EXPECT_EQ(expected.size(), log.names.size());
    EXPECT_FALSE(p->isDirty());
    // The temporary file is the archive's path plus an underscore. It must be gone once it has
    // taken the archive's place.
    EXPECT_FALSE(fileExists(path + "_"));
    Bytes after;
    ASSERT_TRUE(readFileBytes(path, &after));
    EXPECT_LT(after.size(), before.size());
    EXPECT_EQ(expected, liveFiles(path));
    // Live data is packed from offset 64 with no gaps, the tables right behind it.
    ParsedArchive parsed = parse(path);
    // Tracks where the next entry's data must begin; the first follows the 64-byte header
    // directly.
    uint64_t cursor = 64;
    for (const ParsedEntry& e : parsed.entries) {
        EXPECT_EQ(0u, e.flags & zp::kEntryDeleted);
        // An entry without stored bytes may carry any offset, and it does not move the cursor.
        EXPECT_TRUE(e.packedSize == 0 || e.dataOffset == cursor) << e.name;
        cursor += e.packedSize;
    }
    // After the last entry the cursor is the sum of the header and all stored sizes, so a gap or
    // leftover data would show here.
    EXPECT_EQ(cursor, parsed.entryTableOffset);
    // The handle goes on working on the compacted file.
    for (const auto& f : expected) {
        Bytes got;
        // Reading an entry that has no stored bytes reports failure, so the empty file can't go
        // through readEntry.
        if (f.second.empty()) continue;
        ASSERT_TRUE(readEntry(p.get(), f.first, &got)) << f.first;
        EXPECT_EQ(f.second, got);
    }
    ASSERT_TRUE(add(p.get(), "later", Bytes{4, 5, 6}));
    // Nothing flushes explicitly after the add, so the check below also needs closing the handle
    // to leave the new entry in the tables on disk.
    p.reset();
    EXPECT_EQ(Bytes({4, 5, 6}), liveFiles(path)["later"]);
}

// Covers the two ways compact returns false on a writable package: unsaved changes before it
// starts, and a callback that says stop. After a stop, the archive and the handle must be as they
// were.
TEST(PackageCompact, RefusedWhenDirtyOrStoppedByTheCallback) {
    TempDir dir;
    std::map<std::string, Bytes> expected;
    std::string path = holeyArchive(dir, &expected);
    Bytes before;
    ASSERT_TRUE(readFileBytes(path, &before));
    PackagePtr p = openPkg(path, 0);
    // The add is left unflushed on purpose, which makes the package dirty for the next call.
    ASSERT_TRUE(add(p.get(), "pending", Bytes{1}));
    EXPECT_FALSE(p->compact(nullptr, nullptr));
    p->flush();
    // The flush changed the file, so the reference bytes have to be taken after it; the comparison
    // below is about the stopped compaction alone.
    ASSERT_TRUE(readFileBytes(path, &before));

    CallbackLog log;
    log.stopAt = 2;
    EXPECT_FALSE(p->compact(recordCompact, &log));
    EXPECT_EQ(2u, log.names.size());
    EXPECT_FALSE(fileExists(path + "_"));
    Bytes after;
    ASSERT_TRUE(readFileBytes(path, &after));
    EXPECT_TRUE(before == after);
    Bytes got;
    // The handle must still read from the old file after the temporary one has been dropped.
    ASSERT_TRUE(readEntry(p.get(), "f2", &got));
    EXPECT_EQ(expected["f2"], got);
}

// ---- Merge ------------------------------------------------------------------------------

namespace {

// The resolver takes no arguments, so the package it returns has to come from a variable at
// namespace scope. The pointer doesn't own the package.
zp::IPackage* g_global = nullptr;
zp::IPackage* resolveGlobal() { return g_global; }

// Installs a global package for one scope. Declare it after the package it points to: it is then
// destroyed first, and the resolver is gone before the package is. The destructor sets null and
// does not restore an earlier resolver, so scopes can't be nested.
struct GlobalScope {
    explicit GlobalScope(zp::IPackage* p) {
        // The pointer is set before the resolver is installed and cleared after it is removed, so
        // an installed resolver returns the package given here.
        g_global = p;
        zp::setGlobalPackageResolver(resolveGlobal);
    }
    ~GlobalScope() {
        zp::setGlobalPackageResolver(nullptr);
        g_global = nullptr;
    }
};

struct Progress {
    std::vector<std::pair<std::string, uint32_t>> calls;
};
// Returns nothing, so unlike the compact callback it cannot stop the run.
void recordProgress(const char* name, uint32_t packed, void* user) {
    static_cast<Progress*>(user)->calls.emplace_back(name, packed);
}

}  // namespace

// The target holds a with stamp 5 and b with stamp 1, the patch a with stamp 4 and b with stamp 2.
// So a must stay, b must be replaced and c, unknown to the target, must be added.
TEST(PackageMerge, PatchEntriesReplaceByStamp) {
    TempDir dir;
    std::string target = dir.file("game.pak"), patch = dir.file("patch.pak");
    {
        PackagePtr t(zp::createPackage(target.c_str(), 0x40000, 0));
        ASSERT_TRUE(add(t.get(), "a", Bytes{'a', '5'}, zp::EntryCodec::Plain, 5));
        ASSERT_TRUE(add(t.get(), "b", Bytes{'b', '1'}, zp::EntryCodec::Plain, 1));
    }
    // The patch, written by the independent writer: a deleted and an empty entry included.
    FixtureArchive a;
    auto put = [&](const char* name, Bytes data, Kind kind, uint32_t stamp, uint32_t extra) {
        FixtureEntry e;
        e.name = name;
        e.data = std::move(data);
        e.kind = kind;
        e.stamp = stamp;
        e.extraFlags = extra;
        a.entries.push_back(e);
    };
    put("a", Bytes{'a', '4'}, Kind::Plain, 4, 0);
    put("b", fixtureContent(1, 5000), Kind::Zlib, 2, 0);
    put("c", fixtureContent(2, 0x30000), Kind::Chunked, 1, 0);
    // Its stamp of 9 is higher than any in the target, so only the deleted flag can keep it out.
    put("gone", Bytes{1}, Kind::Plain, 9, zp::kEntryDeleted);
    put("nothing", Bytes(), Kind::Plain, 9, 0);
    ASSERT_TRUE(writeFileBytes(patch, buildArchive(a)));
    PackagePtr s = openPkg(patch, zp::kOpenReadOnly);
    PackagePtr t = openPkg(target, 0);
    ASSERT_TRUE(s && t);
    Progress progress;
    ASSERT_TRUE(t->mergePackage(s.get(), recordProgress, &progress, true));
    EXPECT_FALSE(t->isDirty());  // the merge flushes
    // The three calls are for a, b and c: a is reported although the target keeps its newer copy.
    ASSERT_EQ(3u, progress.calls.size());  // deleted and empty entries are skipped
    // Progress reports the stored size, not the 5000 unpacked bytes, so the expected value is
    // asked from the patch itself.
    uint32_t packedB = 0;
    s->getFileInfo("b", nullptr, &packedB, nullptr, nullptr);
    EXPECT_EQ(std::make_pair(std::string("b"), packedB), progress.calls[1]);
    t.reset();
    std::map<std::string, Bytes> files = liveFiles(target);
    EXPECT_EQ(Bytes({'a', '5'}), files["a"]);  // older in the patch: kept
    EXPECT_EQ(fixtureContent(1, 5000), files["b"]);
    EXPECT_EQ(fixtureContent(2, 0x30000), files["c"]);
    // A missing name would have been inserted empty by the lookups above and failed there; this
    // count catches extra names such as "gone" or "nothing".
    EXPECT_EQ(3u, files.size());
}

// Merges one patch into two packages at once: entries flagged global must land only in the package
// the resolver returns, the rest only in the target.
TEST(PackageMerge, GlobalEntriesGoToTheGlobalPackage) {
    TempDir dir;
    std::string target = dir.file("ui.pak"), global = dir.file("data3d.pak"), patch = dir.file("p.pak");
    // 0x21000 bytes is 0x1000 more than one chunk, so the LZ4 form of this content has two chunks.
    Bytes z = fixtureContent(3, 7000), zl = fixtureContent(4, 900), l = fixtureContent(5, 0x21000), n = fixtureContent(6, 50);
    {
        PackagePtr s(zp::createPackage(patch.c_str(), 0x40000, 0));
        // The 0x100 bit rides along to show that flags unrelated to the codec survive the move.
        ASSERT_TRUE(add(s.get(), "g/zlib", z, zp::EntryCodec::Zlib, 3, zp::kEntryGlobal | 0x100));
        // This entry and the next carry an LZ4 bit on data that is really zlib. The merge must
        // inflate them as zlib and drop the stray bit, which is why only the global flag is
        // expected later.
        ASSERT_TRUE(add(s.get(), "g/zlib+lz4bit", zl, zp::EntryCodec::Zlib, 3, zp::kEntryGlobal | zp::kEntryLz4Block));
        ASSERT_TRUE(add(s.get(), "g/zlib+chunkbit", l, zp::EntryCodec::Zlib, 3, zp::kEntryGlobal | zp::kEntryLz4Chunked));
        ASSERT_TRUE(add(s.get(), "g/lz4", l, zp::EntryCodec::Lz4Chunked, 3, zp::kEntryGlobal));
        ASSERT_TRUE(add(s.get(), "ui/n", n, zp::EntryCodec::Lz4Block, 3));
    }
    PackagePtr g(zp::createPackage(global.c_str(), 0x40000, 0));
    PackagePtr t(zp::createPackage(target.c_str(), 0x40000, 0));
    PackagePtr s = openPkg(patch, zp::kOpenReadOnly);
    GlobalScope scope(g.get());
    ASSERT_TRUE(t->mergePackage(s.get(), nullptr, nullptr, false));
    // Both packages received entries, so the merge has to flush both.
    EXPECT_FALSE(g->isDirty());
    EXPECT_FALSE(t->isDirty());
    EXPECT_FALSE(t->hasFile("g/zlib"));
    EXPECT_FALSE(g->hasFile("ui/n"));

    // zlib entries arrive inflated, stored plain; LZ4 entries as they were.
    struct Case {
        const char* name;
        const Bytes* data;
        // The exact flags expected in the global package after the merge, not those the patch was
        // written with.
        uint32_t flags;
    } cases[] = {
        {"g/zlib", &z, zp::kEntryGlobal | 0x100},
        {"g/zlib+lz4bit", &zl, zp::kEntryGlobal},
        {"g/zlib+chunkbit", &l, zp::kEntryGlobal},
        {"g/lz4", &l, zp::kEntryGlobal | zp::kEntryLz4Chunked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t unpacked = 0, packed = 0, flags = 0;
        ASSERT_TRUE(g->getFileInfo(c.name, &unpacked, &packed, &flags, nullptr));
        EXPECT_EQ(c.flags, flags);
        // Without the chunked bit the entry must be stored plain, which shows as equal sizes; the
        // entry that stayed LZ4 is exempt.
        EXPECT_TRUE((flags & zp::kEntryLz4Chunked) || unpacked == packed);
        Bytes got;
        ASSERT_TRUE(readEntry(g.get(), c.name, &got));
        EXPECT_EQ(*c.data, got);
    }
    Bytes got;
    ASSERT_TRUE(readEntry(t.get(), "ui/n", &got));
    EXPECT_EQ(n, got);
    // Parses the file while g is still open, which works because the merge has already flushed it.
    EXPECT_EQ(4u, liveFiles(global).size());
}

TEST(PackageMerge, FailuresReportFalse) {
    TempDir dir;
    std::string target = dir.file("t.pak"), patch = dir.file("p.pak"), globalPatch = dir.file("gp.pak");
    {
        PackagePtr s(zp::createPackage(patch.c_str(), 0x40000, 0));
        ASSERT_TRUE(add(s.get(), "x", Bytes{1}));
        PackagePtr gp(zp::createPackage(globalPatch.c_str(), 0x40000, 0));
        ASSERT_TRUE(add(gp.get(), "plain", Bytes{1}));
        ASSERT_TRUE(add(gp.get(), "global", Bytes{2}, zp::EntryCodec::Plain, 0, zp::kEntryGlobal));
        // Created and closed at once: the target only has to exist as an archive that can be
        // opened below.
        PackagePtr t(zp::createPackage(target.c_str(), 0x40000, 0));
    }
    PackagePtr s = openPkg(patch, zp::kOpenReadOnly);
    PackagePtr gp = openPkg(globalPatch, zp::kOpenReadOnly);

    // Into a read-only package.
    PackagePtr ro = openPkg(target, zp::kOpenReadOnly);
    EXPECT_FALSE(ro->mergePackage(s.get(), nullptr, nullptr, false));
    EXPECT_FALSE(ro->hasFile("x"));
    // Closed before the same file is opened for writing.
    ro.reset();

    PackagePtr t = openPkg(target, 0);
    // From itself, or from nothing.
    EXPECT_FALSE(t->mergePackage(t.get(), nullptr, nullptr, false));
    EXPECT_FALSE(t->mergePackage(nullptr, nullptr, nullptr, false));

    // Global entries with no global package: nothing is merged at all.
    android::clearLog();
    EXPECT_FALSE(t->mergePackage(gp.get(), nullptr, nullptr, false));
    EXPECT_TRUE(android::logContains("no global package"));
    // The entry "plain" precedes the global one and needs no global package itself. Its absence
    // shows that the check runs before anything is added.
    EXPECT_FALSE(t->hasFile("plain"));
    EXPECT_FALSE(t->isDirty());

    // A global package that refuses the add (read-only) stops the merge.
    PackagePtr roGlobal = openPkg(patch, zp::kOpenReadOnly);
    {
        // The patch archive, opened read-only, serves as a global package that resolves but can't
        // be written. Only the false result is checked here, not what reached the target before
        // the stop.
        GlobalScope scope(roGlobal.get());
        EXPECT_FALSE(t->mergePackage(gp.get(), nullptr, nullptr, false));
    }

    // A source entry whose stored hash is not its name's hash is refused by the add.
    FixtureArchive lying;
    FixtureEntry e;
    e.name = "liar";
    e.data = Bytes{1};
    // Makes the writer store 12345 as the hash. The open still succeeds, so the mismatch has to be
    // caught when the merge adds the entry.
    e.lieHash = true;
    e.hash = 12345;
    lying.entries.push_back(e);
    std::string liarPath = dir.file("liar.pak");
    ASSERT_TRUE(writeFileBytes(liarPath, buildArchive(lying)));
    PackagePtr liar = openPkg(liarPath, zp::kOpenReadOnly);
    ASSERT_TRUE(liar);
    EXPECT_FALSE(t->mergePackage(liar.get(), nullptr, nullptr, false));
    EXPECT_FALSE(t->hasFile("liar"));

    // A source opened without names cannot be merged (the names are what is added).
    PackagePtr nameless = openPkg(patch, zp::kOpenReadOnly | zp::kOpenNoNames);
    EXPECT_FALSE(t->mergePackage(nameless.get(), nullptr, nullptr, false));
}
