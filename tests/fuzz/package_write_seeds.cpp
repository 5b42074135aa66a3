// Archives to change, some with the backup of an interrupted flush beside them.
#include "FuzzSeeds.h"
#include "support/PackageFixtureWriter.h"

namespace {

using pkgfix::Bytes;
using pkgfix::FixtureArchive;
using pkgfix::FixtureEntry;
using pkgfix::FixtureLayout;
using pkgfix::Kind;

// Builds one entry for each of the four kinds, with requested sizes growing by 150: 100, 250, 400
// and 550. The names, "file0" to "file3", and the stamps follow the index.
FixtureArchive archive(bool userData) {
    FixtureArchive a;
    a.userDataSize = userData ? 4 : 0;
    const Kind kinds[] = {Kind::Plain, Kind::Zlib, Kind::Lz4Block, Kind::Chunked};
    for (int i = 0; i < 4; ++i) {
        FixtureEntry e;
        e.name = "file" + std::to_string(i);
        e.data = pkgfix::fixtureContent(uint32_t(i), 100 + size_t(i) * 150);
        e.kind = kinds[i];
        e.stamp = uint32_t(i);
        a.entries.push_back(e);
    }
    return a;
}

// choices, backup length, backup, archive.
Bytes input(uint8_t choices, const Bytes& backup, const Bytes& archive) {
    // The length goes low byte first, so a 300-byte backup is written as 0x2C, 0x01. Two bytes
    // hold at most 65535, so a backup must stay within that for the length to match.
    Bytes out = {choices, uint8_t(backup.size()), uint8_t(backup.size() >> 8)};
    out.insert(out.end(), backup.begin(), backup.end());
    out.insert(out.end(), archive.begin(), archive.end());
    return out;
}

}  // namespace

ZV_FUZZ_SEEDS(package_write) {
    for (bool userData : {false, true}) {
        FixtureArchive a = archive(userData);
        // One flag drives both settings: the two passes give neither user data nor a compressed
        // entry table, then both.
        a.compressEntryTable = userData;
        FixtureLayout l;
        Bytes whole = pkgfix::buildArchive(a, &l);
        std::string tag = userData ? "-user-data" : "";
        seeds.add("plain-add" + tag, input(0x00, {}, whole));
        seeds.add("zlib-remove-flush" + tag, input(0x0D, {}, whole));
        seeds.add("chunked-compact" + tag, input(0x13, {}, whole));

        // An interrupted flush: the backup of the consistent state, the mark set, and part
        // of the new tables after the old ones.
        Bytes backup(whole.begin(), whole.begin() + 64);
        // The stored sizes are used, so a compressed table is copied just as it lies in the
        // archive.
        backup.insert(backup.end(), whole.begin() + long(l.entryTableOffset),
                      whole.begin() + long(l.entryTableOffset + l.entryTableStoredSize));
        backup.insert(backup.end(), whole.begin() + long(l.nameBlockOffset),
                      whole.begin() + long(l.nameBlockOffset + l.nameBlockStoredSize));
        Bytes marked = whole;
        // Only the copy is marked. Offset 48 lies inside the 64 header bytes already saved, so the
        // backup keeps the unmarked value.
        pkgfix::putLE32(&marked, 48, 1);
        marked.insert(marked.end(), 40, 0xEE);
        seeds.add("interrupted" + tag, input(0x1E, backup, marked));
    }
    seeds.add("empty", input(0x01, {}, pkgfix::buildArchive(FixtureArchive())));
}
