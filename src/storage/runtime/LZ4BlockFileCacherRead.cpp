/*
 * Serves a chunked entry by making cache blocks and chunks the same size, so a block number is
 * also the chunk number. ReadBlock decodes one chunk into cache memory, and DirectRead walks the
 * range, locking each block and copying from it.
 */
#include "storage/runtime/LZ4BlockFileCacherRead.h"

#include <cstring>

LZ4BlockFileCacherRead::LZ4BlockFileCacherRead(const std::string& pathName, const VfsReadStream& stream,
                                               std::size_t cacheSize)
    : FileCacherRead(pathName, stream, kBlockSize, cacheSize) {}

int64_t LZ4BlockFileCacherRead::ReadBlock(std::size_t block, uint8_t* memory) {
    if (!m_Stream.handle) return 0;
    const std::size_t offset = block * kBlockSize;
    if (block >= m_FileSize / kBlockSize + 1 || offset >= m_FileSize) return 0;
    // The last chunk may be shorter: a file of 0x30000 bytes asks for 0x10000 in block 1.
    const std::size_t length = m_FileSize - offset < kBlockSize ? m_FileSize - offset : kBlockSize;
    return vfsStreamReadBlock(&m_Stream, static_cast<uint32_t>(block), memory, static_cast<int>(length));
}

int64_t LZ4BlockFileCacherRead::DirectRead(void* data, std::size_t position, std::size_t size) {
    if (!m_Stream.handle) return -1;
    size = ClampToFile(position, size);
    uint8_t* out = static_cast<uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        // Position 0x1FFF0 with size 0x20 takes 0x10 bytes from the end of block 0, then 0x10 from
        // the start of block 1.
        const std::size_t at = position + done, block = at / kBlockSize, inBlock = at % kBlockSize;
        uint8_t *begin = nullptr, *end = nullptr;
        LockCacheBlock(block, &begin, &end);
        const std::size_t have = begin ? static_cast<std::size_t>(end - begin) : 0;
        std::size_t n = 0;
        if (have > inBlock) {
            n = have - inBlock < size - done ? have - inBlock : size - done;
            std::memcpy(out + done, begin + inBlock, n);
            done += n;
        }
        // Unlocked only after the copy, since begin points into the cached block.
        UnlockCacheBlock(block);
        // A chunk that decoded short ends the read where its bytes end.
        if (n == 0 || (inBlock + n < kBlockSize && done < size)) break;
    }
    return static_cast<int64_t>(done);
}
