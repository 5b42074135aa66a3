/*
 * Chooses the source that serves a slot or an open stream, from the slot's package and flags or
 * from the stream's kind and key.
 */
#include "storage/vfs/VfsSource.h"

int VfsSource::readBlock(VfsReadStream*, uint32_t, void*, int) const { return 0; }

const VfsSource& vfsSourceOf(const VfsSlot& slot) {
    if (slot.package) return vfsPackageSource();
    // Tested before the keyed flag, so a slot with both flags goes to the application package's
    // source.
    if (slot.flags & kVfsSlotInAppPackage) return vfsAppPackageSource();
    if (slot.flags & kVfsSlotKeyed) return vfsKeyedDirectorySource();
    return vfsPlainDirectorySource();
}

const VfsSource& vfsSourceOf(const VfsReadStream& stream) {
    switch (stream.kind) {
        case kVfsStreamAppPackage:
            return vfsAppPackageSource();
        case kVfsStreamFile:
            return stream.key ? vfsKeyedDirectorySource() : vfsPlainDirectorySource();
        default:  // the package entry kinds
            return vfsPackageSource();
    }
}
