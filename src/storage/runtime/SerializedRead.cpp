/*
 * Opens serialized files for the runtime and picks how their bytes are read. Once installed, the
 * opener finds a stream for the path, creates the file object and hands both to
 * InitializeSerializedRead, which chooses a reader by the stream's kind. Ownership of the stream
 * moves along this path: either the chosen reader keeps it or the whole-entry read closes it.
 */
#include "storage/runtime/SerializedRead.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/runtime/files/MemoryCacherReadBlocks.h"
#include "platform/runtime/core/RuntimeErrors.h"
#include "storage/runtime/FileCacherRead.h"
#include "storage/runtime/LZ4BlockFileCacherRead.h"
#include "storage/runtime/PathNameIndex.h"
#include "storage/runtime/ResourceNameIndex.h"
#include "storage/vfs/Vfs.h"

std::size_t chunkedCacheSize(uint64_t fileSize, std::size_t cacheSize) {
    // With a cache size of 2, an 8 MiB file gets 4 blocks, a 1 MiB file gets 2 and a 50 MiB file
    // is cut from 25 to 10.
    uint64_t blocks = fileSize / kChunkCacheBytesPerBlock;
    if (blocks < cacheSize) blocks = cacheSize;
    if (blocks > kMaxChunkCacheSize) blocks = kMaxChunkCacheSize;
    return static_cast<std::size_t>(blocks);
}

namespace {

// A one-block entry decodes in one piece: read it whole and hold it in memory.
rt::CacheReaderBase* readWholeEntry(const std::string& path, VfsReadStream* stream) {
    const int64_t size = vfsStreamSize(stream);
    // An empty entry still allocates one byte, so a null pointer is not mistaken for an empty
    // file.
    uint8_t* memory = size >= 0 ? static_cast<uint8_t*>(std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1))
                                : nullptr;
    const int64_t n = memory ? vfsStreamRead(stream, memory, static_cast<std::size_t>(size)) : -1;
    // The bytes are in memory by now, so the stream is closed here whether or not the read
    // succeeded.
    vfsCloseStream(stream);
    if (n != size) {
        std::free(memory);
        rt::ErrorStringMsg("Could not read file %s: %lld of %lld bytes", path.c_str(), static_cast<long long>(n),
                           static_cast<long long>(size));
        return nullptr;
    }
    // The whole file is one block, so the block size passed below equals the file size.
    std::vector<uint8_t*> blocks(1, memory);
    return new rt::MemoryCacherReadBlocks(blocks, static_cast<std::size_t>(size), static_cast<std::size_t>(size));
}

}  // namespace

bool InitializeSerializedRead(rt::SerializedFile* file, VfsReadStream* stream, std::size_t blockSize,
                              std::size_t cacheSize, uint32_t options) {
    const std::string& path = file->GetPathName();
    rt::CacheReaderBase* reader;
    if (stream->kind == kVfsStreamEntryBlock && stream->handle) {
        reader = readWholeEntry(path, stream);
        // The stream is already closed at this point, so nothing is left to release.
        if (!reader) return false;
    } else if (stream->kind == kVfsStreamEntryChunks && stream->chunks) {
        reader = new LZ4BlockFileCacherRead(path, *stream, chunkedCacheSize(uint64_t(vfsStreamSize(stream)), cacheSize));
    } else {
        // A stream without a handle also lands here, and the reader's constructor logs it.
        reader = new FileCacherRead(path, *stream, blockSize, cacheSize);
    }
    // The reader owns the stream now.
    *stream = VfsReadStream();
    return file->InitializeRead(reader, options | rt::kSerializedFileReadInitialized);
}

rt::SerializedFile* openSerializedFileThroughVfs(const std::string& path, std::size_t cacheSize, uint32_t options) {
    VfsReadStream stream;
    if (!vfsOpenStream(&vfsTable3D, path.c_str(), &stream)) {
        rt::ErrorString(("PersistentManager: Failed to open file at path: " + path).c_str());
        return nullptr;
    }
    std::unique_ptr<rt::SerializedFile> file(new rt::SerializedFile(path));
    // On failure the unique_ptr deletes the file object; release passes it to the caller only
    // after success.
    if (!InitializeSerializedRead(file.get(), &stream, kSerializedReadBlockSize, cacheSize, options)) return nullptr;
    return file.release();
}

void InstallSerializedFileReading(rt::PersistentManager& persistentManager, rt::ResourceManager& resourceManager) {
    persistentManager.SetSerializedFileOpener(openSerializedFileThroughVfs);
    persistentManager.SetPathNameLookup(std::unique_ptr<rt::PathNameLookup>(new PathNameIndex()));
    resourceManager.SetContainerHooks(std::unique_ptr<rt::ResourceContainerHooks>(new ResourceNameIndex()));
}
