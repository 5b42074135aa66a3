#pragma once
// The package side of the search tables: mounting an archive, whole-file reads and entry
// streams. Every call that touches a package's file runs under that package's mutex.
#include <cstddef>
#include <cstdint>

#include "storage/vfs/VfsReadStream.h"

namespace zp {
class IPackage;
class Package;
}

// The global package: the first front slot of the 3D table when it holds a package, where a
// patch archive's global entries go. vfsInit of the 3D table installs this as the resolver.
zp::IPackage* vfsResolveGlobalPackage();

// Opens the archive for a mount: read-only without names, or writable (created when the file
// does not exist yet). None when it can be neither.
zp::Package* vfsOpenMountPackage(const char* path, bool readOnly);

// Whole-file read from one package slot, sharing the lookup's name hash.
unsigned char* vfsPackageReadFile(zp::Package* package, const char* name, std::size_t* sizeOut, uint32_t* nameHash,
                                  bool addNul);

// Opens an entry stream for the name; false (handle none) when the package has no such live
// entry or its chunk table does not fit its size.
bool vfsPackageOpenEntry(zp::Package* package, const char* name, uint32_t* nameHash, VfsReadStream* stream);

// Stream operations on package entries (kinds 0, 8 and 0x10).
int64_t vfsEntryRead(VfsReadStream* stream, void* buffer, std::size_t length);
int64_t vfsEntryReadAt(VfsReadStream* stream, int64_t offset, void* buffer, std::size_t length);
int vfsEntryReadBlock(VfsReadStream* stream, uint32_t chunkIndex, void* buffer, int capacity);
void vfsEntryClose(VfsReadStream* stream);
