#include "storage/vfs/VfsReadStream.h"

#include <cstdio>

#include "platform/android/ApkReader.h"
#include "storage/vfs/VfsPackageSlot.h"
#include "storage/vfs/VfsSlotPath.h"

namespace {

bool isFile(const VfsReadStream* s) { return s->kind == kVfsStreamFile; }
bool isApk(const VfsReadStream* s) { return s->kind == kVfsStreamAppPackage; }
std::FILE* fileOf(const VfsReadStream* s) { return static_cast<std::FILE*>(s->handle); }
ApkFile* apkOf(const VfsReadStream* s) { return static_cast<ApkFile*>(s->handle); }

}  // namespace

int64_t vfsStreamRead(VfsReadStream* stream, void* buffer, std::size_t length) {
    if (!stream || !stream->handle || (!buffer && length)) return -1;
    if (isFile(stream)) {
        std::FILE* f = fileOf(stream);
        off_t start = ftello(f);
        std::size_t n = std::fread(buffer, 1, length, f);
        if (n == 0 && std::ferror(f)) return -1;
        vfsDescramble(static_cast<unsigned char*>(buffer), n, static_cast<uint64_t>(start), stream->key);
        stream->position = static_cast<int64_t>(start) + static_cast<int64_t>(n);
        return static_cast<int64_t>(n);
    }
    if (isApk(stream)) {
        int64_t start = apkSeek(apkOf(stream), 0, SEEK_CUR);
        int64_t n = apkRead(apkOf(stream), buffer, length);
        if (n > 0) {
            vfsDescramble(static_cast<unsigned char*>(buffer), static_cast<std::size_t>(n),
                          static_cast<uint64_t>(start), stream->key);
            stream->position = start + n;
        }
        return n;
    }
    return vfsEntryRead(stream, buffer, length);
}

int64_t vfsStreamReadAt(VfsReadStream* stream, int64_t offset, void* buffer, std::size_t length) {
    if (!stream || !stream->handle || (!buffer && length) || offset < 0) return -1;
    if (isFile(stream)) {
        std::FILE* f = fileOf(stream);
        stream->position = offset;
        if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return -1;
        std::size_t n = std::fread(buffer, 1, length, f);
        if (n == 0 && std::ferror(f)) return -1;
        vfsDescramble(static_cast<unsigned char*>(buffer), n, static_cast<uint64_t>(offset), stream->key);
        stream->position = offset + static_cast<int64_t>(n);
        return static_cast<int64_t>(n);
    }
    if (isApk(stream)) {
        stream->position = offset;
        if (apkSeek(apkOf(stream), offset, SEEK_SET) < 0) return -1;
        int64_t n = apkRead(apkOf(stream), buffer, length);
        if (n > 0) {
            vfsDescramble(static_cast<unsigned char*>(buffer), static_cast<std::size_t>(n),
                          static_cast<uint64_t>(offset), stream->key);
            stream->position = offset + n;
        }
        return n;
    }
    return vfsEntryReadAt(stream, offset, buffer, length);
}

int vfsStreamReadBlock(VfsReadStream* stream, uint32_t chunkIndex, void* buffer, int capacity) {
    if (!stream || !stream->handle || stream->kind != kVfsStreamEntryChunks || !buffer || capacity <= 0) return 0;
    return vfsEntryReadBlock(stream, chunkIndex, buffer, capacity);
}

int64_t vfsStreamTell(VfsReadStream* stream) {
    if (!stream) return -1;
    if (isFile(stream) && stream->handle) return static_cast<int64_t>(ftello(fileOf(stream)));
    return stream->position;
}

int vfsStreamSeek(VfsReadStream* stream, int64_t offset, int whence) {
    if (!stream || !stream->handle) return -1;
    if (isFile(stream)) return fseeko(fileOf(stream), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
    if (isApk(stream)) {
        int64_t p = apkSeek(apkOf(stream), offset, whence);
        if (p < 0) return -1;
        stream->position = p;
        return 0;
    }
    // Package entries: the standard meaning of whence, the target kept inside the entry.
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
    if (offset < 0)
        target = offset < -from ? 0 : from + offset;
    else
        target = offset > stream->size - from ? stream->size : from + offset;
    stream->position = target;
    return 0;
}

int64_t vfsStreamSize(VfsReadStream* stream) { return stream ? stream->size : -1; }

int vfsCloseStream(VfsReadStream* stream) {
    if (!stream) return 1;
    if (stream->handle) {
        if (isFile(stream))
            std::fclose(fileOf(stream));
        else if (isApk(stream))
            apkClose(apkOf(stream));
        else
            vfsEntryClose(stream);
    }
    stream->handle = nullptr;
    return 1;
}
