/*
 * Turns the stored bytes of package entries into file contents and back: plain copies, zlib
 * streams, single LZ4 blocks and chunked LZ4. Decoding picks the codec from an entry's flags and
 * size, refuses a size the stored length cannot reach, then decodes and demands the exact length.
 * Encoding hands back the flag bits that lead decoding to the same layout. No state is kept
 * between calls, and output buffers may hold partial data after a failure.
 */
#include "storage/package/PackageCodec.h"

#include <lz4.h>
#include <zlib.h>

#include <algorithm>
#include <climits>

#include "base/LogTag.h"
#include "platform/android/AndroidLog.h"
#include "storage/package/PackageFormat.h"

namespace zp {

namespace {
const char* const kTag = kZorvaneLogTag;

// LZ4 takes lengths as int, so larger values are refused before the casts could turn them
// negative. The library returns a negative number on damage and otherwise the bytes written, which
// may be fewer than dstLength; only an equal count passes.
bool decodeLz4(const unsigned char* src, uint32_t srcLength, unsigned char* dst, uint32_t dstLength) {
    if (srcLength > uint32_t(LZ4_MAX_INPUT_SIZE) || dstLength > uint32_t(INT_MAX)) return false;
    int got = LZ4_decompress_safe(reinterpret_cast<const char*>(src), reinterpret_cast<char*>(dst), int(srcLength),
                                  int(dstLength));
    return got >= 0 && uint32_t(got) == dstLength;
}

// Appends one block behind whatever `out` already holds, which lets the chunked encoder call it
// repeatedly. The vector grows by the worst-case size, then shrinks to the bytes written. `src`
// must not point into `out`, since the resize may move it.
bool encodeLz4(const unsigned char* src, uint32_t length, std::vector<unsigned char>* out) {
    if (length > uint32_t(LZ4_MAX_INPUT_SIZE)) return false;
    size_t start = out->size();
    int bound = LZ4_compressBound(int(length));
    out->resize(start + size_t(bound));
    int got = LZ4_compress_default(reinterpret_cast<const char*>(src), reinterpret_cast<char*>(out->data() + start),
                                   int(length), bound);
    if (got <= 0) return false;
    out->resize(start + size_t(got));
    return true;
}

void appendLE32(std::vector<unsigned char>* out, uint32_t v) {
    unsigned char b[4];
    storeLE32(b, v);
    out->insert(out->end(), b, b + 4);
}
}  // namespace

bool inflateExactly(const unsigned char* stored, std::size_t storedLength, unsigned char* out, std::size_t length) {
    if (storedLength > UINT_MAX || length > UINT_MAX) return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    unsigned char spare = 0;
    z.next_in = const_cast<unsigned char*>(stored);
    z.avail_in = uInt(storedLength);
    // zlib refuses a null output pointer, so an empty result points at the spare byte with no room
    // given.
    z.next_out = length ? out : &spare;
    z.avail_out = uInt(length);
    int rc;
    do rc = inflate(&z, Z_FINISH);
    while (rc == Z_OK);
    if (rc == Z_BUF_ERROR && z.avail_out == 0 && z.total_out == length) {
        // The output is full: the stream must end here, giving not one byte more.
        z.next_out = &spare;
        z.avail_out = 1;
        do rc = inflate(&z, Z_FINISH);
        while (rc == Z_OK);
    }
    // A surplus byte lands in `spare` and raises total_out to length + 1, so this fails even if
    // the stream then ends.
    bool exact = rc == Z_STREAM_END && z.total_out == length;
    inflateEnd(&z);
    return exact;
}

EntryCodec entryCodecOf(uint32_t flags, uint32_t unpackedSize) {
    if (flags & kEntryZlib) return EntryCodec::Zlib;
    // One bit covers two layouts: 0x20000 unpacked bytes are still one block, 0x20001 are chunked.
    if (flags & kEntryLz4Chunked) return unpackedSize > kLz4ChunkBytes ? EntryCodec::Lz4Chunked : EntryCodec::Lz4Block;
    if (flags & kEntryLz4Block) return EntryCodec::Lz4Block;
    return EntryCodec::Plain;
}

bool lz4BlockLength(uint32_t flags, uint32_t packedSize, uint32_t* blockLength) {
    if (flags & kEntryLz4Chunked) {
        // The trailer is three words, two offsets and their count: 112 stored bytes leave a block
        // of 100. Anything shorter would make the subtraction wrap.
        if (packedSize < 12) return false;
        *blockLength = packedSize - 12;
        return true;
    }
    *blockLength = packedSize;
    return true;
}

bool unpackedSizePlausible(EntryCodec codec, uint32_t packedSize, uint32_t unpackedSize) {
    uint64_t packed = packedSize, unpacked = unpackedSize;
    switch (codec) {
        case EntryCodec::Plain: return packed == unpacked;
        // Computed in 64 bits so the product cannot wrap. Ten stored bytes may claim up to 11424
        // here and 3584 under LZ4.
        case EntryCodec::Zlib: return unpacked <= packed * 1040 + 1024;
        case EntryCodec::Lz4Block:
        case EntryCodec::Lz4Chunked: return unpacked <= packed * 256 + 1024;
    }
    return false;
}

uint32_t lz4StoredBound(uint32_t decoded) {
    // A full chunk of 131072 bytes gives 131072 + 514 + 16 = 131602. Above LZ4's input limit the
    // macro yields 0, a bound no block could meet, so the largest value is returned instead.
    return decoded > uint32_t(LZ4_MAX_INPUT_SIZE) ? 0xFFFFFFFFu : uint32_t(LZ4_COMPRESSBOUND(decoded));
}

bool decodeLz4Exactly(const unsigned char* stored, uint32_t storedLength, unsigned char* out, uint32_t length) {
    return decodeLz4(stored, storedLength, out, length);
}

// 300000 bytes make 3 chunks, so 4 offsets and the count word: 20 bytes. The size must not be 0,
// or the subtraction inside chunkTableCountFor wraps.
uint32_t chunkTableBytes(uint32_t unpackedSize) { return (chunkTableCountFor(unpackedSize) + 1) * 4; }

bool parseChunkTable(const unsigned char* tail, uint32_t packedSize, uint32_t unpackedSize,
                     std::vector<uint32_t>* offsets) {
    if (unpackedSize <= kLz4ChunkBytes) return false;
    uint32_t count = chunkTableCountFor(unpackedSize);  // n + 1 offsets
    uint64_t tableBytes = uint64_t(count + 1) * 4;
    if (packedSize < tableBytes) return false;
    if (loadLE32(tail + size_t(count) * 4) != count) return false;
    uint64_t chunkArea = packedSize - tableBytes;
    offsets->resize(count);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t o = loadLE32(tail + size_t(i) * 4);
        // Offsets may reach the table's start but not pass it, and they never decrease, so
        // differences between neighbours cannot wrap and each block stays inside the stored bytes.
        if (o < previous || o > chunkArea) return false;
        (*offsets)[i] = previous = o;
    }
    return true;
}

bool decodeStoredBytes(const unsigned char* stored, uint32_t packedSize, uint32_t flags, unsigned char* out,
                       uint32_t unpackedSize, const char* what) {
    EntryCodec codec = entryCodecOf(flags, unpackedSize);
    if (!unpackedSizePlausible(codec, packedSize, unpackedSize)) {
        android::logPrint(android::LOG_ERROR, kTag, "package: entry %s claims %u bytes from %u stored (flags 0x%x)", what,
                          unpackedSize, packedSize, flags);
        return false;
    }
    switch (codec) {
        case EntryCodec::Plain:
            if (packedSize) std::copy(stored, stored + packedSize, out);
            return true;
        case EntryCodec::Zlib:
            if (inflateExactly(stored, packedSize, out, unpackedSize)) return true;
            android::logPrint(android::LOG_ERROR, kTag, "package: entry %s does not inflate to exactly %u bytes", what,
                              unpackedSize);
            return false;
        case EntryCodec::Lz4Block: {
            uint32_t blockLength = 0;
            if (lz4BlockLength(flags, packedSize, &blockLength) && decodeLz4(stored, blockLength, out, unpackedSize))
                return true;
            android::logPrint(android::LOG_ERROR, kTag, "package: entry %s is not one LZ4 block of %u bytes", what,
                              unpackedSize);
            return false;
        }
        case EntryCodec::Lz4Chunked: {
            std::vector<uint32_t> offsets;
            uint32_t tableBytes = chunkTableBytes(unpackedSize);
            // The length test must come first: with fewer bytes than the table needs, packedSize -
            // tableBytes wraps and the tail pointer leaves the buffer.
            if (packedSize < tableBytes ||
                !parseChunkTable(stored + (packedSize - tableBytes), packedSize, unpackedSize, &offsets)) {
                android::logPrint(android::LOG_ERROR, kTag, "package: entry %s has a bad chunk table", what);
                return false;
            }
            uint32_t chunks = uint32_t(offsets.size()) - 1;
            for (uint32_t i = 0; i < chunks; ++i) {
                uint64_t begin = uint64_t(i) * kLz4ChunkBytes;
                // Only the last chunk may be short: 300000 bytes decode as 131072, 131072 and
                // 37856.
                uint32_t length = uint32_t(std::min<uint64_t>(kLz4ChunkBytes, unpackedSize - begin));
                if (!decodeLz4(stored + offsets[i], offsets[i + 1] - offsets[i], out + begin, length)) {
                    android::logPrint(android::LOG_ERROR, kTag, "package: chunk %u of entry %s does not decode", i,
                                      what);
                    return false;
                }
            }
            return true;
        }
    }
    return false;
}

bool encodeEntryData(const unsigned char* data, uint32_t size, EntryCodec codec, std::vector<unsigned char>* out,
                     uint32_t* flagsOut) {
    out->clear();
    switch (codec) {
        case EntryCodec::Plain:
            out->assign(data, data + size);
            *flagsOut = 0;
            return true;
        case EntryCodec::Zlib: {
            uLongf length = compressBound(size);
            out->resize(length);
            if (compress(out->data(), &length, data, size) != Z_OK) return false;
            out->resize(length);
            *flagsOut = kEntryZlib;
            return true;
        }
        case EntryCodec::Lz4Block:
            *flagsOut = kEntryLz4Block;
            return encodeLz4(data, size, out);
        // Size 0 has to take the single-chunk branch, because chunkCountFor(0) wraps round to
        // 32768 chunks.
        case EntryCodec::Lz4Chunked: {
            // Independent blocks of 0x20000 decoded bytes, then n + 1 offsets and their count;
            // a file of at most one chunk is one block with a two-offset table.
            uint32_t chunks = size > kLz4ChunkBytes ? chunkCountFor(size) : 1;
            std::vector<uint32_t> offsets;
            offsets.reserve(chunks + 1);
            for (uint32_t i = 0; i < chunks; ++i) {
                offsets.push_back(uint32_t(out->size()));
                uint64_t begin = uint64_t(i) * kLz4ChunkBytes;
                uint32_t length = uint32_t(std::min<uint64_t>(kLz4ChunkBytes, size - begin));
                if (!encodeLz4(data + begin, length, out)) return false;
            }
            // The end of the last block closes the table, so a block's length is the next offset
            // minus its own. A single 100-byte block is followed by the words 0, 100 and 2.
            offsets.push_back(uint32_t(out->size()));
            for (uint32_t o : offsets) appendLE32(out, o);
            appendLE32(out, uint32_t(offsets.size()));
            *flagsOut = kEntryLz4Chunked;
            return true;
        }
    }
    return false;
}

}  // namespace zp
