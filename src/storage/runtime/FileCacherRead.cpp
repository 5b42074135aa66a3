/*
 * Serves byte ranges of an opened stream in two ways: ReadBlock fills one cache block, and
 * DirectRead copies a range straight to the caller without touching the cache. Both limit their
 * length to m_FileSize, which the constructor takes once from the stream.
 */
#include "storage/runtime/FileCacherRead.h"

#include "platform/runtime/core/RuntimeErrors.h"

FileCacherRead::FileCacherRead(const std::string& pathName, const VfsReadStream& stream, std::size_t blockSize,
                               std::size_t cacheSize)
    : rt::CacheReaderBase(blockSize, cacheSize), m_Stream(stream), m_PathName(pathName) {
    const int64_t size = vfsStreamSize(&m_Stream);
    m_FileSize = size > 0 ? static_cast<std::size_t>(size) : 0;
    m_Open = m_Stream.handle != nullptr;
    if (!m_Open) rt::ErrorStringMsg("Could not open file %s for read", m_PathName.c_str());
}

FileCacherRead::~FileCacherRead() {
    FreeCachedBlocks();
    vfsCloseStream(&m_Stream);
}

int64_t FileCacherRead::ReadBlock(std::size_t block, uint8_t* memory) {
    if (!m_Stream.handle) return 0;
    const std::size_t blockSize = GetBlockSize();
    // Tested before the multiplication, so a huge block number cannot wrap into a valid offset.
    if (block >= m_FileSize / blockSize + 1) return 0;
    const std::size_t offset = block * blockSize;
    // When the size is an exact multiple of the block size, the block just past the end gets
    // through the test above and stops here.
    if (offset >= m_FileSize) return 0;
    const std::size_t length = m_FileSize - offset < blockSize ? m_FileSize - offset : blockSize;
    return vfsStreamReadAt(&m_Stream, static_cast<int64_t>(offset), memory, length);
}

std::size_t FileCacherRead::ClampToFile(std::size_t position, std::size_t size) const {
    // Subtracting, rather than adding position and size, keeps a huge size from wrapping past the
    // check.
    if (position <= m_FileSize && size <= m_FileSize - position) return size;
    rt::AssertString("m_FileSize - position < size");
    return position < m_FileSize ? m_FileSize - position : 0;
}

int64_t FileCacherRead::DirectRead(void* data, std::size_t position, std::size_t size) {
    if (!m_Stream.handle) return -1;
    size = ClampToFile(position, size);
    if (size == 0) return 0;
    return vfsStreamReadAt(&m_Stream, static_cast<int64_t>(position), data, size);
}
