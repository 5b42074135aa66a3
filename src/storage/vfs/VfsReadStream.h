#pragma once
// An open file found through a search table: a plain file, a file inside the application
// package, or an entry of a package archive. The 3D runtime's serialized-file readers take it
// in place of a file handle and pick their block reader by `kind`.
//
// A stream belongs to one reader at a time. Operations on package entries run under the
// package's mutex, because other threads read the same archive file at the same time.
#include <cstddef>
#include <cstdint>

// Stream kinds. A package entry stored plain has no kind bit.
constexpr uint32_t kVfsStreamPlainEntry = 0x0;
constexpr uint32_t kVfsStreamAppPackage = 0x2;    // handle: ApkFile*
constexpr uint32_t kVfsStreamFile = 0x4;          // handle: FILE*
constexpr uint32_t kVfsStreamEntryBlock = 0x8;    // package entry decoded in one piece
constexpr uint32_t kVfsStreamEntryChunks = 0x10;  // package entry in LZ4 chunks of 0x20000 bytes

constexpr uint32_t kVfsChunkSize = 0x20000;

// For a chunked entry: the chunk table as read from the archive. offsets[i] is where chunk i
// begins, relative to the entry's data offset; offsets[count - 1] is where the last one ends.
struct VfsChunkRecord;

struct VfsReadStream {
    uint64_t dataOffset = 0;  // package entries: absolute offset of the data in the archive
    int64_t position = 0;     // read position within the file
    int64_t size = 0;         // unpacked size
    uint32_t kind = 0;
    uint32_t key = 0;         // scramble key of a keyed directory; package entries have none
    void* handle = nullptr;   // FILE*, ApkFile* or zp::Package*; none when not open
    int32_t entryIndex = -1;  // the entry's index in its package; -1 for a plain entry
    VfsChunkRecord* chunks = nullptr;
    // Package entries: what the entry table said at open, so reads need no second lookup
    // (entry indices move when files are added).
    uint32_t packedSize = 0;
    uint32_t entryFlags = 0;
};

// Reads up to `length` bytes at the stream's position and returns the bytes delivered (0 at
// the end, negative on failure). A one-block entry is decoded whole into `buffer`, which must
// hold the unpacked size: a shorter buffer fails without writing. Plain entries stop at the
// entry's end.
int64_t vfsStreamRead(VfsReadStream* stream, void* buffer, std::size_t length);
// Reads at an absolute offset of the file (stored bytes for package entries: used for plain
// entries) and leaves the position after the bytes read.
int64_t vfsStreamReadAt(VfsReadStream* stream, int64_t offset, void* buffer, std::size_t length);
// Chunked entries: decodes chunk `chunkIndex` into at most `capacity` bytes and returns the
// decoded length; 0 when its stored bytes cannot be read completely (or the index is out of
// range), negative when the block does not decode.
int vfsStreamReadBlock(VfsReadStream* stream, uint32_t chunkIndex, void* buffer, int capacity);
int64_t vfsStreamTell(VfsReadStream* stream);
// Standard seek: 0 on success, -1 on failure. Package entries clamp the target to [0, size].
int vfsStreamSeek(VfsReadStream* stream, int64_t offset, int whence);
int64_t vfsStreamSize(VfsReadStream* stream);
// Closes what the stream holds; the handle becomes none. Returns 1.
int vfsCloseStream(VfsReadStream* stream);
