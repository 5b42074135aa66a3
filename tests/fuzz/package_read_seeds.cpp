// Archives of every entry kind and header shape, from the package fixture writer.
#include "FuzzSeeds.h"
#include "support/PackageFixtureWriter.h"

namespace {

using pkgfix::FixtureArchive;
using pkgfix::FixtureEntry;
using pkgfix::Kind;

FixtureEntry entry(const std::string& name, size_t size, Kind kind, uint32_t seed) {
    FixtureEntry e;
    e.name = name;
    // The seed also decides the last argument: of the seeds used in these archives only 9, the
    // deleted entry's, is divisible by three.
    e.data = pkgfix::fixtureContent(seed, size, seed % 3 == 0);
    e.kind = kind;
    return e;
}

// One entry of each kind; small, so that mutations reach every field often.
FixtureArchive everyKind() {
    FixtureArchive a;
    a.entries.push_back(entry("plain.txt", 40, Kind::Plain, 1));
    a.entries.push_back(entry("zlib.lua", 300, Kind::Zlib, 2));
    a.entries.push_back(entry("both.bin", 200, Kind::ZlibWithLz4Bit, 4));
    a.entries.push_back(entry("dir/lz4.dat", 300, Kind::Lz4Block, 5));
    a.entries.push_back(entry("one.chunk", 500, Kind::Chunked, 7));
    return a;
}

}  // namespace

// The target writes its whole input to disk as the archive, so these seeds carry no leading mode
// byte.
ZV_FUZZ_SEEDS(package_read) {
    FixtureArchive a = everyKind();
    seeds.add("every-kind", pkgfix::buildArchive(a));
    // Set only after the first build, so both seeds hold the same entries and differ just in how
    // the tables are stored.
    a.compressEntryTable = a.compressNames = true;
    seeds.add("compressed-tables", pkgfix::buildArchive(a));

    FixtureArchive user;
    user.userDataSize = 8;
    FixtureEntry e = entry("with/user.data", 64, Kind::Plain, 8);
    // Eight bytes, to match the archive's userDataSize.
    e.userData = {1, 2, 3, 4, 5, 6, 7, 8};
    e.extraFlags = 0x400;
    user.entries.push_back(e);
    FixtureEntry gone = entry("deleted", 16, Kind::Plain, 9);
    gone.extraFlags = 0x1;
    user.entries.push_back(gone);
    seeds.add("user-data-and-deleted", pkgfix::buildArchive(user));

    FixtureArchive chunked;  // two chunks, the second of one byte
    // 0x20001 is 131,072 + 1, the smallest size that spills into a second chunk.
    chunked.entries.push_back(entry("two.chunks", 0x20001, Kind::Chunked, 10));
    seeds.add("two-chunks", pkgfix::buildArchive(chunked));

    FixtureArchive zpak;
    zpak.sign = 0x4B41505A;
    zpak.version = 0x31303730;
    zpak.writeEntrySizeZero = true;
    zpak.entries.push_back(entry("old.txt", 20, Kind::Plain, 11));
    seeds.add("zpak-sign-other-version", pkgfix::buildArchive(zpak));

    // With no entries the target's loop still runs once, asking for index 0, which is already past
    // the end.
    seeds.add("empty", pkgfix::buildArchive(FixtureArchive()));
}
