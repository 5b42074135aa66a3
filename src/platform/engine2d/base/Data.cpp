/*
 * Keeps one malloc'd block together with its size and capacity, and releases it with free. Copies
 * allocate a block of their own, while moves and takeBuffer pass the pointer on and zero the
 * source, so one block never has two owners.
 */
#include "platform/engine2d/base/Data.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace e2d {

Data::~Data() { std::free(m_bytes); }

Data::Data(const Data& other) { copy(other.m_bytes, other.m_size); }

Data::Data(Data&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)) {}

Data& Data::operator=(const Data& other) {
    if (this != &other) copy(other.m_bytes, other.m_size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    if (this != &other) {
        std::free(m_bytes);
        m_bytes = std::exchange(other.m_bytes, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, std::size_t size) {
    // The new block is filled before the old one is freed, so the source may lie inside the
    // current block. Empty input or a failed malloc leaves the buffer empty.
    unsigned char* block = nullptr;
    if (bytes && size) {
        block = static_cast<unsigned char*>(std::malloc(size));
        if (block) std::memcpy(block, bytes, size);
    }
    std::free(m_bytes);
    m_bytes = block;
    m_size = block ? size : 0;
    m_capacity = m_size;
}

void Data::fastSet(unsigned char* bytes, std::size_t size, std::size_t capacity) {
    // Handing back the block already held changes only its counts; freeing it here would leave
    // m_bytes dangling.
    if (bytes != m_bytes) std::free(m_bytes);
    m_bytes = bytes;
    m_size = bytes ? size : 0;
    // With size 10, the default capacity 0 becomes 10, while 16 stays 16.
    m_capacity = bytes ? (capacity < size ? size : capacity) : 0;
}

bool Data::setSize(std::size_t size) {
    if (size > m_capacity) return false;
    m_size = size;
    return true;
}

unsigned char* Data::takeBuffer(std::size_t* size) {
    if (size) *size = m_size;
    unsigned char* bytes = m_bytes;
    m_bytes = nullptr;
    m_size = 0;
    m_capacity = 0;
    return bytes;
}

void Data::clear() {
    std::free(m_bytes);
    m_bytes = nullptr;
    m_size = 0;
    m_capacity = 0;
}

}  // namespace e2d
