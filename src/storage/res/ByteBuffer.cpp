/*
 * Manages one growable block of file bytes that is either owned, and freed here, or borrowed and
 * left alone.
 */
#include "storage/res/ByteBuffer.h"

#include <cstdlib>
#include <cstring>

void ByteBuffer::takeOver(unsigned char* bytes, uint64_t n) {
    release();
    data = bytes;
    size = capacity = bytes ? n : 0;
    notOwned = false;
}

bool ByteBuffer::append(const void* bytes, uint64_t n) {
    if (n == 0) return true;
    if (!bytes) return false;
    uint64_t need = size + n;
    if (need < size) return false;  // wrapped
    // Borrowed bytes are copied out even when they have room, so the owner's memory is not written
    // to.
    if (need > capacity || notOwned) {
        uint64_t newCapacity = need;
        if (growPow2) {
            // Doubling from 1 turns a need of 5 into 8. Past the top bit the shift gives 0, and
            // the exact need is used.
            newCapacity = 1;
            while (newCapacity < need && newCapacity != 0) newCapacity <<= 1;
            if (newCapacity == 0) newCapacity = need;
        }
        if (newCapacity > SIZE_MAX) return false;
        unsigned char* block = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(newCapacity)));
        if (!block) return false;
        if (size) std::memcpy(block, data, static_cast<std::size_t>(size));
        if (!notOwned) std::free(data);
        data = block;
        capacity = newCapacity;
        notOwned = false;
    }
    std::memcpy(data + size, bytes, static_cast<std::size_t>(n));
    size = need;
    return true;
}

void ByteBuffer::release() {
    if (!notOwned) std::free(data);
    data = nullptr;
    pos = size = capacity = 0;
}
