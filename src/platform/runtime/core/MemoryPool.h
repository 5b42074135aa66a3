#pragma once
// A named pool of fixed-size elements, carved from blocks of `blockSize` bytes. Freed
// elements go on a free list and are handed out again before a new block is taken, so a
// steady use pattern keeps the pool at a steady size. Blocks are returned only when the
// pool is destroyed. Main thread only.
#include <cstddef>
#include <string>
#include <vector>

namespace rt {

class MemoryPool {
public:
    MemoryPool(const char* name, std::size_t elementSize, std::size_t blockSize);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // Null when no new block could be had.
    void* Allocate();
    // Null does nothing.
    void Deallocate(void* element);

    const std::string& GetName() const { return m_name; }
    std::size_t GetAllocatedObjectsCount() const { return m_live; }
    std::size_t GetBlockCount() const { return m_blocks.size(); }

private:
    struct FreeNode {
        FreeNode* next;
    };
    std::string m_name;
    std::size_t m_elementSize;
    std::size_t m_elementsPerBlock;
    std::size_t m_blockSize;
    std::vector<unsigned char*> m_blocks;
    FreeNode* m_free = nullptr;
    std::size_t m_live = 0;
};

}  // namespace rt
