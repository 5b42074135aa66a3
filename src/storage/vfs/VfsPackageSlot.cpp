#include "storage/vfs/VfsPackageSlot.h"

#include "platform/android/AndroidLog.h"
#include "storage/vfs/VfsSlotPath.h"

// Package archives are not wired in yet: package mounts fail.
zp::Package* vfsOpenMountPackage(const char* path, bool) {
    android::logPrint(android::LOG_ERROR, kVfsLogTag, "package archives are not available: %s", path);
    return nullptr;
}

unsigned char* vfsPackageReadFile(zp::Package*, const char*, std::size_t*, uint32_t*, bool) { return nullptr; }
bool vfsPackageOpenEntry(zp::Package*, const char*, uint32_t*, VfsReadStream*) { return false; }
int64_t vfsEntryRead(VfsReadStream*, void*, std::size_t) { return -1; }
int64_t vfsEntryReadAt(VfsReadStream*, int64_t, void*, std::size_t) { return -1; }
int vfsEntryReadBlock(VfsReadStream*, uint32_t, void*, int) { return 0; }
void vfsEntryClose(VfsReadStream* stream) { stream->handle = nullptr; }
