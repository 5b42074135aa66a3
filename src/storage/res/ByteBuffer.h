#pragma once
// The bytes of a file in memory, as a resource object holds them. Readers of the bytes move
// only `pos`. When `notOwned` is set the bytes belong to someone else: emptying the buffer
// then drops the pointer without freeing it.
#include <cstdint>

struct ByteBuffer {
    uint64_t pos = 0;
    uint64_t size = 0;
    uint64_t capacity = 0;
    unsigned char* data = nullptr;
    bool notOwned = false;
    // Appends grow the capacity to a power of two (fewer reallocations for repeated appends).
    bool growPow2 = false;

    ByteBuffer() = default;
    ~ByteBuffer() { release(); }
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Takes ownership of a heap block (malloc) of `n` bytes; the old bytes are released first.
    void takeOver(unsigned char* bytes, uint64_t n);
    // Appends a copy of `n` bytes; false (buffer unchanged) when memory runs out. Appending
    // to bytes not owned first copies them into an owned block.
    bool append(const void* bytes, uint64_t n);
    // Frees the bytes unless not owned, and empties the buffer.
    void release();
};
