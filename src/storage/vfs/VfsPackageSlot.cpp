/*
 * Reads files out of package archives, either whole or as streams. Opening a stream looks the
 * entry up by name hash, checks its sizes and picks a stream kind from the entry's codec; that
 * kind then decides which read works: plain entries by position, single-block entries whole,
 * chunked entries one chunk at a time. PackageSource puts these functions behind the VfsSource
 * interface that the lookup loop calls. Streams of one package share its file access and scratch
 * buffer, so stream opens and reads hold the package's mutex. Closing a stream frees its chunk
 * record and leaves the package open.
 */
#include "storage/vfs/VfsPackageSlot.h"

#include <lz4.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "storage/package/Package.h"
#include "storage/package/PackageCodec.h"
#include "storage/vfs/Vfs.h"
#include "storage/vfs/VfsSlotPath.h"
#include "storage/vfs/VfsSource.h"

// What a chunked stream needs between reads. Made when the entry is opened, owned by the stream
// and freed by vfsEntryClose. The offsets hold one word more than there are chunks, so a chunk's
// stored length is the next offset minus its own: with 3 chunks there are 4 offsets, and chunk 2
// runs from offsets[2] to offsets[3].
struct VfsChunkRecord {
    LZ4_streamDecode_t decoder;
    uint32_t count = 0;             // table count: chunks + 1
    std::vector<uint32_t> offsets;  // count words, relative to the entry's data offset
};

namespace {

// The capacity, 262144 bytes, above which vfsEntryRead gives the package's scratch buffer back
// before using it again.
constexpr std::size_t kScratchKeep = 0x40000;

// No valid zlib stream or LZ4 block of n decoded bytes is longer than this (plus the 12-byte
// trailer of a one-block chunked entry); a longer stored size is a damaged entry table.
uint64_t storedBound(uint64_t n) { return n + n / 64 + 64 + 12; }

zp::Package* packageOf(const VfsReadStream* s) { return static_cast<zp::Package*>(s->handle); }

}  // namespace

// Looks at slot 0 only, unlike vfsFirstPackage, which goes on to later slots. The count is loaded
// with acquire before the slot is touched, so a slot still being mounted is not read.
zp::IPackage* vfsResolveGlobalPackage() {
    if (vfsTable3D.frontCount.load(std::memory_order_acquire) == 0) return nullptr;
    return vfsTable3D.slots[0].package;
}

// Gives nullptr, logged, when the archive cannot be had. In writable mode a stat failure other
// than ENOENT also ends there: nothing is created when it is unclear whether a file exists.
zp::Package* vfsOpenMountPackage(const char* path, bool readOnly) {
    zp::IPackage* p = nullptr;
    if (readOnly) {
        p = zp::openPackage(path, zp::kOpenReadOnly | zp::kOpenNoNames);
    } else {
        // Create only where there is no file: an archive that exists but does not open
        // writable (another version, damage) must not be truncated into an empty one.
        struct stat st;
        if (stat(path, &st) == 0)
            p = zp::openPackage(path, 0);
        else if (errno == ENOENT)
            p = zp::createPackage(path, zp::kDefaultChunkSizeField, 0);
    }
    if (!p) {
        android::logPrint(android::LOG_ERROR, kVfsLogTag, "vfs: package %s cannot be opened%s", path,
                          readOnly ? "" : " writable");
        return nullptr;
    }
    return static_cast<zp::Package*>(p);  // openPackage and createPackage make zp::Package
}

// The size is written only on success. A nullptr sends the lookup on to the next slot.
unsigned char* vfsPackageReadFile(zp::Package* package, const char* name, std::size_t* sizeOut, uint32_t* nameHash,
                                  bool addNul) {
    vfsSharedNameHash(name, nameHash);
    uint32_t size = 0;
    unsigned char* data = package->readFileData(name, &size, nameHash, addNul);
    if (data) *sizeOut = size;
    return data;
}

// Fills the caller's stream only on success, so after a false the lookup can try the next slot
// with the stream untouched. The mutex is held from the entry search through the chunk table read.
bool vfsPackageOpenEntry(zp::Package* package, const char* name, uint32_t* nameHash, VfsReadStream* stream) {
    const uint32_t hash = vfsSharedNameHash(name, nameHash);
    rt::RecursiveMutex::AutoLock lock(package->mutex());
    zp::Package::EntryLocation loc;
    // An entry of no stored bytes is absent, as it is for whole-file reads.
    if (!package->findLiveEntry(hash, &loc) || loc.packedSize == 0) return false;

    // A stream advertises the unpacked size, which readers allocate: one that no stored
    // bytes of this length can decode to, or stored bytes outside the file, open nothing.
    if (!zp::unpackedSizePlausible(zp::entryCodecOf(loc.flags, loc.unpackedSize), loc.packedSize, loc.unpackedSize) ||
        !package->storedRangeInside(loc.dataOffset, loc.packedSize)) {
        android::logPrint(android::LOG_ERROR, kVfsLogTag, "vfs: entry %s of %s claims %u bytes from %u stored", name,
                          package->getPackagePath(), loc.unpackedSize, loc.packedSize);
        return false;
    }

    // Built in a local and copied out at the end, so no failure below leaves a half-filled stream
    // behind.
    VfsReadStream s;
    s.dataOffset = loc.dataOffset;
    s.position = 0;
    s.size = loc.unpackedSize;
    s.packedSize = loc.packedSize;
    s.entryFlags = loc.flags;
    switch (zp::entryCodecOf(loc.flags, loc.unpackedSize)) {
        case zp::EntryCodec::Plain:  // stored and file sizes are equal (checked above)
            s.kind = kVfsStreamPlainEntry;
            break;
        case zp::EntryCodec::Zlib:
        case zp::EntryCodec::Lz4Block:
            s.kind = kVfsStreamEntryBlock;
            s.entryIndex = loc.index;
            break;
        case zp::EntryCodec::Lz4Chunked: {
            // The chunk table sits at the end of the stored bytes: with 1000 stored bytes and a
            // 12-byte table it is read from dataOffset + 988. The size comparison must stay first
            // in the condition below, or the subtraction could wrap around.
            const uint32_t tailBytes = zp::chunkTableBytes(loc.unpackedSize);
            std::vector<unsigned char> tail(tailBytes);
            VfsChunkRecord* record = new VfsChunkRecord();
            if (loc.packedSize < tailBytes ||
                !package->readStoredBytes(loc.dataOffset + loc.packedSize - tailBytes, tail.data(), tailBytes) ||
                !zp::parseChunkTable(tail.data(), loc.packedSize, loc.unpackedSize, &record->offsets)) {
                android::logPrint(android::LOG_ERROR, kVfsLogTag,
                                  "vfs: entry %s of %s: chunk table does not fit its size", name,
                                  package->getPackagePath());
                delete record;
                return false;
            }
            record->count = static_cast<uint32_t>(record->offsets.size());
            s.kind = kVfsStreamEntryChunks;
            s.entryIndex = loc.index;
            // From here the stream owns the record. Copies of the stream share the pointer, so
            // only one of them may be closed.
            s.chunks = record;
            break;
        }
    }
    s.handle = package;
    *stream = s;
    return true;
}

// Returns the bytes delivered, 0 at the end of a plain entry, -1 on failure.
int64_t vfsEntryRead(VfsReadStream* stream, void* buffer, std::size_t length) {
    zp::Package* package = packageOf(stream);
    rt::RecursiveMutex::AutoLock lock(package->mutex());
    if (stream->kind == kVfsStreamPlainEntry) {
        // Never past the entry's end: the bytes behind it belong to another file.
        if (stream->position >= stream->size || length == 0) return 0;
        // With size 1000, position 900 and length 256, 100 bytes are left and n is 100; the next
        // call returns 0.
        uint64_t left = static_cast<uint64_t>(stream->size - stream->position);
        std::size_t n = left < length ? static_cast<std::size_t>(left) : length;
        if (!package->readStoredBytes(stream->dataOffset + static_cast<uint64_t>(stream->position), buffer, n))
            return -1;
        stream->position += static_cast<int64_t>(n);
        return static_cast<int64_t>(n);
    }
    if (stream->kind == kVfsStreamEntryBlock) {
        // The whole entry at once, whatever the position: a buffer that cannot hold it fails
        // rather than being written past.
        if (length < static_cast<uint64_t>(stream->size)) {
            android::logPrint(android::LOG_ERROR, kVfsLogTag,
                              "vfs: entry read into %zu bytes refused: the entry decodes to %lld bytes", length,
                              static_cast<long long>(stream->size));
            return -1;
        }
        // Checked before the scratch buffer is sized from packedSize. An entry of 6400 decoded
        // bytes may have at most 6400 + 100 + 64 + 12 = 6576 stored ones.
        if (stream->packedSize > storedBound(static_cast<uint64_t>(stream->size))) {
            android::logPrint(android::LOG_ERROR, kVfsLogTag, "vfs: entry %d is damaged: %u stored bytes for %lld",
                              stream->entryIndex, stream->packedSize, static_cast<long long>(stream->size));
            return -1;
        }
        if (!package->storedRangeInside(stream->dataOffset, stream->packedSize)) return -1;
        std::vector<unsigned char>& scratch = package->scratchBuffer();
        // Resizing never lowers a vector's capacity, so swapping with an empty one is what frees
        // the memory after a large entry.
        if (scratch.capacity() > kScratchKeep) std::vector<unsigned char>().swap(scratch);
        scratch.resize(stream->packedSize);
        char what[64];
        std::snprintf(what, sizeof what, "entry %d", stream->entryIndex);
        if (!package->readStoredBytes(stream->dataOffset, scratch.data(), stream->packedSize) ||
            !zp::decodeStoredBytes(scratch.data(), stream->packedSize, stream->entryFlags,
                                   static_cast<unsigned char*>(buffer), static_cast<uint32_t>(stream->size), what))
            return -1;
        // Marks the entry as consumed, but the position is not consulted for this kind: another
        // read decodes the whole entry again.
        stream->position = stream->size;
        return stream->size;
    }
    android::logPrint(android::LOG_ERROR, kVfsLogTag, "vfs: a chunked entry is read by chunks, not sequentially");
    return -1;
}

int64_t vfsEntryReadAt(VfsReadStream* stream, int64_t offset, void* buffer, std::size_t length) {
    if (stream->kind != kVfsStreamPlainEntry) {
        // Stored bytes of an encoded entry are not the file's bytes.
        android::logPrint(android::LOG_ERROR, kVfsLogTag, "vfs: read at an offset of an encoded entry refused");
        return -1;
    }
    zp::Package* package = packageOf(stream);
    rt::RecursiveMutex::AutoLock lock(package->mutex());
    // Set before the range check, so the position stays at the offset even when nothing is read or
    // the read fails.
    stream->position = offset;
    if (offset >= stream->size || length == 0) return 0;
    uint64_t left = static_cast<uint64_t>(stream->size - offset);
    std::size_t n = left < length ? static_cast<std::size_t>(left) : length;
    if (!package->readStoredBytes(stream->dataOffset + static_cast<uint64_t>(offset), buffer, n)) return -1;
    stream->position = offset + static_cast<int64_t>(n);
    return static_cast<int64_t>(n);
}

// Returns the decoded byte count, 0 for a refused index or failed file read, and a negative value
// for damaged data or too small a buffer. Chunks can be read in any order; the stream's position
// is neither used nor moved.
int vfsEntryReadBlock(VfsReadStream* stream, uint32_t chunkIndex, void* buffer, int capacity) {
    VfsChunkRecord* record = stream->chunks;
    if (!record || record->count < 2 || chunkIndex >= record->count - 1) {
        android::logPrint(android::LOG_ERROR, kVfsLogTag, "vfs: chunk %u of an entry of %u chunks refused", chunkIndex,
                          record ? record->count - 1 : 0);
        return 0;
    }
    const uint32_t begin = record->offsets[chunkIndex];
    const uint32_t stored = record->offsets[chunkIndex + 1] - begin;  // the table was checked at open
    if (stored > storedBound(kVfsChunkSize)) {
        android::logPrint(android::LOG_ERROR, kVfsLogTag, "vfs: chunk %u is damaged: %u stored bytes", chunkIndex,
                          stored);
        return -1;
    }
    zp::Package* package = packageOf(stream);
    rt::RecursiveMutex::AutoLock lock(package->mutex());
    std::vector<unsigned char>& scratch = package->scratchBuffer();
    // Only grows, which avoids refilling the buffer for each chunk. It may therefore be longer
    // than this chunk, so the decoder is given stored, not the buffer's size.
    if (scratch.size() < stored) scratch.resize(stored);
    if (!package->readStoredBytes(stream->dataOffset + begin, scratch.data(), stored)) return 0;
    // Chunks are independent blocks: the decoder starts afresh for each.
    LZ4_setStreamDecode(&record->decoder, nullptr, 0);
    return LZ4_decompress_safe_continue(&record->decoder, reinterpret_cast<const char*>(scratch.data()),
                                        static_cast<char*>(buffer), static_cast<int>(stored), capacity);
}

// The package belongs to its mount and other streams may be using it, so only the pointer is
// cleared. Streams of other kinds have no chunk record, and deleting a null pointer does nothing.
void vfsEntryClose(VfsReadStream* stream) {
    delete stream->chunks;
    stream->chunks = nullptr;
    stream->handle = nullptr;
}

namespace {

// A package archive's entries. The entry functions above take the package's mutex themselves.
class PackageSource final : public VfsSource {
public:
    unsigned char* readFile(const VfsSlot& slot, const char* name, uint32_t* nameHash, std::size_t* sizeOut,
                            bool addNul, bool*) const override {
        return vfsPackageReadFile(slot.package, name, sizeOut, nameHash, addNul);
    }
    bool locate(const VfsSlot& slot, const char* name, uint32_t* nameHash, VfsReadStream* stream) const override {
        return vfsPackageOpenEntry(slot.package, name, nameHash, stream);
    }
    int64_t size(VfsReadStream* stream) const override { return stream->size; }  // set at open
    int64_t read(VfsReadStream* stream, void* buffer, std::size_t length) const override {
        return vfsEntryRead(stream, buffer, length);
    }
    int64_t readAt(VfsReadStream* stream, int64_t offset, void* buffer, std::size_t length) const override {
        return vfsEntryReadAt(stream, offset, buffer, length);
    }
    int readBlock(VfsReadStream* stream, uint32_t chunkIndex, void* buffer, int capacity) const override {
        if (stream->kind != kVfsStreamEntryChunks) return 0;
        return vfsEntryReadBlock(stream, chunkIndex, buffer, capacity);
    }
    // The standard meaning of whence, the target kept inside the entry.
    int seek(VfsReadStream* stream, int64_t offset, int whence) const override {
        int64_t from;
        switch (whence) {
            case SEEK_SET:
                from = 0;
                break;
            case SEEK_CUR:
                from = stream->position;
                break;
            case SEEK_END:
                from = stream->size;
                break;
            default:
                return -1;
        }
        int64_t target;
        // Compared before adding, so a huge offset cannot overflow. With size 1000 and position
        // 900, SEEK_CUR by 300 exceeds the 100 left and gives 1000; by -950 it passes the start
        // and gives 0.
        if (offset < 0)
            target = offset < -from ? 0 : from + offset;
        else
            target = offset > stream->size - from ? stream->size : from + offset;
        // Moves only the number; the package file is not touched, since plain reads compute their
        // file offset from it.
        stream->position = target;
        return 0;
    }
    void close(VfsReadStream* stream) const override { vfsEntryClose(stream); }
};

}  // namespace

// One instance, built on the first call, serves all package slots: what differs between them comes
// in through the slot or the stream.
const VfsSource& vfsPackageSource() {
    static const PackageSource source;
    return source;
}
