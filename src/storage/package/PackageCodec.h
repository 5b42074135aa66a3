#pragma once
// Decoding (and encoding) of entry data, shared by whole-file reads and entry streams so
// both apply the same rules. Decoders are strict: the decoded length must be exactly the
// entry's unpacked size, and a chunk table must be consistent with the stored bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zp {

enum class EntryCodec {
    Plain,       // no codec bit: the stored bytes are the file
    Zlib,        // bit 0x2 (wins over the LZ4 bits)
    Lz4Block,    // bit 0x8, or bit 0x10 with at most 0x20000 unpacked bytes
    Lz4Chunked,  // bit 0x10 with more than 0x20000 unpacked bytes
};

EntryCodec entryCodecOf(uint32_t flags, uint32_t unpackedSize);

// Stored bytes of the one LZ4 block of a Lz4Block entry: all of them, or for bit 0x10 all
// but the 12-byte trailer. False when a bit-0x10 entry is shorter than its trailer.
bool lz4BlockLength(uint32_t flags, uint32_t packedSize, uint32_t* blockLength);

// False when no valid stream of this codec and stored length can decode to unpackedSize
// bytes (zlib expands at most ~1032:1, LZ4 at most ~255:1). Lets a hostile size fail before
// anything is allocated.
bool unpackedSizePlausible(EntryCodec codec, uint32_t packedSize, uint32_t unpackedSize);

// The most stored bytes one LZ4 block of `decoded` bytes can take.
uint32_t lz4StoredBound(uint32_t decoded);
// Decodes one raw LZ4 block to exactly `length` bytes.
bool decodeLz4Exactly(const unsigned char* stored, uint32_t storedLength, unsigned char* out, uint32_t length);

// Bytes at the end of a chunked entry that hold its table and count.
uint32_t chunkTableBytes(uint32_t unpackedSize);
// Parses the table at the end of a chunked entry: `tail` holds its last chunkTableBytes()
// bytes. On success `offsets` gets the n + 1 offsets (relative to the entry's data); fails
// when the count word is wrong, the offsets run backwards or end past the chunk area.
bool parseChunkTable(const unsigned char* tail, uint32_t packedSize, uint32_t unpackedSize,
                     std::vector<uint32_t>* offsets);

// Inflates one zlib stream into exactly `length` bytes: false when the stream is damaged,
// ends early, or would give even one byte more (zlib's uncompress cannot tell a stream of
// one byte from an empty one when it is given no room).
bool inflateExactly(const unsigned char* stored, std::size_t storedLength, unsigned char* out, std::size_t length);

// Decodes the stored bytes of an entry into `out` (room for unpackedSize bytes). False on
// any decoding error or length mismatch; `what` names the entry in the log line.
bool decodeStoredBytes(const unsigned char* stored, uint32_t packedSize, uint32_t flags, unsigned char* out,
                       uint32_t unpackedSize, const char* what);

// Encodes a file for storing with the given codec (zlib at the default level) and sets the
// flags the entry must carry: 0 plain, 0x2 zlib, 0x8 one LZ4 block, 0x10 chunked. Chunked data
// ends with its chunk table (a file of at most 0x20000 bytes is one block and a 12-byte
// table). False when encoding fails.
bool encodeEntryData(const unsigned char* data, uint32_t size, EntryCodec codec, std::vector<unsigned char>* out,
                     uint32_t* flagsOut);

}  // namespace zp
