/*
 * Serves reads of a file whose blocks are all in memory, either by handing out pointers into them
 * or by copying a range out. Both ways take the usable length of a block from BlockLength, so
 * bytes past the file's end are not given out. Nothing is loaded or evicted, so a locked pointer
 * stays good until the reader is destroyed.
 */
#include "platform/runtime/files/MemoryCacherReadBlocks.h"

#include <cstdlib>
#include <cstring>

namespace rt {

// The base is initialised first, so blocks.size() is read before the move empties the vector.
MemoryCacherReadBlocks::MemoryCacherReadBlocks(std::vector<uint8_t*> blocks, std::size_t fileLength,
                                               std::size_t blockSize)
    : CacheReaderBase(blockSize, blocks.size()), m_MemoryBlocks(std::move(blocks)), m_FileLength(fileLength) {}

MemoryCacherReadBlocks::~MemoryCacherReadBlocks() {
    for (uint8_t* b : m_MemoryBlocks) std::free(b);
}

// With 10 bytes in blocks of 4, block 2 starts at 8 and holds 2; block 3 gives 0.
std::size_t MemoryCacherReadBlocks::BlockLength(std::size_t block) const {
    const std::size_t start = block * GetBlockSize();
    if (block >= m_MemoryBlocks.size() || start >= m_FileLength) return 0;
    const std::size_t left = m_FileLength - start;
    return left < GetBlockSize() ? left : GetBlockSize();
}

uint8_t* MemoryCacherReadBlocks::LockCacheBlock(std::size_t block, uint8_t** begin, uint8_t** end) {
    uint8_t* memory = block < m_MemoryBlocks.size() ? m_MemoryBlocks[block] : nullptr;
    if (begin) *begin = memory;
    if (end) *end = memory ? memory + BlockLength(block) : nullptr;
    return memory;
}

int64_t MemoryCacherReadBlocks::DirectRead(void* data, std::size_t position, std::size_t size) {
    if (position >= m_FileLength || size == 0) return 0;
    if (size > m_FileLength - position) size = m_FileLength - position;
    uint8_t* out = static_cast<uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const std::size_t at = position + done;
        const std::size_t block = at / GetBlockSize(), inBlock = at % GetBlockSize();
        const std::size_t have = BlockLength(block);
        if (have <= inBlock || !m_MemoryBlocks[block]) break;
        std::size_t n = have - inBlock;
        if (n > size - done) n = size - done;
        std::memcpy(out + done, m_MemoryBlocks[block] + inBlock, n);
        done += n;
    }
    return static_cast<int64_t>(done);
}

}  // namespace rt
