/*
 * Builds byte images in memory by appending little-endian fields and going back to fill in values
 * known only later. buildSerializedFile reserves its record table first, writes each record once
 * its object's offset is known, and sets the file length last. The output of buildContainerBytes
 * can itself become an object's bytes through fixtureObject.
 */
#include "support/SerializedFileWriter.h"

namespace serfix {
namespace {

void put32(Bytes* b, uint32_t v) {
    // Lowest byte first: 0x5245535A is stored as 5A 53 45 52, which reads "ZSER".
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Overwrites four bytes that must already exist; it doesn't grow the buffer.
void set32(Bytes* b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

Bytes buildSerializedFile(const std::vector<SerializedFixtureObject>& objects, std::vector<uint64_t>* offsets) {
    Bytes f;
    put32(&f, 0x5245535A);  // "ZSER"
    put32(&f, 1);
    put32(&f, static_cast<uint32_t>(objects.size()));
    put32(&f, 20);
    put32(&f, 0);  // length, set at the end
    const std::size_t table = f.size();
    // With two objects the table covers bytes 20 to 59, and object data can start at 60.
    f.resize(table + 20 * objects.size());
    if (offsets) offsets->clear();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const SerializedFixtureObject& o = objects[i];
        // Fills the gap with 0xEE: if the data ends at 60 and placeAt is 100, 40 filler bytes go
        // in. A placeAt at or before the current end has no effect, and the bytes follow directly.
        if (o.placeAt > f.size()) f.resize(static_cast<std::size_t>(o.placeAt), 0xEE);
        const std::size_t at = f.size();
        f.insert(f.end(), o.bytes.begin(), o.bytes.end());
        if (offsets) offsets->push_back(at);
        const std::size_t r = table + 20 * i;
        // The id goes in as two words, low half first; -1 gives FFFFFFFF in both.
        set32(&f, r, static_cast<uint32_t>(static_cast<uint64_t>(o.localId)));
        set32(&f, r + 4, static_cast<uint32_t>(static_cast<uint64_t>(o.localId) >> 32));
        set32(&f, r + 8, o.classId);
        set32(&f, r + 12, static_cast<uint32_t>(at));
        set32(&f, r + 16, static_cast<uint32_t>(o.bytes.size()));
    }
    set32(&f, 16, static_cast<uint32_t>(f.size()));
    return f;
}

Bytes buildContainerBytes(const std::vector<ContainerFixtureEntry>& entries) {
    Bytes b;
    put32(&b, static_cast<uint32_t>(entries.size()));
    for (const ContainerFixtureEntry& e : entries) {
        put32(&b, static_cast<uint32_t>(e.name.size()));
        b.insert(b.end(), e.name.begin(), e.name.end());
        put32(&b, static_cast<uint32_t>(e.path.size()));
        b.insert(b.end(), e.path.begin(), e.path.end());
        put32(&b, static_cast<uint32_t>(static_cast<uint64_t>(e.localId)));
        put32(&b, static_cast<uint32_t>(static_cast<uint64_t>(e.localId) >> 32));
    }
    return b;
}

SerializedFixtureObject fixtureObject(int64_t localId, uint32_t classId, Bytes bytes, uint64_t placeAt) {
    SerializedFixtureObject o;
    o.localId = localId;
    o.classId = classId;
    o.bytes = std::move(bytes);
    o.placeAt = placeAt;
    return o;
}

Bytes namedAssetBytes(const std::string& name) {
    Bytes b;
    const uint32_t n = static_cast<uint32_t>(name.size());
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(n >> (8 * i)));
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

}  // namespace serfix
