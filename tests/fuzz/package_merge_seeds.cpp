// Patch archives: plain and packed entries, global ones, stamps for "only newer".
#include "FuzzSeeds.h"
#include "support/PackageFixtureWriter.h"

ZV_FUZZ_SEEDS(package_merge) {
    using pkgfix::Kind;
    pkgfix::FixtureArchive patch;
    const Kind kinds[] = {Kind::Plain, Kind::Zlib, Kind::ZlibWithLz4Bit, Kind::Lz4Block, Kind::Chunked};
    for (int i = 0; i < 5; ++i) {
        pkgfix::FixtureEntry e;
        e.name = "file" + std::to_string(i);
        e.data = pkgfix::fixtureContent(uint32_t(20 + i), 80 + size_t(i) * 120);
        e.kind = kinds[i];
        e.stamp = uint32_t(3 + i);
        e.extraFlags = i % 2 ? 0x400 : 0;  // global entries go to the global package
        patch.entries.push_back(e);
    }
    pkgfix::Bytes bytes = pkgfix::buildArchive(patch);
    pkgfix::Bytes all = {0};
    all.insert(all.end(), bytes.begin(), bytes.end());
    seeds.add("mixed", all);
    all[0] = 1;
    seeds.add("mixed-only-newer", all);
}
