#pragma once
// The base of the readers of the binary 3D resource files (meshes and skeletons). Both formats
// are chunked: an id 0x1000 and a version line, then chunks of a 6-byte header (16-bit id,
// 32-bit length counting the header and everything nested) and a body. All numbers are
// little-endian and packed; a string is the bytes up to a 0x0A byte, which is consumed.
//
// A reader works on a whole file in memory and only moves the buffer's read position. Block
// reads copy nothing (and do not move) unless the whole block is there, so a value keeps
// what the caller put into it; the format readers zero every value first. Main thread only;
// each import makes its own reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine2d/base/Types.h"
#include "storage/res/ByteBuffer.h"

// The size of a chunk header.
static const int STREAM_OVERHEAD_SIZE = 6;

class Serializer {
public:
    Serializer();
    virtual ~Serializer();

    // False after 2 bytes when the id is not 0x1000; otherwise whether the version line that
    // follows equals this reader's version text byte for byte.
    virtual bool readFileHeader(ByteBuffer* stream);
    // The next chunk's id; its length becomes the current chunk length. With fewer than 6
    // bytes left the id and length are 0 and the position goes to the end, so every level
    // reading chunks ends there (no format uses id 0).
    virtual uint16_t readChunk(ByteBuffer* stream);

    void readBools(ByteBuffer* stream, bool* dst, std::size_t count);
    void readShorts(ByteBuffer* stream, uint16_t* dst, std::size_t count);
    void readInts(ByteBuffer* stream, uint32_t* dst, std::size_t count);
    void readFloats(ByteBuffer* stream, float* dst, std::size_t count);
    // The bytes up to a 0x0A byte (consumed, dropped) or the end of the data.
    std::string readString(ByteBuffer* stream);
    // The same into a 128-byte buffer: at most 127 bytes are kept, the rest of the line is
    // consumed and dropped; zero-terminated. Returns dst.
    char* readString(char* dst, ByteBuffer* stream);
    // Written only when every float was there.
    void readObject(ByteBuffer* stream, e2d::Vec3& v);
    void readObject(ByteBuffer* stream, e2d::Quaternion& q);

    bool eof(const ByteBuffer* stream) const;
    // The position moves by `count` (which may be negative), clamped to 0 ... size.
    void skip(ByteBuffer* stream, int count);
    uint64_t bytesLeft(const ByteBuffer* stream) const;
    // Skips the body of the chunk whose header was read last. A length under 6 cannot be a
    // chunk: false, nothing skipped, and the caller ends its level. A length past the data
    // skips to the end (never backwards, whatever the length's top bit).
    bool skipChunkBody(ByteBuffer* stream);

    const std::string& getVersion() const { return mVersion; }
    uint32_t getCurrentChunkLength() const { return mCurrentstreamLen; }

protected:
    // Copies `bytes` from the read position when they are all there.
    bool readBlock(ByteBuffer* stream, void* dst, std::size_t bytes);

    std::string mVersion;
    uint32_t mCurrentstreamLen = 0;
};
