/*
 * Computes MD5 digests of memory, stream ranges and files, and turns them into hexadecimal text.
 * MD5Init, any number of MD5Update calls and one MD5Final share an MD5_CTX, which carries the
 * chaining state, the bit count and the bytes that don't yet fill a 64-byte block. MD5Update hands
 * full blocks to transform, and MD5Final feeds its padding through MD5Update as well. The file
 * functions go through digestFile, which zeroes the digest first and replaces it only after a
 * complete, non-empty read.
 */
#include "storage/Md5.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/LogTag.h"
#include "platform/android/AndroidLog.h"
#include "base/LittleEndian.h"

namespace {

const char* const kTag = kZorvaneLogTag;

// n must lie between 1 and 31: with 0 the right shift would be by 32, which is undefined for a
// 32-bit value. The steps below pass 4 to 23.
inline uint32_t rotl(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

// F takes each bit from y where x has a 1 and from z where it has a 0. G chooses in the same way
// with z as the selector, between x and y.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Expands to two statements, so it can't be the body of an if or loop without braces. The argument
// a is assigned twice and must be a plain variable.
#define MD5_STEP(f, a, b, c, d, x, s, t) \
    a += f(b, c, d) + (x) + (t);         \
    a = rotl(a, s) + b

// Mixes one 64-byte block into state. The four working variables change roles from step to step,
// which is why the argument order rotates a, d, c, b instead of values being moved. The block is
// read as little-endian words, so the result doesn't depend on the machine's byte order.
void transform(uint32_t state[4], const unsigned char block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = loadLE32(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    MD5_STEP(F, a, b, c, d, x[0], 7, 0xd76aa478);
    MD5_STEP(F, d, a, b, c, x[1], 12, 0xe8c7b756);
    MD5_STEP(F, c, d, a, b, x[2], 17, 0x242070db);
    MD5_STEP(F, b, c, d, a, x[3], 22, 0xc1bdceee);
    MD5_STEP(F, a, b, c, d, x[4], 7, 0xf57c0faf);
    MD5_STEP(F, d, a, b, c, x[5], 12, 0x4787c62a);
    MD5_STEP(F, c, d, a, b, x[6], 17, 0xa8304613);
    MD5_STEP(F, b, c, d, a, x[7], 22, 0xfd469501);
    MD5_STEP(F, a, b, c, d, x[8], 7, 0x698098d8);
    MD5_STEP(F, d, a, b, c, x[9], 12, 0x8b44f7af);
    MD5_STEP(F, c, d, a, b, x[10], 17, 0xffff5bb1);
    MD5_STEP(F, b, c, d, a, x[11], 22, 0x895cd7be);
    MD5_STEP(F, a, b, c, d, x[12], 7, 0x6b901122);
    MD5_STEP(F, d, a, b, c, x[13], 12, 0xfd987193);
    MD5_STEP(F, c, d, a, b, x[14], 17, 0xa679438e);
    MD5_STEP(F, b, c, d, a, x[15], 22, 0x49b40821);

    // The second round takes the words in steps of five from 1, modulo 16: 1, 6, 11, 0. The third
    // goes in steps of three from 5 and the fourth in steps of seven from 0, so each round uses
    // every word once.
    MD5_STEP(G, a, b, c, d, x[1], 5, 0xf61e2562);
    MD5_STEP(G, d, a, b, c, x[6], 9, 0xc040b340);
    MD5_STEP(G, c, d, a, b, x[11], 14, 0x265e5a51);
    MD5_STEP(G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
    MD5_STEP(G, a, b, c, d, x[5], 5, 0xd62f105d);
    MD5_STEP(G, d, a, b, c, x[10], 9, 0x02441453);
    MD5_STEP(G, c, d, a, b, x[15], 14, 0xd8a1e681);
    MD5_STEP(G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
    MD5_STEP(G, a, b, c, d, x[9], 5, 0x21e1cde6);
    MD5_STEP(G, d, a, b, c, x[14], 9, 0xc33707d6);
    MD5_STEP(G, c, d, a, b, x[3], 14, 0xf4d50d87);
    MD5_STEP(G, b, c, d, a, x[8], 20, 0x455a14ed);
    MD5_STEP(G, a, b, c, d, x[13], 5, 0xa9e3e905);
    MD5_STEP(G, d, a, b, c, x[2], 9, 0xfcefa3f8);
    MD5_STEP(G, c, d, a, b, x[7], 14, 0x676f02d9);
    MD5_STEP(G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

    MD5_STEP(H, a, b, c, d, x[5], 4, 0xfffa3942);
    MD5_STEP(H, d, a, b, c, x[8], 11, 0x8771f681);
    MD5_STEP(H, c, d, a, b, x[11], 16, 0x6d9d6122);
    MD5_STEP(H, b, c, d, a, x[14], 23, 0xfde5380c);
    MD5_STEP(H, a, b, c, d, x[1], 4, 0xa4beea44);
    MD5_STEP(H, d, a, b, c, x[4], 11, 0x4bdecfa9);
    MD5_STEP(H, c, d, a, b, x[7], 16, 0xf6bb4b60);
    MD5_STEP(H, b, c, d, a, x[10], 23, 0xbebfbc70);
    MD5_STEP(H, a, b, c, d, x[13], 4, 0x289b7ec6);
    MD5_STEP(H, d, a, b, c, x[0], 11, 0xeaa127fa);
    MD5_STEP(H, c, d, a, b, x[3], 16, 0xd4ef3085);
    MD5_STEP(H, b, c, d, a, x[6], 23, 0x04881d05);
    MD5_STEP(H, a, b, c, d, x[9], 4, 0xd9d4d039);
    MD5_STEP(H, d, a, b, c, x[12], 11, 0xe6db99e5);
    MD5_STEP(H, c, d, a, b, x[15], 16, 0x1fa27cf8);
    MD5_STEP(H, b, c, d, a, x[2], 23, 0xc4ac5665);

    MD5_STEP(I, a, b, c, d, x[0], 6, 0xf4292244);
    MD5_STEP(I, d, a, b, c, x[7], 10, 0x432aff97);
    MD5_STEP(I, c, d, a, b, x[14], 15, 0xab9423a7);
    MD5_STEP(I, b, c, d, a, x[5], 21, 0xfc93a039);
    MD5_STEP(I, a, b, c, d, x[12], 6, 0x655b59c3);
    MD5_STEP(I, d, a, b, c, x[3], 10, 0x8f0ccc92);
    MD5_STEP(I, c, d, a, b, x[10], 15, 0xffeff47d);
    MD5_STEP(I, b, c, d, a, x[1], 21, 0x85845dd1);
    MD5_STEP(I, a, b, c, d, x[8], 6, 0x6fa87e4f);
    MD5_STEP(I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
    MD5_STEP(I, c, d, a, b, x[6], 15, 0xa3014314);
    MD5_STEP(I, b, c, d, a, x[13], 21, 0x4e0811a1);
    MD5_STEP(I, a, b, c, d, x[4], 6, 0xf7537e82);
    MD5_STEP(I, d, a, b, c, x[11], 10, 0xbd3af235);
    MD5_STEP(I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
    MD5_STEP(I, b, c, d, a, x[9], 21, 0xeb86d391);

    // The block's result is added to the old state rather than replacing it, which chains each
    // block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef MD5_STEP

void zeroDigest(unsigned char digest[16]) { std::memset(digest, 0, 16); }

// Hashes a whole file in blocks of blockSize bytes. Leaves the digest zero (and says why in
// the log when it is an error) unless at least one byte was read and the read reached the
// end of the file.
void digestFile(const char* path, std::size_t blockSize, unsigned char digest[16]) {
    zeroDigest(digest);
    if (!path) return;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return;  // a missing file simply has no digest
    unsigned char* block = static_cast<unsigned char*>(std::malloc(blockSize));
    if (!block) {
        android::logPrint(android::LOG_ERROR, kTag, "GetFileMd5: no memory for a read buffer of %zu bytes", blockSize);
        std::fclose(f);
        return;
    }
    MD5_CTX ctx;
    MD5Init(&ctx);
    std::size_t total = 0;
    for (;;) {
        // A short read doesn't end the loop; only a read of 0 bytes does, and that can mean either
        // the end of the file or an error. ferror tells them apart below.
        std::size_t n = std::fread(block, 1, blockSize, f);
        if (n == 0) break;
        MD5Update(&ctx, block, n);
        total += n;
    }
    // A read error would otherwise pass off the digest of part of the file as the file's.
    const bool failed = std::ferror(f) != 0;
    // errno is saved at once because fclose and free may change it before the message is written.
    const int readErrno = errno;
    std::fclose(f);
    std::free(block);
    if (failed) {
        android::logPrint(android::LOG_ERROR, kTag, "GetFileMd5: cannot read %s: %s", path, std::strerror(readErrno));
        // MD5Final clears the context on the normal path; the two early returns skip it and so
        // clear the context themselves.
        std::memset(&ctx, 0, sizeof ctx);
        return;
    }
    if (total == 0) {
        std::memset(&ctx, 0, sizeof ctx);
        return;
    }
    MD5Final(digest, &ctx);
}

}  // namespace

void MD5Init(MD5_CTX* ctx) {
    ctx->count[0] = ctx->count[1] = 0;
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
    std::memset(ctx->buffer, 0, sizeof ctx->buffer);
}

// Bytes go first into the partly filled buffer, then whole blocks are hashed straight from the
// input, and the rest is kept for later. With 100 bytes already taken, index is 36 and partLen 28;
// 100 more fill the buffer with 28, hash one block of 64 directly and leave 8 at the start of the
// buffer.
void MD5Update(MD5_CTX* ctx, const unsigned char* input, std::size_t inputLen) {
    if (!inputLen) return;
    // The count is in bits, so shifting by 3 gives bytes, and the mask keeps the position within
    // the block. This must be read before the count is updated.
    std::size_t index = (ctx->count[0] >> 3) & 0x3F;

    // The bit count runs modulo 2^64 in two words.
    const uint64_t bits = (uint64_t(ctx->count[1]) << 32 | ctx->count[0]) + (uint64_t(inputLen) << 3);
    ctx->count[0] = static_cast<uint32_t>(bits);
    ctx->count[1] = static_cast<uint32_t>(bits >> 32);

    const std::size_t partLen = 64 - index;
    std::size_t i = 0;
    if (inputLen >= partLen) {
        std::memcpy(ctx->buffer + index, input, partLen);
        transform(ctx->state, ctx->buffer);
        for (i = partLen; i + 63 < inputLen; i += 64) transform(ctx->state, input + i);
        index = 0;
    }
    std::memcpy(ctx->buffer + index, input + i, inputLen - i);
}

// The message is padded to 56 bytes modulo 64, so that the 8-byte length ends a block exactly.
// With 3 bytes pending, padLen is 53 and 3 + 53 + 8 makes 64; with 60 pending there is no room for
// the length, so padLen is 60 and the total is 128.
void MD5Final(unsigned char digest[16], MD5_CTX* ctx) {
    unsigned char bits[8];
    // The length must be saved before the padding goes in, because MD5Update counts the padding
    // too.
    storeLE32(bits, ctx->count[0]);
    storeLE32(bits + 4, ctx->count[1]);

    static const unsigned char padding[64] = {0x80};
    const std::size_t index = (ctx->count[0] >> 3) & 0x3F;
    const std::size_t padLen = index < 56 ? 56 - index : 120 - index;
    MD5Update(ctx, padding, padLen);
    MD5Update(ctx, bits, 8);

    for (int i = 0; i < 4; ++i) storeLE32(digest + 4 * i, ctx->state[i]);
    std::memset(ctx, 0, sizeof *ctx);
}

char* MD52String(char* out, const unsigned char digest[16]) {
    static const char hex[] = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        // The high half of the byte comes first, so 0x3A becomes "3A".
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 0x0F];
    }
    return out;
}

std::size_t MD5_buffer(unsigned char digest[16], const void* bytes, std::size_t length) {
    zeroDigest(digest);
    if (length && bytes) {
        MD5_CTX ctx;
        MD5Init(&ctx);
        MD5Update(&ctx, static_cast<const unsigned char*>(bytes), length);
        MD5Final(digest, &ctx);
    }
    return length;
}

// Reads until a block comes back with fewer than 1024 bytes. A length of 2500 gives 1024, 1024 and
// 452; a length of 2048 needs a third pass that asks for 0 bytes and so ends the loop.
std::size_t MD5_stream(unsigned char digest[16], std::istream& stream, std::size_t offset, std::size_t length) {
    zeroDigest(digest);
    if (!length) return 0;
    const std::size_t kBlock = 1024;
    char block[kBlock];
    MD5_CTX ctx;
    MD5Init(&ctx);
    stream.seekg(static_cast<std::streamoff>(offset));
    std::size_t left = length, total = 0;
    for (;;) {
        const std::size_t want = left < kBlock ? left : kBlock;
        std::size_t got = 0;
        // If the seek failed, nothing is read and got stays 0, which ends the loop.
        if (stream) {
            stream.read(block, static_cast<std::streamsize>(want));
            got = static_cast<std::size_t>(stream.gcount());
        }
        MD5Update(&ctx, reinterpret_cast<const unsigned char*>(block), got);
        total += got;
        left -= got;
        if (got < kBlock) break;
    }
    MD5Final(digest, &ctx);
    // Reading past the end sets the stream's eof and fail bits; without this the caller's next
    // read or seek could fail.
    stream.clear();
    return total;
}

std::string GetFileMd5(const char* path) {
    unsigned char digest[16];
    digestFile(path, 1024, digest);
    char text[32];
    MD52String(text, digest);
    // text has no terminator, so the string must be built with its explicit length of 32.
    return std::string(text, sizeof text);
}

char* GetFileMd5(const char* path, char* out) {
    // A null out is returned before the file is opened, so no hashing is done for a result that
    // has nowhere to go.
    if (!out) return out;
    unsigned char digest[16];
    digestFile(path, 1024 * 1024, digest);
    return MD52String(out, digest);
}
