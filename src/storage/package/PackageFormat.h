#pragma once
// The bytes of a package archive on disk. Every integer is an unsigned 32-bit little-endian
// word; offsets are absolute file offsets unless said otherwise. Fields are read and written
// byte by byte, so the layout holds whatever the host's byte order.
#include <cstddef>
#include <cstdint>

#include "base/LittleEndian.h"

namespace zp {

// Header signs: archives this system writes carry "KAPY"; "ZPAK" is read as well.
constexpr uint32_t kSignKapy = 0x5950414B;
constexpr uint32_t kSignZpak = 0x4B41505A;
constexpr uint32_t kVersion0700 = 0x30303730;  // "0700": needed to open an archive writable

constexpr uint32_t kHeaderSize = 64;          // also where the data area begins
constexpr uint32_t kEntryBaseSize = 28;       // entry size without per-file user data
constexpr uint32_t kMinChunkSizeField = 4096;
constexpr uint32_t kDefaultChunkSizeField = 0x40000;
constexpr uint32_t kLz4ChunkBytes = 0x20000;  // decoded bytes per chunk of a chunked entry
constexpr uint32_t kMaxNameLength = 1023;     // a name is one line of at most this many bytes
constexpr uint32_t kMaxFileCount = 262144;    // the hash index holds at most 0x100000 slots
// The largest entry size an archive may carry: the 28 bytes of an entry plus user data. At
// this size the most entries an archive can index fill the 4 GiB its offsets can reach, so
// no larger value belongs to a real archive, and every add allocates one entry of it.
constexpr uint32_t kMaxEntrySize = 16384;

// Entry flags. Bits other than these are kept as written and not interpreted.
constexpr uint32_t kEntryDeleted = 0x1;
constexpr uint32_t kEntryZlib = 0x2;        // one zlib stream (zlib's compress)
constexpr uint32_t kEntryLz4Block = 0x8;    // one raw LZ4 block
constexpr uint32_t kEntryLz4Chunked = 0x10; // raw LZ4 blocks of kLz4ChunkBytes plus a chunk table
constexpr uint32_t kEntryGlobal = 0x400;    // merged into the global package
constexpr uint32_t kEntryCodecBits = kEntryZlib | kEntryLz4Block | kEntryLz4Chunked;

// Open flags of openPackage.
constexpr uint32_t kOpenReadOnly = 0x1;
constexpr uint32_t kOpenNoNames = 0x2;

using ::loadLE32;
using ::storeLE32;

// The 64-byte header, field by field in disk order.
struct PackageHeader {
    uint32_t sign = kSignKapy;
    uint32_t version = kVersion0700;
    uint32_t headerSize = kHeaderSize;
    uint32_t fileCount = 0;
    uint32_t entryTableOffset = kHeaderSize;
    uint32_t nameBlockOffset = kHeaderSize;
    uint32_t entryTableStoredSize = 0;
    uint32_t nameBlockStoredSize = 0;
    uint32_t nameBlockUnpackedSize = 0;
    uint32_t chunkSize = kDefaultChunkSizeField;
    uint32_t reserved40 = 0;
    uint32_t entrySize = kEntryBaseSize;
    uint32_t writingMark = 0;  // bit 0 set while the tables are being rewritten
    uint32_t reserved52 = 0;
    uint32_t reserved56 = 0;
    uint32_t reserved60 = 0;

    void load(const unsigned char bytes[kHeaderSize]);
    void store(unsigned char bytes[kHeaderSize]) const;
};

inline void PackageHeader::load(const unsigned char b[kHeaderSize]) {
    uint32_t* fields[16] = {&sign, &version, &headerSize, &fileCount, &entryTableOffset, &nameBlockOffset,
                            &entryTableStoredSize, &nameBlockStoredSize, &nameBlockUnpackedSize, &chunkSize,
                            &reserved40, &entrySize, &writingMark, &reserved52, &reserved56, &reserved60};
    for (int i = 0; i < 16; ++i) *fields[i] = loadLE32(b + 4 * i);
}

inline void PackageHeader::store(unsigned char b[kHeaderSize]) const {
    const uint32_t fields[16] = {sign, version, headerSize, fileCount, entryTableOffset, nameBlockOffset,
                                 entryTableStoredSize, nameBlockStoredSize, nameBlockUnpackedSize, chunkSize,
                                 reserved40, entrySize, writingMark, reserved52, reserved56, reserved60};
    for (int i = 0; i < 16; ++i) storeLE32(b + 4 * i, fields[i]);
}

// Byte offsets of the fields of one entry (entry size bytes; user data from offset 28).
constexpr size_t kEntryDataOffset = 0;
constexpr size_t kEntryNameHash = 4;
constexpr size_t kEntryPackedSize = 8;
constexpr size_t kEntryUnpackedSize = 12;
constexpr size_t kEntryFlags = 16;
constexpr size_t kEntryReserved = 20;
constexpr size_t kEntryStamp = 24;
constexpr size_t kEntryUserData = 28;

// Number of 0x20000-byte chunks of a chunked entry and the count word its table must hold.
inline uint32_t chunkCountFor(uint32_t unpackedSize) { return ((unpackedSize - 1) >> 17) + 1; }
inline uint32_t chunkTableCountFor(uint32_t unpackedSize) { return ((unpackedSize - 1) >> 17) + 2; }

}  // namespace zp
