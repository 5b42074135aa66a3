#pragma once
// The 2D engine's data buffer: a heap block of bytes that the buffer owns (released with the
// standard free), its size and its capacity. Its bytes can be handed over in both directions:
// fastSet takes a malloc'd block over, takeBuffer gives the block away.
#include <cstddef>

namespace e2d {

class Data {
public:
    Data() = default;
    ~Data();
    Data(const Data& other);
    Data(Data&& other) noexcept;
    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    unsigned char* getBytes() const { return m_bytes; }
    std::size_t getSize() const { return m_size; }
    // Bytes the block can hold; at least getSize().
    std::size_t getCapacity() const { return m_capacity; }
    bool isNull() const { return m_bytes == nullptr || m_size == 0; }

    // Copies the bytes into a new block (the old one is released).
    void copy(const unsigned char* bytes, std::size_t size);
    // Takes over a block from malloc holding `capacity` bytes, of which `size` count (a
    // capacity below the size is taken as the size). The old block is released.
    void fastSet(unsigned char* bytes, std::size_t size, std::size_t capacity = 0);
    // Sets how many bytes of the block count; false when it exceeds the capacity.
    bool setSize(std::size_t size);
    // Gives the block away (the caller frees it) and leaves the buffer empty.
    unsigned char* takeBuffer(std::size_t* size = nullptr);
    void clear();

private:
    unsigned char* m_bytes = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

}  // namespace e2d
