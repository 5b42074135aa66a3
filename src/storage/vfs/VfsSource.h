#pragma once
// One kind of source a search-table slot can hold: a package archive, a plain directory, a
// keyed directory (hashed names, scrambled content) or a directory inside the application
// package. The lookups walk the slots and ask each slot's source; the stream functions ask the
// source that opened the stream. Adding a kind is one more implementation and one more line in
// vfsSourceOf. Sources hold no state of their own: everything lives in the slot or the stream.
#include <cstddef>
#include <cstdint>

#include "storage/vfs/VfsReadStream.h"
#include "storage/vfs/VfsSearchPathTable.h"

class VfsSource {
public:
    virtual ~VfsSource() = default;

    // Whole-file read of `name` from the slot: a new heap buffer (plus a NUL when asked) with
    // *sizeOut set, or none when the slot does not have it. *failed is set when the slot has the
    // file but cannot read it: the search then stops rather than hand out an older copy from a
    // later slot. *nameHash is the lookup's one hash of the name, shared by every slot.
    virtual unsigned char* readFile(const VfsSlot& slot, const char* name, uint32_t* nameHash, std::size_t* sizeOut,
                                    bool addNul, bool* failed) const = 0;
    // Opens `name` in the slot as a stream (kind, handle, key; package entries their size as
    // well). False when the slot does not have it.
    virtual bool locate(const VfsSlot& slot, const char* name, uint32_t* nameHash, VfsReadStream* stream) const = 0;
    // The file's size, measured on the open stream.
    virtual int64_t size(VfsReadStream* stream) const = 0;

    // The stream operations of VfsReadStream.h, on a stream this source opened.
    virtual int64_t read(VfsReadStream* stream, void* buffer, std::size_t length) const = 0;
    virtual int64_t readAt(VfsReadStream* stream, int64_t offset, void* buffer, std::size_t length) const = 0;
    // Only chunked package entries have blocks: 0 for every other stream.
    virtual int readBlock(VfsReadStream* stream, uint32_t chunkIndex, void* buffer, int capacity) const;
    virtual int seek(VfsReadStream* stream, int64_t offset, int whence) const = 0;
    // Frees what the stream holds.
    virtual void close(VfsReadStream* stream) const = 0;
};

// The source of a slot that holds something, and of an open stream.
const VfsSource& vfsSourceOf(const VfsSlot& slot);
const VfsSource& vfsSourceOf(const VfsReadStream& stream);

// The sources, one of each kind.
const VfsSource& vfsPackageSource();
const VfsSource& vfsPlainDirectorySource();
const VfsSource& vfsKeyedDirectorySource();
const VfsSource& vfsAppPackageSource();
