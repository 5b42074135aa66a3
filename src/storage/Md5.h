#pragma once
// MD5 digests (RFC 1321) of buffers, stream ranges and files, and their 32-character
// upper-case text. "No data" is written as the all-zero digest, not as the digest of the
// empty message, so an empty or missing file reads "000...0". Every routine works on its
// caller's context and buffers only, so any thread may call them.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

struct MD5_CTX {
    uint32_t state[4];      // A, B, C, D
    uint32_t count[2];      // message length in bits modulo 2^64, low word first
    unsigned char buffer[64];  // input not yet hashed
};

void MD5Init(MD5_CTX* ctx);
void MD5Update(MD5_CTX* ctx, const unsigned char* input, std::size_t inputLen);
// Pads, appends the bit count, writes the 16-byte digest and clears the whole context.
void MD5Final(unsigned char digest[16], MD5_CTX* ctx);

// Writes the 32 hexadecimal characters of the digest (no terminator) and returns out.
char* MD52String(char* out, const unsigned char digest[16]);

// The digest of length bytes; all zero when length is 0. Returns length.
std::size_t MD5_buffer(unsigned char digest[16], const void* bytes, std::size_t length);

// The digest of up to length bytes of the stream from offset, read in blocks of at most
// 1024 bytes until a read comes back short. Clears the stream's error state afterwards and
// returns the number of bytes hashed; length 0 gives the all-zero digest and 0.
std::size_t MD5_stream(unsigned char digest[16], std::istream& stream, std::size_t offset, std::size_t length);

// The digest text of a file read in 1024-byte blocks; all zero for a missing or empty file,
// or one that cannot be read to its end.
std::string GetFileMd5(const char* path);
// The same read in 1 MiB blocks, written to out (32 characters, no terminator); returns out.
char* GetFileMd5(const char* path, char* out);
