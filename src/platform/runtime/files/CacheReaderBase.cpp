/*
 * Serves blocks from memory, reading one when it is locked while not cached. Each lock raises the
 * block's count and stamps it from a rising counter, and eviction takes the unlocked block with
 * the lowest stamp. Each lock needs its own unlock, or the block stays exempt from eviction.
 */
#include "platform/runtime/files/CacheReaderBase.h"

#include <cstdlib>

namespace rt {

CacheReaderBase::CacheReaderBase(std::size_t blockSize, std::size_t cacheSize)
    : m_BlockSize(blockSize ? blockSize : 1), m_CacheSize(cacheSize) {}

CacheReaderBase::~CacheReaderBase() { FreeCachedBlocks(); }

void CacheReaderBase::FreeCachedBlocks() {
    for (auto& kv : m_Blocks) std::free(kv.second.memory);
    m_Blocks.clear();
}

bool CacheReaderBase::FreeLeastRecentlyUsed() {
    auto victim = m_Blocks.end();
    for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it) {
        if (it->second.lockCount != 0) continue;
        if (victim == m_Blocks.end() || it->second.lastUsed < victim->second.lastUsed) victim = it;
    }
    if (victim == m_Blocks.end()) return false;
    std::free(victim->second.memory);
    m_Blocks.erase(victim);
    return true;
}

uint8_t* CacheReaderBase::LockCacheBlock(std::size_t block, uint8_t** begin, uint8_t** end) {
    auto it = m_Blocks.find(block);
    if (it == m_Blocks.end()) {
        // When every block is locked nothing is evicted, and the map grows past m_CacheSize.
        if (m_Blocks.size() >= m_CacheSize) FreeLeastRecentlyUsed();
        CachedBlock b;
        b.block = block;
        b.memory = static_cast<uint8_t*>(std::malloc(m_BlockSize));
        if (b.memory) {
            ++m_BlockReads;
            int64_t n = ReadBlock(block, b.memory);
            // A failed read counts as length 0, so *begin equals *end.
            b.length = n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        it = m_Blocks.emplace(block, b).first;
    }
    CachedBlock& b = it->second;
    ++b.lockCount;
    b.lastUsed = ++m_UseCounter;
    if (begin) *begin = b.memory;
    if (end) *end = b.memory + b.length;
    return b.memory;
}

void CacheReaderBase::UnlockCacheBlock(std::size_t block) {
    auto it = m_Blocks.find(block);
    if (it == m_Blocks.end() || it->second.lockCount == 0) return;
    // Shrinks a map that outgrew its limit: with a cache size of 2 and three locked blocks, the
    // first one fully unlocked is the only candidate and is freed.
    if (--it->second.lockCount == 0 && m_Blocks.size() > m_CacheSize) FreeLeastRecentlyUsed();
}

}  // namespace rt
