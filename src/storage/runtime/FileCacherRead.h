#pragma once
// The 3D runtime's cached block reader for files, reading a stream found through the virtual
// file system (a plain file, a file of the application package or a package entry stored
// plain) in place of a file handle. Blocks are read on demand and kept by the runtime's
// least-recently-used policy (rt::CacheReaderBase).
//
// Used under the persistent manager's mutex, by one serialized file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/files/CacheReaderBase.h"
#include "storage/vfs/VfsReadStream.h"

class FileCacherRead : public rt::CacheReaderBase {
public:
    // Takes over the opened stream; the file size is the stream's. A stream without a handle
    // logs "Could not open file <path> for read" and leaves the reader not open.
    FileCacherRead(const std::string& pathName, const VfsReadStream& stream, std::size_t blockSize,
                   std::size_t cacheSize);
    // Frees the cached blocks and closes the stream.
    ~FileCacherRead() override;

    // A range that passes the end of the file reports "m_FileSize - position < size" and
    // reads only what the file has.
    int64_t DirectRead(void* data, std::size_t position, std::size_t size) override;
    std::size_t GetFileLength() const override { return m_FileSize; }
    bool IsOpen() const override { return m_Open; }

    const std::string& GetPathName() const { return m_PathName; }
    uint32_t GetStreamKind() const { return m_Stream.kind; }

protected:
    int64_t ReadBlock(std::size_t block, uint8_t* memory) override;
    // The part of [position, position + size) inside the file, reporting a range that passes
    // its end.
    std::size_t ClampToFile(std::size_t position, std::size_t size) const;

    VfsReadStream m_Stream;
    std::size_t m_FileSize = 0;
    bool m_Open = false;

private:
    std::string m_PathName;
};
