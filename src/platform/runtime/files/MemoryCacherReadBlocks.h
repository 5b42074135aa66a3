#pragma once
// Stand-in of the 3D runtime's reader over a file held in memory: a line of memory blocks of
// one block size (the last may be shorter), owned by the reader and released with free. A
// file decoded in one piece is one block as long as the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/runtime/files/CacheReaderBase.h"

namespace rt {

class MemoryCacherReadBlocks : public CacheReaderBase {
public:
    // Takes over the blocks (each allocated with malloc).
    MemoryCacherReadBlocks(std::vector<uint8_t*> blocks, std::size_t fileLength, std::size_t blockSize);
    ~MemoryCacherReadBlocks() override;

    uint8_t* LockCacheBlock(std::size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(std::size_t) override {}
    int64_t DirectRead(void* data, std::size_t position, std::size_t size) override;
    std::size_t GetFileLength() const override { return m_FileLength; }

protected:
    int64_t ReadBlock(std::size_t, uint8_t*) override { return 0; }  // every block is in memory

private:
    std::size_t BlockLength(std::size_t block) const;

    std::vector<uint8_t*> m_MemoryBlocks;
    std::size_t m_FileLength;
};

}  // namespace rt
