// The stream operations: each goes to the source that opened the stream.
#include "storage/vfs/VfsReadStream.h"

#include "storage/vfs/VfsSource.h"

namespace {

// A null handle marks a stream that was never opened or is already closed. Testing it first keeps
// vfsSourceOf from choosing a source by the kind of a stream that holds nothing.
bool isOpen(const VfsReadStream* stream) { return stream && stream->handle; }

}  // namespace

int64_t vfsStreamRead(VfsReadStream* stream, void* buffer, std::size_t length) {
    // A null buffer is refused only when bytes are wanted; a zero-length read still goes to the
    // source.
    if (!isOpen(stream) || (!buffer && length)) return -1;
    return vfsSourceOf(*stream).read(stream, buffer, length);
}

int64_t vfsStreamReadAt(VfsReadStream* stream, int64_t offset, void* buffer, std::size_t length) {
    if (!isOpen(stream) || (!buffer && length) || offset < 0) return -1;
    return vfsSourceOf(*stream).readAt(stream, offset, buffer, length);
}

int vfsStreamReadBlock(VfsReadStream* stream, uint32_t chunkIndex, void* buffer, int capacity) {
    // Bad arguments give 0, like a chunk index out of range; negative stays reserved for a block
    // that does not decode.
    if (!isOpen(stream) || !buffer || capacity <= 0) return 0;
    return vfsSourceOf(*stream).readBlock(stream, chunkIndex, buffer, capacity);
}

int64_t vfsStreamTell(VfsReadStream* stream) { return stream ? stream->position : -1; }

int vfsStreamSeek(VfsReadStream* stream, int64_t offset, int whence) {
    if (!isOpen(stream)) return -1;
    return vfsSourceOf(*stream).seek(stream, offset, whence);
}

int64_t vfsStreamSize(VfsReadStream* stream) { return stream ? stream->size : -1; }

int vfsCloseStream(VfsReadStream* stream) {
    if (!stream) return 1;
    if (stream->handle) vfsSourceOf(*stream).close(stream);
    // With the handle cleared, a second close skips the source, so nothing is released twice.
    stream->handle = nullptr;
    return 1;
}
