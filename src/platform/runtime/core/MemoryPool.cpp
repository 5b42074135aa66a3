/*
 * Hands out equal slots through a list kept inside the free slots themselves: the first bytes of
 * each hold the pointer to the next. Allocate pops the head and Deallocate pushes onto it, so the
 * slot freed last is reused first.
 */
#include "platform/runtime/core/MemoryPool.h"

#include <cstdlib>

namespace rt {

namespace {
const std::size_t kAlign = alignof(std::max_align_t);
std::size_t roundUp(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
}  // namespace

// A slot must hold a FreeNode and be a multiple of kAlign. If kAlign is 16, 20-byte elements take
// 32 bytes, and a blockSize of 100 gives 3 slots in 96 bytes.
MemoryPool::MemoryPool(const char* name, std::size_t elementSize, std::size_t blockSize)
    : m_name(name ? name : ""), m_elementSize(roundUp(elementSize < sizeof(FreeNode) ? sizeof(FreeNode) : elementSize)) {
    m_elementsPerBlock = blockSize / m_elementSize;
    if (m_elementsPerBlock == 0) m_elementsPerBlock = 1;  // an element larger than a block gets a block of its own
    m_blockSize = m_elementsPerBlock * m_elementSize;
}

MemoryPool::~MemoryPool() {
    for (unsigned char* block : m_blocks) std::free(block);
}

void* MemoryPool::Allocate() {
    if (!m_free) {
        unsigned char* block = static_cast<unsigned char*>(std::malloc(m_blockSize));
        if (!block) return nullptr;
        m_blocks.push_back(block);
        // Linking from the last slot down leaves the first at the head, so a new block is used in
        // ascending order.
        for (std::size_t i = m_elementsPerBlock; i-- > 0;) {
            FreeNode* node = reinterpret_cast<FreeNode*>(block + i * m_elementSize);
            node->next = m_free;
            m_free = node;
        }
    }
    FreeNode* node = m_free;
    m_free = node->next;
    ++m_live;
    return node;
}

void MemoryPool::Deallocate(void* element) {
    if (!element) return;
    FreeNode* node = static_cast<FreeNode*>(element);
    node->next = m_free;
    m_free = node;
    --m_live;
}

}  // namespace rt
