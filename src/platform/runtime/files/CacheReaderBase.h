#pragma once
// Stand-in of the 3D runtime's cached block reader, the interface a serialized file reads
// through: blocks of the file locked in memory, and reads of a byte range.
//
// The base keeps the runtime's block map and its least-recently-used policy for readers that
// read blocks on demand; a reader that holds the whole file in memory overrides the locking.
// A reader belongs to one serialized file and is used under the persistent manager's mutex.
#include <cstddef>
#include <cstdint>
#include <map>

namespace rt {

class CacheReaderBase {
public:
    CacheReaderBase(std::size_t blockSize, std::size_t cacheSize);
    virtual ~CacheReaderBase();
    CacheReaderBase(const CacheReaderBase&) = delete;
    CacheReaderBase& operator=(const CacheReaderBase&) = delete;

    // Block `block` of the file, kept in memory until unlocked; *begin and *end get the range
    // of its bytes that hold file data (shorter than the block size at the end of the file or
    // after a short read). Returns *begin.
    virtual uint8_t* LockCacheBlock(std::size_t block, uint8_t** begin, uint8_t** end);
    virtual void UnlockCacheBlock(std::size_t block);

    // Reads `size` bytes at `position` of the file; returns the bytes read (fewer when the file
    // ends first), negative on failure.
    virtual int64_t DirectRead(void* data, std::size_t position, std::size_t size) = 0;

    virtual std::size_t GetFileLength() const = 0;
    virtual bool IsOpen() const { return true; }

    std::size_t GetBlockSize() const { return m_BlockSize; }
    // The most blocks kept while none is locked.
    std::size_t GetCacheSize() const { return m_CacheSize; }

    // For tests and diagnostics: blocks in memory now, whether one is, and how many block
    // reads this reader has made so far.
    std::size_t GetCachedBlockCount() const { return m_Blocks.size(); }
    bool IsBlockCached(std::size_t block) const { return m_Blocks.count(block) != 0; }
    uint64_t GetBlockReadCount() const { return m_BlockReads; }

protected:
    // Reads block `block` into `memory` (room for the block size); returns the bytes read,
    // 0 or negative when nothing could be read.
    virtual int64_t ReadBlock(std::size_t block, uint8_t* memory) = 0;
    // Frees every cached block; derived destructors call it before they close their source.
    void FreeCachedBlocks();

private:
    struct CachedBlock {
        uint8_t* memory = nullptr;
        std::size_t block = 0;
        std::size_t length = 0;  // bytes of file data in memory
        int lockCount = 0;
        uint64_t lastUsed = 0;
    };
    // Frees the least recently used block that no one has locked; false when every block is locked.
    bool FreeLeastRecentlyUsed();

    std::map<std::size_t, CachedBlock> m_Blocks;
    std::size_t m_BlockSize;
    std::size_t m_CacheSize;
    uint64_t m_UseCounter = 0;
    uint64_t m_BlockReads = 0;
};

}  // namespace rt
