/*
 * Reads typed values, text lines and chunk headers from a byte buffer by copying from its read
 * position and moving that position on. The numeric readers check the element count against the
 * bytes left before touching anything, so a short buffer leaves the destination and the position
 * unchanged. readChunk remembers the length of the header it read, and skipChunkBody works from
 * that one remembered value, so a skip has to come before another readChunk replaces it and before
 * any of the body is read.
 */
#include "effects/entity/Serializer.h"

#include <cstring>

Serializer::Serializer() : mVersion("[Serializer_v1.00]") {}

Serializer::~Serializer() = default;

uint64_t Serializer::bytesLeft(const ByteBuffer* stream) const {
    // The position is compared first because the subtraction is unsigned: size 8 with position 10
    // would wrap to a huge count.
    return stream->pos < stream->size ? stream->size - stream->pos : 0;
}

bool Serializer::eof(const ByteBuffer* stream) const { return stream->pos >= stream->size; }

bool Serializer::readBlock(ByteBuffer* stream, void* dst, std::size_t bytes) {
    if (bytes > bytesLeft(stream)) return false;
    if (bytes) std::memcpy(dst, stream->data + stream->pos, bytes);
    stream->pos += bytes;
    return true;
}

void Serializer::readBools(ByteBuffer* stream, bool* dst, std::size_t count) {
    if (count > bytesLeft(stream)) return;
    // Any non-zero byte is true (a bool object may only hold 0 or 1).
    for (std::size_t i = 0; i < count; ++i) dst[i] = stream->data[stream->pos + i] != 0;
    stream->pos += count;
}

void Serializer::readShorts(ByteBuffer* stream, uint16_t* dst, std::size_t count) {
    // Dividing the bytes left avoids the overflow that count * 2 could have: with 5 bytes left, 5
    // / 2 is 2, so a count of 3 is refused.
    if (count > bytesLeft(stream) / 2) return;
    readBlock(stream, dst, count * 2);
}

void Serializer::readInts(ByteBuffer* stream, uint32_t* dst, std::size_t count) {
    if (count > bytesLeft(stream) / 4) return;
    readBlock(stream, dst, count * 4);
}

void Serializer::readFloats(ByteBuffer* stream, float* dst, std::size_t count) {
    if (count > bytesLeft(stream) / 4) return;
    readBlock(stream, dst, count * 4);
}

std::string Serializer::readString(ByteBuffer* stream) {
    std::string text;
    if (eof(stream)) return text;
    const unsigned char* begin = stream->data + stream->pos;
    const std::size_t left = static_cast<std::size_t>(bytesLeft(stream));
    const void* newline = std::memchr(begin, 0x0A, left);
    const std::size_t length = newline ? static_cast<std::size_t>(static_cast<const unsigned char*>(newline) - begin) : left;
    text.assign(reinterpret_cast<const char*>(begin), length);
    // For the bytes "ab", 0x0A, "cd" the text is "ab" and the position moves by 3; without a
    // newline it moves by the text length only.
    stream->pos += length + (newline ? 1 : 0);
    return text;
}

char* Serializer::readString(char* dst, ByteBuffer* stream) {
    std::size_t kept = 0;
    if (!eof(stream)) {
        const unsigned char* begin = stream->data + stream->pos;
        const std::size_t left = static_cast<std::size_t>(bytesLeft(stream));
        const void* newline = std::memchr(begin, 0x0A, left);
        const std::size_t length =
            newline ? static_cast<std::size_t>(static_cast<const unsigned char*>(newline) - begin) : left;
        // A 200-byte line keeps 127 bytes, but the position still moves past all 200 and the
        // newline, so the next read begins on the next line.
        kept = length < 127 ? length : 127;
        std::memcpy(dst, begin, kept);
        stream->pos += length + (newline ? 1 : 0);
    }
    dst[kept] = '\0';
    return dst;
}

void Serializer::readObject(ByteBuffer* stream, e2d::Vec3& v) {
    float f[3];
    if (!readBlock(stream, f, sizeof(f))) return;
    v = e2d::Vec3(f[0], f[1], f[2]);
}

void Serializer::readObject(ByteBuffer* stream, e2d::Quaternion& q) {
    float f[4];
    if (!readBlock(stream, f, sizeof(f))) return;
    q = e2d::Quaternion(f[0], f[1], f[2], f[3]);
}

void Serializer::skip(ByteBuffer* stream, int count) {
    // Signed arithmetic lets a step back past the start show as a negative: position 3 with count
    // -5 gives -2, clamped to 0.
    int64_t pos = static_cast<int64_t>(stream->pos) + count;
    if (pos < 0) pos = 0;
    if (static_cast<uint64_t>(pos) > stream->size) pos = static_cast<int64_t>(stream->size);
    stream->pos = static_cast<uint64_t>(pos);
}

bool Serializer::skipChunkBody(ByteBuffer* stream) {
    if (mCurrentstreamLen < static_cast<uint32_t>(STREAM_OVERHEAD_SIZE)) return false;
    // The length counts its own header, so 20 leaves a body of 14 and 6 an empty one.
    const uint64_t body = mCurrentstreamLen - static_cast<uint32_t>(STREAM_OVERHEAD_SIZE);
    const uint64_t left = bytesLeft(stream);
    stream->pos += body < left ? body : left;
    return true;
}

bool Serializer::readFileHeader(ByteBuffer* stream) {
    uint16_t id = 0;
    readShorts(stream, &id, 1);
    if (id != 0x1000) return false;
    return readString(stream) == mVersion;
}

uint16_t Serializer::readChunk(ByteBuffer* stream) {
    if (bytesLeft(stream) < static_cast<uint64_t>(STREAM_OVERHEAD_SIZE)) {
        stream->pos = stream->size;
        mCurrentstreamLen = 0;
        return 0;
    }
    uint16_t id = 0;
    uint32_t length = 0;
    readShorts(stream, &id, 1);
    readInts(stream, &length, 1);
    mCurrentstreamLen = length;
    return id;
}
