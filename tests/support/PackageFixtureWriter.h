#pragma once
// Writes package archives for tests, independently of the system's package code: its own
// little-endian packing, its own name hash, zlib and liblz4 called directly. Every field can
// be set to a lie, so tests can build both well-formed and hostile archives.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/TestFiles.h"

namespace pkgfix {

using testfiles::Bytes;

enum class Kind { Plain, Zlib, ZlibWithLz4Bit, Lz4Block, Chunked };

struct FixtureEntry {
    std::string name;
    Bytes data;
    Kind kind = Kind::Plain;
    uint32_t stamp = 0;
    uint32_t extraFlags = 0;  // or-ed into the flags (0x1 deleted, 0x400 global, ...)
    Bytes userData;           // padded with zeros to the archive's user-data size
    // Lies: when set, written instead of the true values.
    bool lieUnpacked = false;
    uint32_t unpacked = 0;
    bool lieHash = false;
    uint32_t hash = 0;
};

struct FixtureArchive {
    uint32_t sign = 0x5950414B;     // "KAPY"
    uint32_t version = 0x30303730;  // "0700"
    uint32_t chunkSizeField = 0x40000;
    uint32_t userDataSize = 0;
    bool writeEntrySizeZero = false;  // write 0 in the entry-size field (needs userDataSize 0)
    uint32_t entrySizeOverride = 0;   // when not 0, written as the entry-size field
    bool compressEntryTable = false;
    bool compressNames = false;
    uint32_t writingMark = 0;
    std::vector<FixtureEntry> entries;
};

// Where things landed, for tests that flip or cut bytes.
struct FixtureLayout {
    std::vector<uint64_t> dataOffset;
    std::vector<uint32_t> packedSize;
    uint64_t entryTableOffset = 0;
    uint64_t entryTableStoredSize = 0;
    uint64_t nameBlockOffset = 0;
    uint64_t nameBlockStoredSize = 0;
};

uint32_t fixtureHash(const std::string& name);

// An entry of `data` stored as `kind`, with no lies.
inline FixtureEntry fixtureEntry(const std::string& name, Bytes data, Kind kind = Kind::Plain, uint32_t stamp = 0) {
    FixtureEntry e;
    e.name = name;
    e.data = std::move(data);
    e.kind = kind;
    e.stamp = stamp;
    return e;
}

// Encodes data the way the kind stores it (chunked data ends with its table and count).
Bytes encodeFixture(const Bytes& data, Kind kind);
uint32_t kindFlags(Kind kind);
Bytes buildArchive(const FixtureArchive& archive, FixtureLayout* layout = nullptr);

// Deterministic test content: compressible text-like bytes, or noise when `noisy`.
Bytes fixtureContent(uint32_t seed, size_t size, bool noisy = false);

// The shared temporary folder and whole-file helpers, under the names package tests use.
using testfiles::fileExists;
using testfiles::readFileBytes;
using testfiles::TempDir;
using testfiles::writeFileBytes;

void putLE32(Bytes* bytes, size_t at, uint32_t value);
uint32_t getLE32(const Bytes& bytes, size_t at);

}  // namespace pkgfix
