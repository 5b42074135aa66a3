#pragma once
// The 3D runtime reads its serialized files ("mainData", "sharedassets%d.assets", resource
// and level files) through the 3D search table of the virtual file system: a plain file, a
// file of the application package, or a package archive entry, possibly in LZ4 chunks. This
// is the opening and the choice of block reader; the serialized format stays the runtime's.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/files/PersistentManager.h"
#include "platform/runtime/files/ResourceManager.h"
#include "platform/runtime/files/SerializedFile.h"
#include "storage/vfs/VfsReadStream.h"

// Block size of serialized files read through the file cacher.
constexpr std::size_t kSerializedReadBlockSize = 0x40000;
// A chunked entry keeps one decoded chunk per this many bytes of the file, between the
// given cache size and kMaxChunkCacheSize.
constexpr std::size_t kChunkCacheBytesPerBlock = 0x200000;
constexpr std::size_t kMaxChunkCacheSize = 10;

// The cache size of a chunked entry's reader: size / 2 MiB, raised to the given cache size
// when smaller, then lowered to 10 when larger.
std::size_t chunkedCacheSize(uint64_t fileSize, std::size_t cacheSize);

// Sets up the reading of `file` from the opened stream, which it takes over:
//   - a package entry decoded in one block is read whole into memory (the stream is closed
//     at once) and read through the runtime's memory reader;
//   - a chunked entry is read through an LZ4BlockFileCacherRead;
//   - anything else through a FileCacherRead of the given block and cache size.
// The options word is stored with kSerializedFileReadInitialized added. The runtime then
// reads the header when the file is longer than 19 bytes. False (logged) when it fails.
bool InitializeSerializedRead(rt::SerializedFile* file, VfsReadStream* stream, std::size_t blockSize,
                              std::size_t cacheSize, uint32_t options);

// The persistent manager's opener: finds `path` through vfsTable3D and sets up its reading
// with block size 0x40000. A path no slot has logs "PersistentManager: Failed to open file at
// path: " and the path, and gives null.
rt::SerializedFile* openSerializedFileThroughVfs(const std::string& path, std::size_t cacheSize, uint32_t options);

// Installs the opener and the path index (8192 buckets) in the persistent manager, and the
// resource name index (2048 buckets) in the resource manager.
void InstallSerializedFileReading(rt::PersistentManager& persistentManager = rt::GetPersistentManager(),
                                  rt::ResourceManager& resourceManager = rt::GetResourceManager());
